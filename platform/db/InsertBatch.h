#pragma once

#include "platform/db/TableDeclaration.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vq::db {

class Statement;
class StatementCache;

// One number of a batched row, as SQLite stores it: an integer or a real. Plain data, so a row
// costs no construction beyond copying its values.
struct BatchValue {
    BatchValue(int64_t value) : integer(value), real(false) {}
    BatchValue(double value) : number(value), real(true) {}

    union {
        int64_t integer;
        double number;
    };
    bool real;
};

// Appends rows of numbers to one table, many rows to a statement. One INSERT per row would seek
// the table and each index from its root and set up and tear down its program again for every
// row; a statement of many rows keeps its cursors at the table's end between them. Rows wait in
// the batch until it is full or flushed, so a caller flushes before it commits; what a failed
// flush held is dropped with it, since the transaction it belonged to is rolled back.
class InsertBatch {
public:
    // Keeps the statements it takes from the cache: destroy the batch before the cache.
    InsertBatch(StatementCache& statements, TableDeclaration table);
    InsertBatch(const InsertBatch&) = delete;
    InsertBatch& operator=(const InsertBatch&) = delete;

    // One row, its values in column order; throws std::logic_error when the count is not the
    // table's. May write the rows held so far and throw the database's error then.
    void Append(std::initializer_list<BatchValue> row);
    // Writes every row held. Throws the database's error; the rows are gone either way.
    void Flush();
    // Forgets the rows held without writing them.
    void Drop() { m_Rows = 0; }
    size_t Pending() const { return m_Rows; }
    // The most rows one statement carries: 64, or fewer when SQLite allows fewer parameters.
    size_t Capacity() const { return m_Capacity; }

private:
    // The statement for 2^power rows, prepared on first use.
    Statement& StatementOf(size_t power);
    void Write(size_t first, size_t power);

    StatementCache& m_Statements;
    TableDeclaration m_Table;
    size_t m_Columns;
    size_t m_Capacity;
    // Rows are written in runs of powers of two, so a table needs at most seven statements
    // whatever number of rows a flush finds.
    std::array<Statement*, 7> m_ByPower{};
    // Room for a full batch, made once: a row is copied in, never allocated.
    std::vector<BatchValue> m_Values;
    size_t m_Rows = 0;
};

} // namespace vq::db
