/*
 * Keeps one column of a data set as a tag byte and a 64-bit cell per row, in blocks of kBlockRows
 * rows, with texts copied into the column's UTF-16 pages and referenced by a packed page, offset
 * and length. Values come in through grow, which reserves the next row, and then put or set, which
 * encode the value by its kind; value, number, compare and textView decode the tag again. Equal
 * texts share one cell through an open-addressing table until storeText finds most texts distinct
 * and drops it. clear either resets the counters in place or replaces the whole column.
 */
#include "platform/data/DataSetColumns.h"

#include "platform/data/LargePieces.h"

#include <sqlite3.h>
#include <QHashFunctions>
#include <QStringDecoder>
#include <algorithm>
#include <bit>
#include <cstring>

namespace data {

namespace {
// A text cell: page (24 bits), offset in the page (15 bits), length (25 bits).
constexpr qsizetype kPageChars = 32768;
// 15 offset bits reach 32767, the last index of a kPageChars page; with 24 page bits and 25 length
// bits the three fields fill all 64 bits.
constexpr int kOffsetBits = 15;
constexpr int kLengthBits = 25;
// 2^25 − 1 = 33554431 characters; a longer text does not fit the length field and is kept whole as
// a QVariant in m_other.
constexpr qsizetype kMaxLength = (qsizetype(1) << kLengthBits) - 1;
constexpr qsizetype kMaxPages = qsizetype(1) << 24;

// Example: page 2, offset 100, length 5 gives (2 << 40) | (100 << 25) | 5. A non-empty text has a
// length of at least 1, so its cell is never 0, which lets 0 stand for the empty text and for a
// free look-up slot.
quint64 textCell(qsizetype page, qsizetype offset, qsizetype length) {
    return (quint64(page) << (kOffsetBits + kLengthBits)) | (quint64(offset) << kLengthBits) |
           quint64(length);
}

// Copies the bits unchanged, so a Double cell gives back exactly the double it was given and
// identity compares it bit for bit.
quint64 bitsOf(double d) {
    quint64 u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

double doubleOf(quint64 u) {
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

// A non-null pointer with size 0 makes an empty QString that is not null, so an empty text does
// not read back as a null.
const QChar kEmpty[1] = {QChar(0)};
}  // namespace

CellColumn::CellColumn() = default;
CellColumn::~CellColumn() = default;
CellColumn::CellColumn(CellColumn&&) noexcept = default;
CellColumn& CellColumn::operator=(CellColumn&&) noexcept = default;

void CellColumn::clear() {
    // A column of a few rows keeps its first block and text page for the rows that come next (a
    // bill's lines are read back after every save); a larger one gives everything back.
    constexpr qsizetype kKeptCells = 64, kKeptPage = 1024, kKeptLookup = 64;
    // Any one limit exceeded replaces the column by a new one and frees all of it; otherwise the
    // capacity is at most 64, so only the first block exists and is reused.
    if (m_capacity > kKeptCells || m_pages.size() > 1 ||
        (!m_pages.empty() && m_pageSizes[0] > kKeptPage) ||
        qsizetype(m_lookup.size()) > kKeptLookup) {
        *this = CellColumn();
        return;
    }
    m_size = 0;
    // Short texts start again at the head of the first page; the look-up and the last text are
    // emptied because their cells point at characters that will be overwritten.
    m_currentPage = m_pages.empty() ? -1 : 0;
    m_pageUsed = 0;
    std::fill(m_lookup.begin(), m_lookup.end(), 0);
    m_lookupCount = 0;
    m_textsSeen = 0;
    m_dedup = true;
    m_lastText = 0;
    m_other.clear();
}

qsizetype CellColumn::grow() {
    if (m_size == m_capacity) {
        if (m_size < kBlockRows) {
            // The first block doubles 16, 32, … up to 4096 in one allocation: capacity cells
            // followed by (capacity + 7) / 8 words, which give at least capacity tag bytes (16
            // rows: 16 words of cells, then 2 words holding the 16 tags).
            const qsizetype capacity = std::min(kBlockRows, std::max<qsizetype>(16, 2 * m_size));
            auto memory = std::make_shared_for_overwrite<quint64[]>(size_t(capacity) +
                                                                    size_t(capacity + 7) / 8);
            Block b;
            b.cells = memory.get();
            b.tags = reinterpret_cast<quint8*>(memory.get() + capacity);
            b.memory = std::move(memory);
            // The rows written so far are copied across, and the old memory goes with the replaced
            // block.
            if (m_size > 0) {
                std::memcpy(b.cells, m_blocks[0].cells, size_t(m_size) * sizeof(quint64));
                std::memcpy(b.tags, m_blocks[0].tags, size_t(m_size));
                m_blocks[0] = std::move(b);
            } else {
                m_blocks.push_back(std::move(b));
            }
            m_capacity = capacity;
        } else {
            // A later block starts with neither cells nor tags; the first set on it decides
            // sameTag and sameCell.
            m_blocks.emplace_back().fresh = true;
            m_capacity += kBlockRows;
        }
    }
    // The row is counted but not yet written: the caller sets it next, and on a fresh block that
    // first write stands for every row of the block.
    return m_size++;
}

void CellColumn::set(qsizetype row, quint8 tag, quint64 cell) {
    Block& b = m_blocks[size_t(row / kBlockRows)];
    const qsizetype i = row % kBlockRows;
    if (b.fresh) {
        b.fresh = false;
        b.sameTag = tag;
        b.sameCell = cell;
        return;
    }
    // The rows the block holds so far take the value they all had.
    const auto held = [&] { return size_t(std::min(kBlockRows, m_size - row + i)); };
    // The tag array appears only when a second kind arrives; the rows held so far are filled with
    // the old shared kind before row i is written.
    if (!b.tags && tag != b.sameTag) {
        LargeBlock big = takeLargeBlock(size_t(kBlockRows));
        b.tags = static_cast<quint8*>(big.at);
        b.tagMemory = std::move(big.keeps);
        std::fill_n(b.tags, held(), b.sameTag);
    }
    // Likewise the cells are stored only once a cell differs from sameCell.
    if (!b.cells && cell != b.sameCell) {
        LargeBlock big = takeLargeBlock(size_t(kBlockRows) * sizeof(quint64));
        b.cells = static_cast<quint64*>(big.at);
        b.memory = std::move(big.keeps);
        std::fill_n(b.cells, held(), b.sameCell);
    }
    // A missing array means the new value equals the shared one, so there is nothing to write.
    if (b.tags)
        b.tags[i] = tag;
    if (b.cells)
        b.cells[i] = cell;
}

void CellColumn::append(const QVariant& v) {
    put(grow(), v);
}

void CellColumn::resize(qsizetype n) {
    // Null with cell 0, which value reads back as an invalid QVariant.
    while (m_size < n)
        set(grow(), Null, 0);
}

void CellColumn::appendFrom(sqlite3_stmt* stmt, int column) {
    const qsizetype row = grow();
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            set(row, Int64, quint64(sqlite3_column_int64(stmt, column)));
            return;
        case SQLITE_FLOAT:
            set(row, Double, bitsOf(sqlite3_column_double(stmt, column)));
            return;
        case SQLITE_NULL:
            // Qt's driver gives a null text for SQL's null.
            set(row, Null, QMetaType::QString);
            return;
        case SQLITE_BLOB:
            // A blob goes through put, which keeps the QByteArray in m_other.
            put(row, QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                                sqlite3_column_bytes(stmt, column)));
            return;
        default: {
            // Read as UTF-8 and widened here: SQLite's own conversion allocates for every cell.
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            // Read after sqlite3_column_text, so the count is of the UTF-8 bytes just returned.
            const qsizetype size = sqlite3_column_bytes(stmt, column);
            // UTF-8 never yields more UTF-16 units than it has bytes, so size units are enough;
            // the thread-local buffer only grows and serves every later cell.
            thread_local std::vector<char16_t> wide;
            if (qsizetype(wide.size()) < size)
                wide.resize(size_t(size));
            qsizetype length = 0;
            // ASCII bytes map one to one; at the first byte of 0x80 or more the whole text is
            // decoded again from its start.
            while (length < size && static_cast<unsigned char>(bytes[length]) < 0x80) {
                wide[size_t(length)] = char16_t(bytes[length]);
                ++length;
            }
            if (length < size) {
                // Stateless carries no partial sequence from one cell to the next; length becomes
                // the number of units written.
                thread_local QStringDecoder utf8(QStringDecoder::Utf8,
                                                 QStringDecoder::Flag::Stateless);
                auto* out = reinterpret_cast<QChar*>(wide.data());
                length = utf8.appendToBuffer(out, QByteArrayView(bytes, size)) - out;
            }
            // Too long for a text cell: put keeps it as a QString aside.
            if (length > kMaxLength) {
                put(row, QString(reinterpret_cast<const QChar*>(wide.data()), length));
                return;
            }
            set(row, Text, storeText(QStringView(wide.data(), length)));
        }
    }
}

void CellColumn::put(qsizetype row, const QVariant& v) {
    if (v.isNull()) {
        set(row, Null, quint64(v.typeId() < 0 ? 0 : v.typeId()));
        return;
    }
    switch (v.typeId()) {
        case QMetaType::LongLong:
            set(row, Int64, quint64(*static_cast<const qlonglong*>(v.constData())));
            return;
        case QMetaType::Int:
            set(row, Int32, quint64(qint64(*static_cast<const int*>(v.constData()))));
            return;
        case QMetaType::Double:
            set(row, Double, bitsOf(*static_cast<const double*>(v.constData())));
            return;
        case QMetaType::Bool:
            set(row, Bool, *static_cast<const bool*>(v.constData()) ? 1 : 0);
            return;
        case QMetaType::QString: {
            const auto* s = static_cast<const QString*>(v.constData());
            if (s->size() <= kMaxLength) {
                set(row, Text, storeText(*s));
                return;
            }
            break;
        }
        default:
            break;
    }
    set(row, Other, m_other.size());
    m_other.push_back(v);
}

QVariant CellColumn::value(qsizetype row) const {
    const quint64 c = cell(row);
    switch (tag(row)) {
        case Null:
            // Example: a null QString stored with id QMetaType::QString comes back as a null
            // QVariant of type QString.
            return c == 0 ? QVariant() : QVariant(QMetaType(int(c)));
        case Int64:
            return QVariant(qlonglong(c));
        case Int32:
            return QVariant(int(qint64(c)));
        case Double:
            return QVariant(doubleOf(c));
        case Bool:
            return QVariant(c != 0);
        case Text: {
            const QStringView s = textOf(c);
            return QVariant(s.isEmpty() ? QString(kEmpty, 0) : s.toString());
        }
        default:
            return m_other[c];
    }
}

void CellColumn::setValue(qsizetype row, const QVariant& v) {
    // A value of another type in place of one kept aside keeps its slot.
    if (tag(row) == Other && !v.isNull()) {
        // Types that put encodes in the cell fall through to put; any other type overwrites the
        // row's m_other entry instead of adding one.
        switch (v.typeId()) {
            case QMetaType::LongLong:
            case QMetaType::Int:
            case QMetaType::Double:
            case QMetaType::Bool:
            case QMetaType::QString:
                break;
            default:
                m_other[cell(row)] = v;
                return;
        }
    }
    put(row, v);
}

bool CellColumn::isNull(qsizetype row) const {
    const quint8 t = tag(row);
    return t == Null || (t == Other && m_other[cell(row)].isNull());
}

bool CellColumn::isNumber(qsizetype row) const {
    const quint8 t = tag(row);
    // Truth values count as numbers, read as 1 or 0 by number.
    return t == Int64 || t == Int32 || t == Double || t == Bool;
}

bool CellColumn::isText(qsizetype row) const {
    return tag(row) == Text;
}

double CellColumn::number(qsizetype row) const {
    const quint64 c = cell(row);
    switch (tag(row)) {
        case Null:
            return 0;
        case Int64:
        case Int32:
            return double(qint64(c));
        case Double:
            return doubleOf(c);
        case Bool:
            return c != 0 ? 1 : 0;
        case Text:
            return textOf(c).toDouble();
        default:
            return m_other[c].toDouble();
    }
}

namespace {
// Texts in the order of their characters' codes, as SQLite compares their UTF-8: a character
// above U+FFFF is two UTF-16 units from D800-DFFF, which sort after every other unit here.
int compareCodes(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        const auto rank = [](char16_t u) {
            // rank moves D800–DFFF up to F800–FFFF and E000–FFFF down to D800–F7FF. Example:
            // U+E000 against D83D, the first unit of a character above U+FFFF, ranks D800 against
            // F83D, so U+E000 sorts first, as its code is lower.
            return u < 0xD800 ? u : u < 0xE000 ? char16_t(u + 0x2000) : char16_t(u - 0x800);
        };
        return rank(x) < rank(y) ? -1 : 1;
    }
    // On a common prefix the shorter text comes first.
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

template <class T>
int threeWay(T a, T b) {
    return a < b ? -1 : b < a ? 1 : 0;
}
}  // namespace

int CellColumn::compare(qsizetype a, qsizetype b) const {
    const quint8 ta = tag(a), tb = tag(b);
    if (ta == Text && tb == Text) {
        const quint64 ca = cell(a), cb = cell(b);
        // Equal texts of a column are mostly kept once.
        return ca == cb ? 0 : compareCodes(textOf(ca), textOf(cb));
    }
    // Kinds rank nulls 0, numbers 1, texts 2, other values 3; an m_other value that is null also
    // counts as a null.
    const auto kind = [this](qsizetype row, quint8 t) {
        if (isNull(row))
            return 0;
        return isNumber(row) ? 1 : t == Text ? 2 : 3;
    };
    const int ka = kind(a, ta), kb = kind(b, tb);
    if (ka != kb)
        return ka < kb ? -1 : 1;
    switch (ka) {
        case 1:
            // Two integers or truth values compare as qint64, exact even beyond 2^53 where doubles
            // would round; a Double on either side compares both as doubles.
            if (ta != Double && tb != Double)
                return threeWay(qint64(cell(a)), qint64(cell(b)));
            return threeWay(number(a), number(b));
        case 3:
            // Other values compare by their QByteArray conversions.
            return threeWay(m_other[cell(a)].toByteArray(), m_other[cell(b)].toByteArray());
        // Two nulls are equal; two texts never get here, as they returned above.
        default:
            return 0;
    }
}

QStringView CellColumn::textView(qsizetype row) const {
    return tag(row) == Text ? textOf(cell(row)) : QStringView();
}

QStringView CellColumn::textOf(quint64 c) const {
    // Example: cell (2 << 40) | (100 << 25) | 5 gives length 5, offset 100 (masked by 0x7FFF) and
    // page 2.
    const qsizetype length = qsizetype(c & kMaxLength);
    // The empty text has cell 0 and no page, so it returns before touching m_pages.
    if (length == 0)
        return QStringView(u"", 0);
    const qsizetype offset = qsizetype((c >> kLengthBits) & ((1u << kOffsetBits) - 1));
    const qsizetype page = qsizetype(c >> (kOffsetBits + kLengthBits));
    return QStringView(m_pages[page].chars + offset, length);
}

quint64* CellColumn::findText(QStringView text, size_t hash) {
    // The table size is always a power of two (64, then doubled), so the mask wraps the probe;
    // linear probing stops at the first free slot or at the slot with an equal text, and ends
    // because storeText keeps the table under half full.
    const size_t mask = m_lookup.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        quint64& slot = m_lookup[i];
        if (slot == 0 || textOf(slot) == text)
            return &slot;
    }
}

void CellColumn::rehash() {
    std::vector<quint64> old = std::move(m_lookup);
    // First use makes 64 slots; after that the size doubles and every stored cell is placed again
    // by its text's hash, so m_lookupCount stays right.
    m_lookup.assign(old.empty() ? 64 : old.size() * 2, 0);
    for (quint64 c : old)
        if (c != 0)
            *findText(textOf(c), qHash(textOf(c))) = c;
}

CellColumn::Page CellColumn::newPage(qsizetype chars) {
    // Whole pages of a large column come with its blocks.
    if (chars == kPageChars) {
        LargeBlock big = takeLargeBlock(size_t(chars) * sizeof(char16_t));
        return {static_cast<char16_t*>(big.at), std::move(big.keeps)};
    }
    auto memory = std::make_shared_for_overwrite<char16_t[]>(size_t(chars));
    return {memory.get(), std::move(memory)};
}

quint64 CellColumn::storeText(QStringView text) {
    // Empty texts take no space: their cell is 0.
    if (text.isEmpty())
        return 0;
    // Rows in order often repeat the text above them (a bill's number, its date).
    if (m_lastText != 0 && textOf(m_lastText) == text)
        return m_lastText;
    quint64* slot = nullptr;
    if (m_dedup) {
        // Checked once, at the 16384th text that was not a repeat of the one above: with more than
        // 12288 distinct (m_lookupCount × 4 > 49152) the table is freed and later texts are stored
        // without a look-up. Example: 13000 distinct gives 52000 and stops it.
        if (++m_textsSeen == 16384 && m_lookupCount * 4 > m_textsSeen * 3) {
            m_dedup = false;
            std::vector<quint64>().swap(m_lookup);
        } else {
            // The table is enlarged once it is half full: the 32nd entry of 64 slots makes it 128.
            if (m_lookupCount * 2 >= qsizetype(m_lookup.size()))
                rehash();
            slot = findText(text, qHash(text));
            // An equal text is already stored: its cell is reused and becomes the last text.
            if (*slot != 0)
                return m_lastText = *slot;
        }
    }
    const qsizetype length = text.size();
    qsizetype page, offset;
    // A text over 4096 characters gets a page of exactly its length; the page for short texts
    // stays as it was.
    if (length > kPageChars / 8) {
        // Long texts get a page of their own.
        m_pages.push_back(newPage(length));
        m_pageSizes.push_back(length);
        page = qsizetype(m_pages.size()) - 1;
        offset = 0;
    } else {
        const qsizetype pageSize = m_currentPage < 0 ? 0 : m_pageSizes[size_t(m_currentPage)];
        // When the text does not fit, the rest of the current page stays unused and a new one is
        // made of min(32768, max(256, twice the old size, the length rounded up to a power of
        // two)). Example: 300 characters after a full 256 page gives 512.
        if (m_currentPage < 0 || m_pageUsed + length > pageSize) {
            const qsizetype size =
                std::min(kPageChars, std::max({qsizetype(256), 2 * pageSize,
                                               qsizetype(std::bit_ceil(quint64(length)))}));
            m_pages.push_back(newPage(size));
            m_pageSizes.push_back(size);
            m_currentPage = qsizetype(m_pages.size()) - 1;
            m_pageUsed = 0;
        }
        page = m_currentPage;
        offset = m_pageUsed;
        m_pageUsed += length;
    }
    // The page index must fit the cell's 24 page bits.
    Q_ASSERT(page < kMaxPages);
    std::memcpy(m_pages[page].chars + offset, text.utf16(), size_t(length) * sizeof(char16_t));
    const quint64 c = textCell(page, offset, length);
    // slot is set only when the look-up ran and missed; nothing since then changes m_lookup, so it
    // still points at the free slot for this text.
    if (slot) {
        *slot = c;
        ++m_lookupCount;
    }
    return m_lastText = c;
}

qsizetype CellColumn::memoryUsed() const {
    qsizetype bytes = 0;
    for (size_t b = 0; b < m_blocks.size(); ++b) {
        // The first block counts its capacity, at most kBlockRows; later blocks count only the
        // arrays they have made. Pages count their full size, used or not, and m_other counts its
        // QVariant objects but not what they refer to.
        const qsizetype rows = b == 0 ? std::min(m_capacity, kBlockRows) : kBlockRows;
        bytes += (m_blocks[b].cells ? rows * qsizetype(sizeof(quint64)) : 0) +
                 (m_blocks[b].tags ? rows : 0);
    }
    for (qsizetype s : m_pageSizes)
        bytes += s * qsizetype(sizeof(char16_t));
    bytes += qsizetype(m_lookup.size() * sizeof(quint64));
    bytes += qsizetype(m_other.size() * sizeof(QVariant));
    return bytes;
}

}  // namespace data
