/*
 * Moves rows between SQLite statements and a table's columns. An open sets the cursor, steps it
 * once and loads the row it finds; MoveNext steps on from there. New rows leave by two ways: from
 * the columns through a one-row insert in EndAdd, or from plain values through a batch in
 * AppendRow. Close writes what waits and then calls Abandon, which keeps the connection, so the
 * table can be opened again without naming one.
 */
#include "history/TableSupportADO.h"

#include "history/DatabaseSupportADO.h"
#include "history/HistorySchema.h"
#include "platform/db/Database.h"
#include "platform/db/StatementCache.h"

#include <sqlite3.h>

namespace vq::history {
namespace {

// The storage class is asked for each value, since SQLite lets rows of one column differ in it. A
// blob is reported without its content, and NULL gives a default Variant.
Variant Read(const db::Statement& statement, int column) {
    switch (statement.GetStorageClass(column)) {
    case SQLITE_INTEGER:
        return Variant(statement.GetInt64(column));
    case SQLITE_FLOAT:
        return Variant(statement.GetDouble(column));
    case SQLITE_TEXT:
        return Variant(statement.GetText(column));
    case SQLITE_BLOB:
        return Variant::Blob();
    default:
        return Variant();
    }
}

} // namespace

TableSupportADO::TableSupportADO() = default;

TableSupportADO::~TableSupportADO() {
    Abandon();
}

// Built on first use rather than in the constructor, because the declaration is made from this
// table, whose columns exist only after Init.
const TableSupportADO::SqlTexts& TableSupportADO::Sql() {
    if (!m_Sql) {
        const db::TableDeclaration declaration = DeclarationOf(*this);
        m_Sql = SqlTexts{declaration.SelectSql(false, false), declaration.SelectSql(true, true),
                         declaration.InsertSql()};
    }
    return *m_Sql;
}

void TableSupportADO::Throw(int code, const std::string& message) const {
    std::string text = m_Connection != nullptr ? m_Connection->m_Path + ": " : std::string();
    throw db::DatabaseError(code, text + "table " + GetName() + " " + message);
}

void TableSupportADO::RequireOpen() const {
    if (!IsOpen()) Throw(SQLITE_MISUSE, "is not open");
}

void TableSupportADO::OpenQuery(const std::string& sql, int position) {
    if (m_Connection == nullptr) Throw(SQLITE_MISUSE, "has no connection");
    OpenQuery(*m_Connection, sql, position);
}

void TableSupportADO::OpenQuery(DatabaseSupportADO& connection, const std::string& sql, int position) {
    if (IsOpen()) Throw(SQLITE_MISUSE, "is already open");
    m_Connection = &connection;
    m_Query = std::make_unique<db::Statement>(connection.Connection().Prepare(sql));
    if (m_Query->ColumnCount() != m_Count) {
        // The count is taken before the statement is destroyed. The table stays closed, as
        // m_Cursor is not set yet.
        const int columns = m_Query->ColumnCount();
        m_Query.reset();
        Throw(SQLITE_MISMATCH,
              "has " + std::to_string(m_Count) + " columns, the query returns " + std::to_string(columns));
    }
    Open(connection, *m_Query, position);
}

void TableSupportADO::OpenTable(int position) {
    if (m_Connection == nullptr) Throw(SQLITE_MISUSE, "has no connection");
    OpenTable(*m_Connection, position);
}

void TableSupportADO::OpenTable(DatabaseSupportADO& connection, int position) {
    if (IsOpen()) Throw(SQLITE_MISUSE, "is already open");
    m_Connection = &connection;
    db::StatementCache& statements = connection.Statements();
    Open(connection, statements.Get(position == LastRow ? Sql().last : Sql().first), position);
}

void TableSupportADO::Open(DatabaseSupportADO& connection, db::Statement& cursor, int position) {
    m_Connection = &connection;
    m_Cursor = &cursor;
    try {
        Step();
        // A query has no reverse order to ask for: its last row is found by reading to the end.
        if (position == LastRow && m_Query && !m_EOF) {
            // Each row overwrites the columns, so after three rows they hold the third. Clearing
            // m_EOF then presents that row as the current one, and m_Drained lets the next
            // MoveNext report the end without stepping the finished statement again.
            do {
                Exchange(false);
                Step();
            } while (!m_EOF);
            m_EOF = false;
            m_Drained = true;
            return;
        }
        AfterOpen();
    } catch (...) {
        Abandon();
        throw;
    }
}

void TableSupportADO::Step() {
    m_EOF = !m_Cursor->Step();
}

void TableSupportADO::AfterOpen() {
    if (m_EOF)
        ClearFields();
    else
        Exchange(false);
}

void TableSupportADO::AfterMove() {
    // The pending row lives in the columns, so it must be written before Exchange loads the next
    // one over it.
    if (m_Adding) EndAdd();
    if (!m_EOF) Exchange(false);
}

void TableSupportADO::MoveNext() {
    RequireOpen();
    if (m_EOF) Throw(SQLITE_MISUSE, "has no row after its end");
    if (m_Drained)
        m_EOF = true;
    else
        Step();
    AfterMove();
}

db::Statement& TableSupportADO::Insert() {
    if (m_Connection == nullptr) Throw(SQLITE_MISUSE, "has no connection");
    if (m_Insert == nullptr) m_Insert = &m_Connection->Statements().Get(Sql().insert);
    return *m_Insert;
}

void TableSupportADO::Exchange(bool toDatabase) {
    if (toDatabase) {
        db::Statement& insert = Insert();
        // SQLite numbers parameters from 1 but result columns from 0, so column 0 is bound as
        // parameter 1 and read at 0.
        for (int i = 0; i < m_Count; ++i)
            m_Fields[i]->BindTo(insert, i + 1);
        return;
    }
    RequireOpen();
    for (int i = 0; i < m_Count; ++i) {
        Variant value = Read(*m_Cursor, i);
        try {
            m_Fields[i]->SetVariant(value);
        } catch (const db::DatabaseError& error) {
            Throw(error.Code(), std::string("row: ") + error.what());
        }
    }
}

void TableSupportADO::AddNew() {
    ClearFields();
}

void TableSupportADO::BeginAdd() {
    RequireOpen();
    m_Adding = true;
    AddNew();
}

void TableSupportADO::EndAdd() {
    if (!m_Adding) return;
    // Cleared before the writes, so that if one throws, a later Close or MoveNext does not write
    // the row again.
    m_Adding = false;
    // Rows reach the file in the order they were added.
    Flush();
    db::Statement& insert = Insert();
    db::StatementReset reset(insert);
    Exchange(true);
    insert.Run();
}

void TableSupportADO::AppendRow(std::initializer_list<db::BatchValue> values) {
    RequireOpen();
    if (values.size() != size_t(m_Count))
        Throw(SQLITE_MISUSE,
              "has " + std::to_string(m_Count) + " columns, the row " + std::to_string(values.size()));
    if (m_Adding) EndAdd();
    if (!m_Batch)
        m_Batch = std::make_unique<db::InsertBatch>(m_Connection->Statements(), DeclarationOf(*this));
    // Rows whose every value the batch takes as is (all numbers, as most are) go to the batch as
    // the caller made them; the others are fitted from their first value that needs it.
    const db::BatchValue* value = values.begin();
    const size_t count = values.size();
    size_t column = 0;
    while (column < count && m_Fields[column]->BatchTakesAsIs(value[column].kind))
        ++column;
    if (column == count) {
        m_Batch->Append(std::span(value, count));
        return;
    }
    // With three values of which only the second needs fitting, the scan stops at column 1 and the
    // loop starts there. Nothing reaches the batch until the whole row is fitted, so a throwing
    // Fit adds no part of it.
    m_Fitted.assign(values.begin(), values.end());
    for (; column < count; ++column)
        if (!m_Fields[column]->BatchTakesAsIs(value[column].kind))
            m_Fitted[column] = m_Fields[column]->Fit(value[column]);
    m_Batch->Append(m_Fitted);
}

void TableSupportADO::Flush() {
    if (m_Batch) m_Batch->Flush();
}

void TableSupportADO::Close() {
    RequireOpen();
    // The table ends up closed whether or not the writes succeed; after a failure the rows still
    // waiting are dropped and the error is passed on.
    try {
        EndAdd();
        Flush();
    } catch (...) {
        Abandon();
        throw;
    }
    Abandon();
}

// The cursor and the batch object stay, so the table remains open for reading and appending.
void TableSupportADO::DropPending() {
    m_Adding = false;
    if (m_Batch) m_Batch->Drop();
}

void TableSupportADO::Abandon() {
    m_Adding = false;
    // The reset comes before m_Query is destroyed, because after OpenQuery the cursor points at
    // that very statement.
    if (m_Cursor != nullptr) m_Cursor->Reset();
    m_Cursor = nullptr;
    m_Query.reset();
    m_Insert = nullptr;
    m_Batch.reset();
    m_EOF = true;
    m_Drained = false;
}

} // namespace vq::history
