// What SQLite alone spends writing a history's rows: every row of a history file written again into
// a fresh file of the same schema, with the history's own settings, through prepared statements and
// one transaction per interval, as the history thread writes them. Reading the rows back costs
// something too: a first pass only reads them, and its time is taken off the second, which reads
// and writes. Prints one JSON line.
//
// Usage: vq_history_floor SOURCE TARGET

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Close {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, Close>;
using Statement = std::unique_ptr<sqlite3_stmt, Close>;

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    std::fprintf(stderr, "vq_history_floor: %s: %s\n", what.c_str(), db ? sqlite3_errmsg(db) : "");
    std::exit(1);
}

Database Open(const char* path, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, flags, nullptr) != SQLITE_OK) Fail(db, path);
    return Database(db);
}

Statement Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) Fail(db, sql);
    return Statement(statement);
}

void Execute(sqlite3* db, const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, sql);
}

// One table read in row order, beside the statement that inserts its rows into the target.
struct Table {
    Statement read;
    Statement insert;
    int columns = 0;
    int timeColumn = -1; // -1: rows of no interval, written with the first
    bool pending = false;
};

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<std::string> TableNames(sqlite3* db) {
    std::vector<std::string> names;
    Statement list = Prepare(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    while (sqlite3_step(list.get()) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)));
    return names;
}

void CopyValue(sqlite3_stmt* from, int column, sqlite3_stmt* to) {
    switch (sqlite3_column_type(from, column)) {
    case SQLITE_INTEGER:
        sqlite3_bind_int64(to, column + 1, sqlite3_column_int64(from, column));
        break;
    case SQLITE_FLOAT:
        sqlite3_bind_double(to, column + 1, sqlite3_column_double(from, column));
        break;
    case SQLITE_TEXT:
        sqlite3_bind_text(to, column + 1, reinterpret_cast<const char*>(sqlite3_column_text(from, column)),
                          sqlite3_column_bytes(from, column), SQLITE_TRANSIENT);
        break;
    case SQLITE_BLOB:
        sqlite3_bind_blob(to, column + 1, sqlite3_column_blob(from, column), sqlite3_column_bytes(from, column),
                          SQLITE_TRANSIENT);
        break;
    default:
        sqlite3_bind_null(to, column + 1);
    }
}

struct Pass {
    double wall = 0;
    double cpu = 0;
    long long rows = 0;
    long long intervals = 0;
};

// Walks every table's rows interval by interval (the history appends them in that order); with a
// target, writes each interval's rows in one transaction.
Pass Run(sqlite3* source, sqlite3* target, const std::vector<std::string>& names) {
    std::vector<Table> tables;
    for (const std::string& name : names) {
        Table table;
        table.read = Prepare(source, "SELECT * FROM \"" + name + "\" ORDER BY rowid");
        table.columns = sqlite3_column_count(table.read.get());
        for (int column = 0; column < table.columns; ++column)
            if (std::string(sqlite3_column_name(table.read.get(), column)) == "TimeIndex") table.timeColumn = column;
        if (target != nullptr) {
            std::string sql = "INSERT INTO \"" + name + "\" VALUES (";
            for (int column = 0; column < table.columns; ++column)
                sql += column == 0 ? "?" : ", ?";
            table.insert = Prepare(target, sql + ")");
        }
        table.pending = sqlite3_step(table.read.get()) == SQLITE_ROW;
        tables.push_back(std::move(table));
    }
    std::vector<long long> intervals;
    {
        Statement list = Prepare(source, "SELECT TimeIndex FROM TimeLine ORDER BY TimeIndex");
        while (sqlite3_step(list.get()) == SQLITE_ROW)
            intervals.push_back(sqlite3_column_int64(list.get(), 0));
    }
    if (intervals.empty()) intervals.push_back(0);

    Pass pass;
    const double cpu = CpuSeconds();
    const double wall = WallSeconds();
    for (size_t at = 0; at < intervals.size(); ++at) {
        const bool last = at + 1 == intervals.size();
        if (target != nullptr) Execute(target, "BEGIN");
        for (Table& table : tables) {
            sqlite3_stmt* read = table.read.get();
            while (table.pending) {
                // Rows of no interval go with the first; rows past the last interval with the last.
                if (table.timeColumn >= 0 && !last && sqlite3_column_int64(read, table.timeColumn) > intervals[at]) break;
                if (table.timeColumn < 0 && at > 0) break;
                if (target != nullptr) {
                    sqlite3_stmt* insert = table.insert.get();
                    for (int column = 0; column < table.columns; ++column)
                        CopyValue(read, column, insert);
                    if (sqlite3_step(insert) != SQLITE_DONE) Fail(target, "insert");
                    sqlite3_reset(insert);
                } else {
                    for (int column = 0; column < table.columns; ++column)
                        sqlite3_column_type(read, column);
                }
                ++pass.rows;
                table.pending = sqlite3_step(read) == SQLITE_ROW;
            }
        }
        if (target != nullptr) Execute(target, "COMMIT");
        ++pass.intervals;
    }
    pass.cpu = CpuSeconds() - cpu;
    pass.wall = WallSeconds() - wall;
    return pass;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vq_history_floor SOURCE TARGET\n");
        return 2;
    }
    Database source = Open(argv[1], SQLITE_OPEN_READONLY);
    std::remove(argv[2]);
    Database target = Open(argv[2], SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The history's own settings for the file it writes.
    Execute(target.get(), "PRAGMA journal_mode=WAL");
    Execute(target.get(), "PRAGMA synchronous=FULL");
    Execute(target.get(), "PRAGMA cache_size=-256");
    {
        Statement schema = Prepare(source.get(), "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT "
                                                 "LIKE 'sqlite_%' ORDER BY type = 'index', rowid");
        Execute(target.get(), "BEGIN");
        while (sqlite3_step(schema.get()) == SQLITE_ROW)
            Execute(target.get(), reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 0)));
        Execute(target.get(), "COMMIT");
    }
    const std::vector<std::string> names = TableNames(source.get());
    const Pass read = Run(source.get(), nullptr, names);
    const Pass both = Run(source.get(), target.get(), names);
    std::printf("{\"rows\":%lld,\"intervals\":%lld,\"read_cpu_s\":%.3f,\"cpu_s\":%.3f,\"wall_s\":%.3f}\n", both.rows,
                both.intervals, read.cpu, both.cpu - read.cpu, both.wall - read.wall);
    return 0;
}
