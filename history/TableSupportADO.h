#pragma once

#include "history/TableSupport.h"
#include "platform/db/InsertBatch.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vq::history {

class DatabaseSupportADO;

// Where an open puts the cursor.
enum OpenPosition : int { FirstRow = 1, LastRow = 2 };

// One table of an open history database, read row by row into its columns' value slots and
// appended to by position. Opened tables read in key order; a table is either browsing (the
// columns hold the current row) or adding (they hold the new row until EndAdd writes it).
class TableSupportADO : public TableSupport {
public:
    // Never writes: a row still pending is dropped, a cursor is reset.
    ~TableSupportADO() override;

    // Opens on the query's rows; the query must return this table's columns in order.
    void OpenQuery(const std::string& sql, int position);
    void OpenQuery(DatabaseSupportADO& connection, const std::string& sql, int position);
    // Position FirstRow reads the first row in key order, LastRow the last; any other value the
    // first. An empty table clears the columns.
    void OpenTable(int position);
    void OpenTable(DatabaseSupportADO& connection, int position);
    // Saves a pending new row first.
    void Close();

    void BeginAdd();
    // Writes the new row: every column, so what the caller left unset is stored as 0 or "". A
    // failed write is not tried again.
    void EndAdd();
    void AddNew();
    void Exchange(bool toDatabase);
    void AfterOpen();
    // Saves a pending new row, then reads the current row; at the end the columns keep the last row.
    void AfterMove();

    bool IsOpen() const { return m_Cursor != nullptr; }
    bool IsEOF() const { return m_EOF; }
    // Steps to the next row and runs AfterMove.
    void MoveNext();

    // Adds a row straight from the values, in column order, past the columns: each value is stored
    // as the column's SetVariant would store it (a text column takes only a text), and the rows wait
    // in a batch, written many to a statement when it is full, by Flush, by EndAdd and by Close.
    // A value the column cannot hold throws as SetVariant does, and the row is not added.
    void AppendRow(std::initializer_list<db::BatchValue> values);
    // Writes the appended rows still waiting.
    void Flush();

    // Forgets the pending row, the appended rows still waiting and the cursor without writing: a
    // rollback or a closing connection.
    void Abandon();
    // Forgets the pending row and the appended rows still waiting: a rollback.
    void DropPending();

    bool m_Adding = false;

protected:
    TableSupportADO();

private:
    void Open(DatabaseSupportADO& connection, db::Statement& cursor, int position);
    db::Statement& Insert();
    void Step();
    void RequireOpen() const;
    [[noreturn]] void Throw(int code, const std::string& message) const;

    struct SqlTexts {
        std::string first, last, insert;
    };
    const SqlTexts& Sql();

    std::optional<SqlTexts> m_Sql;
    DatabaseSupportADO* m_Connection = nullptr;
    db::Statement* m_Cursor = nullptr;
    // The statement of an open query; table opens use the connection's cached statements.
    std::unique_ptr<db::Statement> m_Query;
    // The connection's one-row insert, looked up once per open rather than once per row.
    db::Statement* m_Insert = nullptr;
    // Made on the first appended row of an open, gone with the cursor.
    std::unique_ptr<db::InsertBatch> m_Batch;
    // A row fitted to what the table keeps; its room stays between rows.
    std::vector<db::BatchValue> m_Fitted;
    bool m_EOF = true;
    // A query opened at its last row was read to its end; the next move reaches EOF.
    bool m_Drained = false;
};

} // namespace vq::history
