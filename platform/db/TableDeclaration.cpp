/*
 * Builds the SQL text for one table from its column list and compares that list with what a
 * database file holds. The constructor enforces the integer key in front, and the other methods
 * rely on it without checking again. All names pass through QuoteIdentifier, and the insert
 * statements share one builder that numbers the parameters. Only FindDifference touches a
 * database; the rest returns text for the caller to prepare.
 */
#include "platform/db/TableDeclaration.h"

#include "platform/db/Database.h"

#include <stdexcept>
#include <strings.h>

namespace vq::db {
namespace {

// Only VarChar reads the capacity: 20 gives VARCHAR(20). The throw is reached when the enum holds
// a value outside its enumerators.
std::string TypeName(const ColumnDeclaration& column) {
    switch (column.type) {
    case ColumnType::SmallInt:
        return "SMALLINT";
    case ColumnType::Integer:
        return "INTEGER";
    case ColumnType::Double:
        return "DOUBLE";
    case ColumnType::TinyInt:
        return "TINYINT";
    case ColumnType::VarChar:
        return "VARCHAR(" + std::to_string(column.capacity) + ")";
    }
    throw std::logic_error("unknown column type");
}

// SQLite ignores ASCII case in column names, so a file's "ID" satisfies a declared "Id".
bool SameName(const std::string& a, const std::string& b) {
    return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string ColumnList(const std::vector<ColumnDeclaration>& columns) {
    std::string list;
    for (const auto& column : columns) {
        if (!list.empty()) list += ", ";
        list += QuoteIdentifier(column.name);
    }
    return list;
}

// The parameter number runs on across rows: three columns and two rows give (?1, ?2, ?3), (?4, ?5,
// ?6). At least one row is needed, since zero leaves VALUES with nothing after it.
std::string InsertRowsSql(const std::string& table, const std::vector<ColumnDeclaration>& columns, size_t rows) {
    std::string sql = "INSERT INTO " + QuoteIdentifier(table) + "(" + ColumnList(columns) + ") VALUES";
    size_t parameter = 1;
    for (size_t row = 0; row < rows; ++row) {
        sql += row == 0 ? "(" : ", (";
        for (size_t column = 0; column < columns.size(); ++column, ++parameter) {
            if (column > 0) sql += ", ";
            sql += "?" + std::to_string(parameter);
        }
        sql += ")";
    }
    return sql;
}

} // namespace

std::string QuoteIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        // The quote is written twice, so a"b becomes "a""b" and cannot end the identifier early.
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string CreateIndexSql(std::string_view index, std::string_view table, std::string_view column) {
    return "CREATE INDEX " + QuoteIdentifier(index) + " ON " + QuoteIdentifier(table) + "(" +
           QuoteIdentifier(column) + ")";
}

TableDeclaration::TableDeclaration(std::string name, std::vector<ColumnDeclaration> columns)
    : m_Name(std::move(name)), m_Columns(std::move(columns)) {
    // Later calls use front() and begin() + 1 unchecked, so an empty list has to be refused here.
    if (m_Columns.empty() || m_Columns.front().type != ColumnType::Integer)
        throw std::logic_error("table " + m_Name + " needs an integer key as its first column");
}

std::string TableDeclaration::CreateTableSql() const {
    std::string sql = "CREATE TABLE " + QuoteIdentifier(m_Name) + " (";
    for (size_t i = 0; i < m_Columns.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += QuoteIdentifier(m_Columns[i].name) + " ";
        sql += i == 0 ? "INTEGER PRIMARY KEY" : TypeName(m_Columns[i]);
    }
    return sql + ")";
}

std::string TableDeclaration::SelectSql(bool descending, bool firstOnly) const {
    std::string sql = "SELECT " + ColumnList(m_Columns) + " FROM " + QuoteIdentifier(m_Name) + " ORDER BY " +
                      QuoteIdentifier(m_Columns.front().name);
    if (descending) sql += " DESC";
    if (firstOnly) sql += " LIMIT 1";
    return sql;
}

std::string TableDeclaration::InsertSql(size_t rows) const {
    return InsertRowsSql(m_Name, m_Columns, rows);
}

std::string TableDeclaration::InsertFollowingSql(size_t rows) const {
    // Passing a list without the key makes numbering start at the second column: three columns and
    // two rows use ?1 to ?4. The table needs a column besides its key, or the lists come out
    // empty.
    return InsertRowsSql(m_Name, std::vector<ColumnDeclaration>(m_Columns.begin() + 1, m_Columns.end()), rows);
}

std::string TableDeclaration::LastKeySql() const {
    return "SELECT max(" + QuoteIdentifier(m_Columns.front().name) + ") FROM " + QuoteIdentifier(m_Name);
}

std::optional<std::string> TableDeclaration::FindDifference(Database& database) const {
    const std::string table = "table " + m_Name;
    auto info = database.Prepare("SELECT name, pk FROM pragma_table_info(?1)");
    info.Bind(1, m_Name);
    size_t position = 0;
    for (; info.Step(); ++position) {
        const std::string name = info.GetText(0);
        const std::string ordinal = std::to_string(position + 1);
        if (position >= m_Columns.size())
            return table + ": column " + ordinal + " is " + name + ", which is not declared";
        if (!SameName(name, m_Columns[position].name))
            return table + ": column " + ordinal + " is " + name + ", expected " + m_Columns[position].name;
        const bool key = info.GetInt64(1) != 0;
        // pk is 0 outside the key and otherwise the column's place in it, so a key over two
        // columns fails at the second one.
        if (key != (position == 0))
            return table + ": column " + ordinal + " (" + name + ") " + (key ? "is" : "is not") + " the key";
    }
    if (position == 0) return table + " is missing";
    if (position < m_Columns.size())
        return table + ": column " + std::to_string(position + 1) + " (" + m_Columns[position].name +
               ") is missing";
    return std::nullopt;
}

} // namespace vq::db
