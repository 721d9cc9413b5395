#include "platform/db/InsertBatch.h"

#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/db/StatementCache.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <sqlite3.h>
#include <stdexcept>
#include <utility>

namespace vq::db {
namespace {

constexpr size_t kMostRows = 64;
// SQLite builds before 3.32 allow 999 parameters to a statement; newer ones more.
constexpr size_t kParameterLimit = 999;

// A whole number SQLite would turn into an integer on its way into a REAL column: one within the
// 64-bit range whose conversion loses nothing.
bool StoredAsInteger(double value) {
    return value >= -0x1p63 && value < 0x1p63 && double(int64_t(value)) == value;
}

size_t CapacityFor(size_t columns) {
    size_t rows = kMostRows;
    while (rows > 1 && rows * columns > kParameterLimit)
        rows /= 2;
    return rows;
}

} // namespace

InsertBatch::InsertBatch(StatementCache& statements, TableDeclaration table)
    : m_Statements(statements), m_Table(std::move(table)), m_Columns(m_Table.Columns().size()),
      m_Capacity(CapacityFor(m_Columns)),
      m_RealColumns(std::make_unique<uint8_t[]>(m_Columns)), m_Runs{m_Capacity,
                                                                    std::min<size_t>(m_Capacity, 8), 1},
      m_Values(m_Capacity * m_Columns) {
    for (size_t column = 0; column < m_Columns; ++column)
        m_RealColumns[column] = m_Table.Columns()[column].type == ColumnType::Double;
}

void InsertBatch::Append(std::span<const BatchValue> row) {
    if (row.size() != m_Columns)
        throw std::logic_error("table " + m_Table.Name() + " has " + std::to_string(m_Columns) +
                               " columns, the row " + std::to_string(row.size()));
    if (m_Rows == m_Capacity) Flush();
    Held* held = m_Values.data() + m_Rows * m_Columns;
    const uint8_t* real = m_RealColumns.get();
    for (const BatchValue& value : row) {
        held->kind = value.kind;
        switch (value.kind) {
        case BatchValue::Kind::Text:
            held->text = {m_Text.size(), value.text.size()};
            m_Text.append(value.text);
            break;
        case BatchValue::Kind::Integer:
            held->integer = value.integer;
            break;
        case BatchValue::Kind::Real:
            if (*real != 0 && StoredAsInteger(value.number)) {
                // A REAL column files a whole number as an integer whichever way it is bound, and
                // reads it back as a real: bound as the integer, the same record is written without
                // SQLite's conversion of every counter.
                held->kind = BatchValue::Kind::Integer;
                held->integer = int64_t(value.number);
            } else {
                held->number = value.number;
            }
            break;
        }
        ++held;
        ++real;
    }
    ++m_Rows;
}

void InsertBatch::Flush() {
    const size_t rows = std::exchange(m_Rows, 0);
    // The texts go with their rows however the writing ends; the room stays.
    struct ClearTexts {
        std::string& text;
        ~ClearTexts() { text.clear(); }
    } clearTexts{m_Text};
    const std::string_view texts = m_Text;
    size_t first = 0;
    for (size_t run = 0; run < kRunCount; ++run) {
        for (; rows - first >= m_Runs[run]; first += m_Runs[run])
            Write(first, run, texts);
    }
}

// Texts are always unequal: the batch's copy of the last run's is gone by then.
bool InsertBatch::Held::SameNumber(const Held& other) const {
    if (kind != other.kind) return false;
    if (kind == BatchValue::Kind::Integer) return integer == other.integer;
    // By the bits: 0.0 and -0.0 are stored apart, and a NaN equals nothing.
    return kind == BatchValue::Kind::Real &&
           std::bit_cast<uint64_t>(number) == std::bit_cast<uint64_t>(other.number);
}

bool InsertBatch::KeysFollowTable(size_t first, size_t rows) {
    if (m_Columns < 2) return false;
    const Held* key = m_Values.data() + first * m_Columns;
    // Keys near either end of the range are left to the plain statement, so no sum below overflows.
    if (key->kind != BatchValue::Kind::Integer || key->integer == std::numeric_limits<int64_t>::min() ||
        key->integer > std::numeric_limits<int64_t>::max() - int64_t(rows))
        return false;
    const int64_t firstKey = key->integer;
    for (size_t row = 1; row < rows; ++row) {
        const Held& next = key[row * m_Columns];
        if (next.kind != BatchValue::Kind::Integer || next.integer != firstKey + int64_t(row)) return false;
    }
    if (!m_KeyFollowsLargest)
        m_KeyFollowsLargest = m_Statements.Connection().KeyFollowsLargest(m_Table.Name(), m_Table.Columns()[0].name);
    if (!*m_KeyFollowsLargest) return false;
    if (m_LastKey == nullptr) m_LastKey = &m_Statements.Get(m_Table.LastKeySql());
    StatementReset reset(*m_LastKey);
    if (!m_LastKey->Step()) return false;
    // SQLite numbers the first row of an empty table 1, and gives up counting at the largest key:
    // past it a key is drawn at random.
    if (m_LastKey->IsNull(0)) return firstKey == 1;
    if (m_LastKey->GetStorageClass(0) != SQLITE_INTEGER) return false;
    return m_LastKey->GetInt64(0) == firstKey - 1;
}

void InsertBatch::Write(size_t first, size_t run, std::string_view texts) {
    const size_t rows = m_Runs[run];
    // Single rows and the shorter runs of a flush's tail would save less than the look-up costs.
    const size_t slot = run == 0 && rows > 1 && KeysFollowTable(first, rows) ? kFollowing : run;
    if (m_ByRun[slot] == nullptr)
        m_ByRun[slot] = &m_Statements.Get(slot == kFollowing ? m_Table.InsertFollowingSql(rows)
                                                             : m_Table.InsertSql(rows));
    Statement& insert = *m_ByRun[slot];
    // Every parameter is bound before each run but for a number the statement still holds from
    // this batch's last run (a row's time, the zero counters): a bind costs SQLite far more than
    // the comparison. Anyone else's bind or reset moves the statement's stamp and voids that
    // memory, as does a failure part way. The statement is rewound on every exit, so a failed
    // step holds no lock on the file.
    struct Rewind {
        Statement& statement;
        ~Rewind() { statement.Rewind(); }
    } rewind{insert};
    // The keys SQLite gives are not bound: the row's key is left out of its parameters.
    const size_t skip = slot == kFollowing ? 1 : 0;
    const size_t count = rows * (m_Columns - skip);
    Bound& bound = m_Bound[slot];
    if (bound.values.size() != count) bound.values.resize(count);
    const bool known = bound.stamp.has_value() && *bound.stamp == insert.BindingsStamp();
    bound.stamp.reset();
    const Held* row = m_Values.data() + first * m_Columns;
    Held* held = bound.values.data();
    int parameter = 1;
    for (size_t r = 0; r < rows; ++r, row += m_Columns) {
        for (size_t column = skip; column < m_Columns; ++column, ++held, ++parameter) {
            const Held& value = row[column];
            if (known && held->SameNumber(value)) continue;
            switch (value.kind) {
            case BatchValue::Kind::Integer:
                insert.Bind(parameter, value.integer);
                break;
            case BatchValue::Kind::Real:
                insert.Bind(parameter, value.number);
                break;
            case BatchValue::Kind::Text:
                // The batch's texts stay put until the run below has stepped, and every text is
                // bound again before each run (texts are never the same), as every other user of
                // a cached statement binds each parameter: SQLite needs no copy of its own.
                insert.BindInPlace(parameter, texts.substr(value.text.offset, value.text.size));
                break;
            }
            *held = value;
        }
    }
    bound.stamp = insert.BindingsStamp();
    insert.Run();
}

} // namespace vq::db
