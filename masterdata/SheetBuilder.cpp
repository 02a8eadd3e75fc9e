/*
 * Implements the compact cell store and the builder that fills it. Cells arrive one at a time
 * through addText, addShared or addUnreadable. Their texts go into chunked pools, while
 * shared-string cells keep only their index. The reader then fetches the used indices through
 * sharedUsed and supplies their texts in increasing order through resolveShared. finish sorts the
 * cells if they arrived out of order, drops repeated positions, turns shared indices into pool
 * references and builds the row index. Passing the cell or character limit sets m_overLimit, and
 * every add then returns false.
 */
#include "SheetRead.h"

#include <algorithm>

namespace ExcelHelper
{

namespace
{

constexpr int MaxCellChars = 32767; // a sheet cell holds no more
constexpr int MaxRows = 1048576;
constexpr int MaxCols = 16384;
// Both marks lie above MaxCellChars, so they never collide with a real text length.
constexpr quint16 SharedMark = 0xFFFF;     // Cell::ref is a shared-string index
constexpr quint16 UnreadableMark = 0xFFFE; // a formula without a readable result
// A pool reference holds the chunk number in its high bits and the offset in the low 20, so a
// chunk holds up to 1,048,576 characters. For example, (2 << 20) | 5 is offset 5 in chunk 2.
constexpr int ChunkBits = 20;
constexpr quint32 ChunkChars = 1u << ChunkBits;

} // namespace

// --- Rows ------------------------------------------------------------------

QString Rows::text(const Cell &c) const
{
    // Empty cells, unreadable formulas and shared cells that were never resolved all read as empty
    // text.
    if (c.len == 0 || c.len == UnreadableMark || c.len == SharedMark)
        return QString();
    const QString &chunk = m_pool[c.ref >> ChunkBits];
    return QString(chunk.constData() + (c.ref & (ChunkChars - 1)), c.len);
}

QStringList Rows::value(qsizetype r) const
{
    QStringList out;
    if (r < 0 || r >= size())
        return out;
    const quint32 b = m_rowStart[size_t(r)], e = m_rowStart[size_t(r) + 1];
    if (b == e)
        return out;
    // The last cell of a row has the highest column, so the list is sized to it and any gaps stay
    // empty.
    out.resize(m_cells[e - 1].col + 1);
    for (quint32 i = b; i < e; ++i)
        out[m_cells[i].col] = text(m_cells[i]);
    return out;
}

QList<int> Rows::unreadableFormulas(qsizetype r) const
{
    QList<int> out;
    if (r < 0 || r >= size())
        return out;
    for (quint32 i = m_rowStart[size_t(r)]; i < m_rowStart[size_t(r) + 1]; ++i)
        if (m_cells[i].len == UnreadableMark)
            out << m_cells[i].col;
    return out;
}

// --- SheetBuilder ----------------------------------------------------------

SheetBuilder::SheetBuilder(const Limits &limits, int maxColumns) : m_limits(limits), m_maxColumns(maxColumns) {}

bool SheetBuilder::keep(int row, int col) const
{
    return row >= 0 && col >= 0 && row < MaxRows && col < MaxCols && (m_maxColumns <= 0 || col < m_maxColumns);
}

bool SheetBuilder::push(Rows::Cell c)
{
    // Checked before adding, so at most maxCells cells are ever kept.
    if (qint64(m_rows.m_cells.size()) >= m_limits.maxCells) {
        m_overLimit = true;
        return false;
    }
    if (!m_rows.m_cells.empty()) {
        const Rows::Cell &last = m_rows.m_cells.back();
        // Counts each change of row from the previous cell. A cell at or before the previous
        // position clears m_sorted, so finish sorts the cells and drops duplicates.
        if (c.row != last.row)
            ++m_rowsWithData;
        if (c.row < last.row || (c.row == last.row && c.col <= last.col))
            m_sorted = false;
    } else {
        m_rowsWithData = 1;
    }
    m_rows.m_cells.push_back(c);
    return true;
}

bool SheetBuilder::store(QStringView text, quint16 *len, quint32 *ref)
{
    // Text longer than a sheet cell allows is cut, not refused.
    const qsizetype n = qMin<qsizetype>(text.size(), MaxCellChars);
    *len = quint16(n);
    *ref = 0;
    if (n == 0)
        return true;
    // The character limit counts every kept character, including resolved shared strings.
    if (m_chars + n > m_limits.maxTextChars) {
        m_overLimit = true;
        return false;
    }
    std::vector<QString> &pool = m_rows.m_pool;
    // A text that does not fit in the current chunk starts a new one, so no text spans two chunks.
    // Only the first chunk reserves a small 64K characters, to keep small sheets cheap.
    if (pool.empty() || quint32(pool.back().size() + n) > ChunkChars) {
        pool.emplace_back();
        pool.back().reserve(pool.size() == 1 ? qsizetype(64 * 1024) : qsizetype(ChunkChars));
    }
    QString &chunk = pool.back();
    *ref = (quint32(pool.size() - 1) << ChunkBits) | quint32(chunk.size());
    chunk.append(text.left(n));
    m_chars += n;
    return true;
}

bool SheetBuilder::addText(int row, int col, QStringView text)
{
    // A cell outside the bounds is skipped without stopping the read, unless a limit has already
    // been passed.
    if (!keep(row, col))
        return !m_overLimit;
    Rows::Cell c{quint32(row), quint16(col), 0, 0};
    return store(text, &c.len, &c.ref) && push(c);
}

bool SheetBuilder::addShared(int row, int col, quint32 index)
{
    if (!keep(row, col))
        return !m_overLimit;
    return push(Rows::Cell{quint32(row), quint16(col), SharedMark, index});
}

bool SheetBuilder::addUnreadable(int row, int col)
{
    if (!keep(row, col))
        return !m_overLimit;
    return push(Rows::Cell{quint32(row), quint16(col), UnreadableMark, 0});
}

const std::vector<quint32> &SheetBuilder::sharedUsed()
{
    // Call this after the last cell is added: the list is built on the first call and then reused.
    if (!m_sharedSorted) {
        m_shared.clear();
        for (const Rows::Cell &c : m_rows.m_cells)
            if (c.len == SharedMark)
                m_shared.push_back(c.ref);
        std::sort(m_shared.begin(), m_shared.end());
        m_shared.erase(std::unique(m_shared.begin(), m_shared.end()), m_shared.end());
        m_shared.shrink_to_fit();
        // m_resolved runs parallel to m_shared. Indices never resolved keep {0, 0}, which reads as
        // empty text.
        m_resolved.assign(m_shared.size(), {0, 0});
        m_sharedSorted = true;
    }
    return m_shared;
}

bool SheetBuilder::resolveShared(quint32 index, QStringView text)
{
    // Indices no cell uses are ignored and return true, so a reader may pass every shared string.
    const auto it = std::lower_bound(m_shared.begin(), m_shared.end(), index);
    if (it == m_shared.end() || *it != index)
        return true;
    auto &slot = m_resolved[size_t(it - m_shared.begin())];
    return store(text, &slot.second, &slot.first);
}

Rows SheetBuilder::finish()
{
    auto &cells = m_rows.m_cells;
    const auto before = [](const Rows::Cell &a, const Rows::Cell &b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    };
    if (!m_sorted) {
        // Out of order only in hand-made files; a cell given twice keeps its
        // last value.
        std::stable_sort(cells.begin(), cells.end(), before);
        // Keeps the last of equal positions: stable_sort leaves duplicates in arrival order, and
        // each one overwrites the one before. For example, B2 "x" then B2 "y" leaves "y".
        size_t out = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (out > 0 && !before(cells[out - 1], cells[i]))
                cells[out - 1] = cells[i];
            else
                cells[out++] = cells[i];
        }
        cells.resize(out);
    }
    // Makes sure m_shared and m_resolved exist even if the reader never called sharedUsed. Every
    // shared cell's index is in m_shared, so lower_bound finds it.
    sharedUsed();
    for (Rows::Cell &c : cells) {
        if (c.len != SharedMark)
            continue;
        const auto it = std::lower_bound(m_shared.begin(), m_shared.end(), c.ref);
        const auto &slot = m_resolved[size_t(it - m_shared.begin())];
        c.ref = slot.first;
        c.len = slot.second;
    }
    m_shared = {};
    m_resolved = {};
    auto &starts = m_rows.m_rowStart;
    starts.clear();
    if (!cells.empty()) {
        // Builds the row index from counts: starts[r+1] counts the cells of row r, and the prefix
        // sums make starts[r] the first cell of row r. For example, cells in rows 0, 0, 2 give 0,
        // 2, 2, 3, so row 1 is empty.
        starts.assign(size_t(cells.back().row) + 2, 0);
        for (const Rows::Cell &c : cells)
            ++starts[size_t(c.row) + 1];
        for (size_t i = 1; i < starts.size(); ++i)
            starts[i] += starts[i - 1];
    }
    // Moves the cells out; the builder's rows are left empty afterwards.
    return std::move(m_rows);
}

} // namespace ExcelHelper
