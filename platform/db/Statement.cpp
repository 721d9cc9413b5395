/*
 * Runs one prepared SQLite statement: values are bound, Step moves from row to row, and the
 * getters read the current row. Step sets m_HasRow and Rewind clears it; each getter checks it
 * before asking SQLite. Binds and Reset move the bindings stamp while Rewind leaves it, so
 * InsertBatch can tell whether the values it bound last are still in place. Failures are thrown
 * through the Database, which adds the file's path.
 */
#include "platform/db/Statement.h"

#include "platform/db/Database.h"

#include <algorithm>
#include <limits>
#include <sqlite3.h>
#include <utility>

namespace vq::db {

Statement::Statement(const Database& database, sqlite3_stmt* handle)
    : m_Database(&database), m_Handle(handle) {}

Statement::Statement(Statement&& other) noexcept
    : m_Database(other.m_Database), m_Handle(std::exchange(other.m_Handle, nullptr)),
      m_HasRow(other.m_HasRow), m_BindingsStamp(other.m_BindingsStamp) {}

// The statement held so far is finalized before the other is taken over. With stamps 5 here and 9
// in the source, the result is 10.
Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(m_Handle);
        m_Database = other.m_Database;
        m_Handle = std::exchange(other.m_Handle, nullptr);
        m_HasRow = other.m_HasRow;
        // Past any stamp this object showed before: what a caller remembers of it no longer holds.
        m_BindingsStamp = std::max(m_BindingsStamp, other.m_BindingsStamp) + 1;
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(m_Handle);
}

void Statement::Check(int result) const {
    if (result != SQLITE_OK) m_Database->ThrowLastError();
}

// SQLite checks the number itself; only the message is ours, so a bind costs no second look-up.
void Statement::FailBind(int result, int parameter) const {
    if (result == SQLITE_RANGE)
        m_Database->Throw(SQLITE_RANGE, "parameter " + std::to_string(parameter) + " out of range");
    m_Database->ThrowLastError();
}

// Inline, with the failure out of line: a batch binds every value of its rows through here.
inline void Statement::CheckBind(int result, int parameter) {
    // Moved even when the bind fails, so a stamp remembered from before no longer matches.
    ++m_BindingsStamp;
    if (result != SQLITE_OK) [[unlikely]]
        FailBind(result, parameter);
}

Statement& Statement::Bind(int parameter, int64_t value) {
    CheckBind(sqlite3_bind_int64(m_Handle, parameter, value), parameter);
    return *this;
}

Statement& Statement::Bind(int parameter, double value) {
    CheckBind(sqlite3_bind_double(m_Handle, parameter, value), parameter);
    return *this;
}

Statement& Statement::Bind(int parameter, std::string_view text) {
    CheckBind(
        sqlite3_bind_text64(m_Handle, parameter, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
        parameter);
    return *this;
}

// SQLite keeps only the pointer: the bytes must stay in place and unchanged until the parameter is
// bound again or cleared, or the statement is finalized. A Rewind does not end that.
Statement& Statement::BindInPlace(int parameter, std::string_view text) {
    CheckBind(sqlite3_bind_text64(m_Handle, parameter, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8),
              parameter);
    return *this;
}

Statement& Statement::BindNull(int parameter) {
    CheckBind(sqlite3_bind_null(m_Handle, parameter), parameter);
    return *this;
}

bool Statement::Step() {
    int result = sqlite3_step(m_Handle);
    m_HasRow = result == SQLITE_ROW;
    if (result != SQLITE_ROW && result != SQLITE_DONE) {
        // The error stays on the connection only until the next call; take it before resetting.
        try {
            m_Database->ThrowLastError();
        } catch (...) {
            sqlite3_reset(m_Handle);
            throw;
        }
    }
    return m_HasRow;
}

void Statement::Run() {
    while (Step()) {
    }
}

void Statement::Reset() {
    Rewind();
    ++m_BindingsStamp;
    sqlite3_clear_bindings(m_Handle);
}

// Bindings and stamp stay, which lets InsertBatch skip numbers already bound. The reset's result
// is ignored: it only repeats a failure of the last step, which Step has thrown already.
void Statement::Rewind() {
    m_HasRow = false;
    sqlite3_reset(m_Handle);
}

int Statement::ColumnCount() const {
    return sqlite3_column_count(m_Handle);
}

std::string Statement::ColumnName(int column) const {
    if (column < 0 || column >= ColumnCount())
        m_Database->Throw(SQLITE_RANGE, "column " + std::to_string(column) + " out of range");
    const char* name = sqlite3_column_name(m_Handle, column);
    if (name == nullptr) m_Database->Throw(SQLITE_NOMEM, "out of memory");
    return name;
}

// Compares byte for byte, so case counts; of two columns with the same name the leftmost is found.
int Statement::ColumnIndex(std::string_view name) const {
    for (int column = 0, count = ColumnCount(); column < count; ++column) {
        if (name == sqlite3_column_name(m_Handle, column)) return column;
    }
    m_Database->Throw(SQLITE_RANGE, "no column named " + std::string(name));
}

// SQLite leaves the result of reading without a row or past the last column undefined, so both are
// refused here first.
void Statement::CheckRowColumn(int column) const {
    if (!m_HasRow) m_Database->Throw(SQLITE_MISUSE, "no current row");
    if (column < 0 || column >= ColumnCount())
        m_Database->Throw(SQLITE_RANGE, "column " + std::to_string(column) + " out of range (the row has " +
                                            std::to_string(ColumnCount()) + ")");
}

bool Statement::IsNull(int column) const {
    CheckRowColumn(column);
    return sqlite3_column_type(m_Handle, column) == SQLITE_NULL;
}

int Statement::GetStorageClass(int column) const {
    CheckRowColumn(column);
    return sqlite3_column_type(m_Handle, column);
}

// 2147483647 is returned, 2147483648 throws instead of being cut to its low 32 bits.
int32_t Statement::GetInt(int column) const {
    int64_t value = GetInt64(column);
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        m_Database->Throw(SQLITE_MISMATCH, "column " + std::string(sqlite3_column_name(m_Handle, column)) +
                                               " holds " + std::to_string(value) + ", beyond 32 bits");
    return static_cast<int32_t>(value);
}

int64_t Statement::GetInt64(int column) const {
    CheckRowColumn(column);
    return sqlite3_column_int64(m_Handle, column);
}

double Statement::GetDouble(int column) const {
    CheckRowColumn(column);
    return sqlite3_column_double(m_Handle, column);
}

std::string Statement::GetText(int column) const {
    CheckRowColumn(column);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_Handle, column));
    // A null pointer means either SQL NULL, returned as an empty string, or a failed allocation;
    // the column's type tells them apart.
    if (text == nullptr) {
        if (sqlite3_column_type(m_Handle, column) != SQLITE_NULL)
            m_Database->Throw(SQLITE_NOMEM, "out of memory");
        return {};
    }
    // The length is asked for after the text, once any conversion to UTF-8 is done, and keeps zero
    // bytes inside the text.
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(m_Handle, column)));
}

} // namespace vq::db
