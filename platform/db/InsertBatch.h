#pragma once

#include "platform/db/TableDeclaration.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vq::db {

class Statement;
class StatementCache;

// One value of a batched row, as SQLite stores it: an integer, a real or a text. Plain data, so a
// row costs no construction beyond copying its values; a text is only looked at, and the batch
// copies it when the row is appended.
struct BatchValue {
    enum class Kind : uint8_t { Integer, Real, Text };

    BatchValue(int64_t value) : kind(Kind::Integer), integer(value) {}
    BatchValue(double value) : kind(Kind::Real), number(value) {}
    BatchValue(std::string_view value) : kind(Kind::Text), text(value) {}
    BatchValue(const char* value) : BatchValue(std::string_view(value)) {}
    BatchValue(const std::string& value) : BatchValue(std::string_view(value)) {}

    Kind kind;
    union {
        int64_t integer;
        double number;
        std::string_view text;
    };
};

// Appends rows to one table, many rows to a statement. One INSERT per row would seek the table
// and each index from its root and set up and tear down its program again for every row; a
// statement of many rows keeps its cursors at the table's end between them. Rows wait in the batch
// until it is full or flushed, so a caller flushes before it commits, inside a transaction that a
// failure rolls back.
class InsertBatch {
public:
    // Keeps the statements it takes from the cache: destroy the batch before the cache.
    InsertBatch(StatementCache& statements, TableDeclaration table);
    InsertBatch(const InsertBatch&) = delete;
    InsertBatch& operator=(const InsertBatch&) = delete;

    // One row, its values in column order; throws std::logic_error when the count is not the
    // table's. May write the rows held so far and throw the database's error then.
    void Append(std::span<const BatchValue> row);
    void Append(std::initializer_list<BatchValue> row) { Append(std::span(row.begin(), row.size())); }
    // Writes every row held. Throws the database's error; the rows are gone either way: those of
    // the failed statement unwritten, those of its earlier statements written, for the caller's
    // transaction to keep or roll back.
    void Flush();
    // Forgets the rows held without writing them.
    void Drop() {
        m_Rows = 0;
        m_Text.clear();
    }
    size_t Pending() const { return m_Rows; }
    // The most rows one statement carries: 64, or fewer for a table so wide that 64 rows would
    // take more parameters than SQLite allows.
    size_t Capacity() const { return m_Capacity; }

private:
    // Writes m_Runs[run] rows from row `first` with that run's statement, prepared on first use.
    void Write(size_t first, size_t run, std::string_view texts);
    // Whether SQLite would give the `rows` rows from `first` their own keys by itself: they count
    // up by one from one past the table's largest key. A table whose every row comes after the last
    // (a log, the history) is then filled without a search of its key tree per row, which a row
    // whose key is given costs for the check that the key is free.
    bool KeysFollowTable(size_t first, size_t rows);

    StatementCache& m_Statements;
    TableDeclaration m_Table;
    size_t m_Columns;
    size_t m_Capacity;
    // Whether the table declares each column, by position, as a real.
    std::unique_ptr<uint8_t[]> m_RealColumns;
    // A flush writes full runs of the capacity, then of 8 rows, then single rows: each statement
    // of many parameters holds some tens of kilobytes, so a table keeps five of them at most: one per
    // run, one for full runs whose keys follow the table's, and the look-up of its largest key.
    static constexpr size_t kRunCount = 3;
    // The statement slot of full runs that leave the key to SQLite.
    static constexpr size_t kFollowing = kRunCount;
    std::array<size_t, kRunCount> m_Runs{};
    std::array<Statement*, kRunCount + 1> m_ByRun{};
    Statement* m_LastKey = nullptr;
    // Whether the table gives a row without a key one past its largest; asked on first need.
    std::optional<bool> m_KeyFollowsLargest;
    // A held value: a text as its place in m_Text, which may move as it grows.
    struct Held {
        BatchValue::Kind kind;
        union {
            int64_t integer;
            double number;
            struct {
                size_t offset, size;
            } text;
        };
        // The same integer or real, bit for bit; never for texts.
        bool SameNumber(const Held& other) const;
    };

    // What each statement was last bound to by this batch, and its bindings stamp then; no stamp
    // while unknown.
    struct Bound {
        std::vector<Held> values;
        std::optional<uint64_t> stamp;
    };
    std::array<Bound, kRunCount + 1> m_Bound;
    // Room for a full batch, made once: a row is copied in, never allocated.
    std::vector<Held> m_Values;
    // The texts of the rows held, end to end; it keeps its room between batches.
    std::string m_Text;
    size_t m_Rows = 0;
};

} // namespace vq::db
