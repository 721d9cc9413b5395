#include "platform/db/InsertBatch.h"

#include "platform/db/Statement.h"
#include "platform/db/StatementCache.h"

#include <algorithm>
#include <stdexcept>

namespace vq::db {
namespace {

constexpr size_t kMostRows = 64;
// SQLite builds before 3.32 allow 999 parameters to a statement; newer ones more.
constexpr size_t kParameterLimit = 999;

size_t CapacityFor(size_t columns) {
    size_t rows = kMostRows;
    while (rows > 1 && rows * columns > kParameterLimit)
        rows /= 2;
    return rows;
}

} // namespace

InsertBatch::InsertBatch(StatementCache& statements, TableDeclaration table)
    : m_Statements(statements), m_Table(std::move(table)), m_Columns(m_Table.Columns().size()),
      m_Capacity(CapacityFor(m_Columns)), m_Values(m_Capacity * m_Columns, BatchValue(int64_t{0})) {}

void InsertBatch::Append(std::initializer_list<BatchValue> row) {
    if (row.size() != m_Columns)
        throw std::logic_error("table " + m_Table.Name() + " has " + std::to_string(m_Columns) +
                               " columns, the row " + std::to_string(row.size()));
    if (m_Rows == m_Capacity) Flush();
    std::copy(row.begin(), row.end(), m_Values.begin() + std::ptrdiff_t(m_Rows * m_Columns));
    ++m_Rows;
}

void InsertBatch::Flush() {
    const size_t rows = m_Rows;
    m_Rows = 0;
    size_t first = 0;
    // The largest run of a power of two first: a full batch is one statement.
    for (size_t power = m_ByPower.size(); power-- > 0;) {
        const size_t run = size_t{1} << power;
        if (run > m_Capacity || rows - first < run) continue;
        Write(first, power);
        first += run;
    }
}

Statement& InsertBatch::StatementOf(size_t power) {
    Statement*& statement = m_ByPower[power];
    if (statement == nullptr) statement = &m_Statements.Get(m_Table.InsertSql(size_t{1} << power));
    return *statement;
}

void InsertBatch::Write(size_t first, size_t power) {
    Statement& insert = StatementOf(power);
    StatementReset reset(insert);
    const size_t count = (size_t{1} << power) * m_Columns;
    const BatchValue* values = m_Values.data() + first * m_Columns;
    for (size_t i = 0; i < count; ++i) {
        const int parameter = int(i) + 1;
        if (values[i].real)
            insert.Bind(parameter, values[i].number);
        else
            insert.Bind(parameter, values[i].integer);
    }
    insert.Run();
}

} // namespace vq::db
