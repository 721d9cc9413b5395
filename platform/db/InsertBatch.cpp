#include "platform/db/InsertBatch.h"

#include "platform/db/Statement.h"
#include "platform/db/StatementCache.h"

#include <algorithm>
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
      m_Capacity(CapacityFor(m_Columns)), m_Runs{m_Capacity, std::min<size_t>(m_Capacity, 8), 1},
      m_Values(m_Capacity * m_Columns) {
    m_RealColumns.reserve(m_Columns);
    for (const ColumnDeclaration& column : m_Table.Columns())
        m_RealColumns.push_back(column.type == ColumnType::Double);
}

void InsertBatch::Append(std::span<const BatchValue> row) {
    if (row.size() != m_Columns)
        throw std::logic_error("table " + m_Table.Name() + " has " + std::to_string(m_Columns) +
                               " columns, the row " + std::to_string(row.size()));
    if (m_Rows == m_Capacity) Flush();
    Held* held = m_Values.data() + m_Rows * m_Columns;
    for (size_t column = 0; column < m_Columns; ++column, ++held) {
        const BatchValue& value = row[column];
        held->kind = value.kind;
        if (value.kind == BatchValue::Kind::Text) {
            held->text = {m_Text.size(), value.text.size()};
            m_Text.append(value.text);
        } else if (value.kind == BatchValue::Kind::Integer) {
            held->integer = value.integer;
        } else if (m_RealColumns[column] && StoredAsInteger(value.number)) {
            // A REAL column files a whole number as an integer whichever way it is bound, and
            // reads it back as a real: bound as the integer, the same record is written without
            // SQLite's conversion of every counter.
            held->kind = BatchValue::Kind::Integer;
            held->integer = int64_t(value.number);
        } else {
            held->number = value.number;
        }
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

void InsertBatch::Write(size_t first, size_t run, std::string_view texts) {
    const size_t rows = m_Runs[run];
    if (m_ByRun[run] == nullptr) m_ByRun[run] = &m_Statements.Get(m_Table.InsertSql(rows));
    Statement& insert = *m_ByRun[run];
    // Every parameter is bound again before each run, so the old values need not be cleared; the
    // statement is rewound on every exit, so a failed step holds no lock on the file.
    struct Rewind {
        Statement& statement;
        ~Rewind() { statement.Rewind(); }
    } rewind{insert};
    const size_t count = rows * m_Columns;
    const Held* values = m_Values.data() + first * m_Columns;
    for (size_t i = 0; i < count; ++i) {
        const int parameter = int(i) + 1;
        switch (values[i].kind) {
        case BatchValue::Kind::Integer:
            insert.Bind(parameter, values[i].integer);
            break;
        case BatchValue::Kind::Real:
            insert.Bind(parameter, values[i].number);
            break;
        case BatchValue::Kind::Text:
            insert.Bind(parameter, texts.substr(values[i].text.offset, values[i].text.size));
            break;
        }
    }
    insert.Run();
}

} // namespace vq::db
