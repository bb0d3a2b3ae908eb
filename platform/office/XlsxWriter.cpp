/*
 * Writes a one-sheet .xlsx package as a stream. Each write call appends a cell's XML to the
 * current row's buffer through Sheet::start; a change of row flushes that row, sorted by column
 * when needed, into a second buffer, which spills to a temporary file each time it passes 1 MiB.
 * Rows must come in ascending order: a cell, merge or height for a row already flushed is dropped.
 * close() builds the sheet's head (dimension, column widths) and tail (merged ranges), the styles
 * and the other small parts, and hands them to libzip, which streams head, temporary rows and tail
 * through SheetPart.
 */
#include "platform/office/XlsxWriter.h"

#include <zip.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <string_view>
#include <vector>

namespace office {

namespace {

constexpr int kMaxTextLength = 32767;  // what an Excel cell holds
// Size at which collected rows go to the temporary file, checked after each whole row, so one
// spill can pass it by up to a row.
constexpr size_t kSpillBytes = size_t{1} << 20;
// Indices into the cellXfs list stylesXml writes: 0 is the default, 1 and 2 the date and date-time
// formats, and styles from addStyle start at 3, so style 0 is xf 3.
constexpr int kDateXf = 1;
constexpr int kDateTimeXf = 2;
constexpr int kFirstStyleXf = 3;
// Number format ids below this are built in; custom codes are numbered from here in the order
// stylesXml first meets them.
constexpr int kFirstCustomFormat = 164;
const QString kDateCode = QStringLiteral("yyyy-mm-dd");
const QString kDateTimeCode = QStringLiteral("yyyy-mm-dd hh:mm:ss");

// A growing byte buffer written through raw pointers: room is made once for a whole text, not
// checked for each character.
class Buffer {
public:
    // Returns at least n free bytes past the committed size, growing to twice the capacity or to
    // the need plus 4096, whichever is larger. A growth moves the bytes, so a pointer from an
    // earlier call is stale; callers write into one room and commit before asking for another.
    char* room(size_t n) {
        if (m_size + n > m_bytes.size())
            m_bytes.resize(std::max(m_bytes.size() * 2, m_size + n + 4096));
        return m_bytes.data() + m_size;
    }
    // Sets the size to where the caller stopped writing; end must lie within the last room.
    void commit(const char* end) { m_size = static_cast<size_t>(end - m_bytes.data()); }
    void add(std::string_view s) {
        char* p = room(s.size());
        std::memcpy(p, s.data(), s.size());
        commit(p + s.size());
    }
    void add(const Buffer& b, size_t from, size_t to) {
        add(std::string_view(b.data() + from, to - from));
    }
    void addInt(long long v) {
        // 24 bytes hold any long long, whose longest text is 20 characters with the sign.
        char* p = room(24);
        commit(std::to_chars(p, p + 24, v).ptr);
    }
    // The shortest text that reads back as the same double.
    void addDouble(double v) {
        // to_chars with no format gives the shortest round-trip form; 32 bytes cover its longest
        // output.
        char* p = room(32);
        commit(std::to_chars(p, p + 32, v).ptr);
    }
    void addByteArray(const QByteArray& b) {
        add(std::string_view(b.constData(), static_cast<size_t>(b.size())));
    }
    const char* data() const { return m_bytes.data(); }
    size_t size() const { return m_size; }
    // Keeps the capacity, so the buffer is reused row after row without new allocations.
    void clear() { m_size = 0; }
    QByteArray bytes() const { return {m_bytes.data(), static_cast<qsizetype>(m_size)}; }

private:
    std::vector<char> m_bytes;
    size_t m_size = 0;
};

// Only the low four bits count, so a code can be shifted down and passed as it is.
char hexDigit(unsigned v) {
    return "0123456789ABCDEF"[v & 0xF];
}

char* put(char* p, std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
}

// The entity of a character that is markup in XML; empty for any other.
std::string_view entity(char16_t c) {
    switch (c) {
        case u'&':
            return "&amp;";
        case u'<':
            return "&lt;";
        case u'>':
            return "&gt;";
        case u'"':
            return "&quot;";
        default:
            return {};
    }
}

// Excel's escape for a character XML cannot carry: _xHHHH_.
char* putCode(char* p, unsigned code) {
    *p++ = '_';
    *p++ = 'x';
    // Four hex digits, most significant first: a carriage return (0x0D) gives _x000D_, an
    // underscore _x005F_.
    for (int shift = 12; shift >= 0; shift -= 4)
        *p++ = hexDigit(code >> shift);
    *p++ = '_';
    return p;
}

// Text as XML content or attribute value in UTF-8. Markup characters become entities; control
// characters (a carriage return too, which XML would turn into a line feed) and U+FFFE/U+FFFF
// take Excel's _xHHHH_ escape, and a "_" that would read as the start of such an escape is
// itself escaped, so that Excel and our reader give back the text as it was.
void addEscaped(Buffer& out, QStringView text) {
    const qsizetype n = text.size();
    const char16_t* s = text.utf16();
    // Seven bytes per UTF-16 unit is the most any unit produces: an _xHHHH_ escape is 7, an entity
    // at most 6, a character below U+10000 at most 3 in UTF-8, a surrogate pair 4 for two units.
    // One room for the whole text lets the loop write without checks.
    char* p = out.room(static_cast<size_t>(n) * 7);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            // Only &, <, > and the double quote become entities; an apostrophe passes through,
            // attribute values here always being in double quotes.
            if (const std::string_view e = entity(c); !e.empty())
                p = put(p, e);
            else if (c == u'_' && i + 6 < n && s[i + 1] == u'x' && s[i + 6] == u'_')
                p = putCode(p, u'_');
            else if (c < 0x20 && c != u'\t' && c != u'\n')
                p = putCode(p, c);
            else
                *p++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *p++ = static_cast<char>(0xC0 | (c >> 6));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            // A valid pair makes one code point above U+FFFF, four UTF-8 bytes; ++i consumes the
            // low half.
            const char32_t u = QChar::surrogateToUcs4(c, s[++i]);
            *p++ = static_cast<char>(0xF0 | (u >> 18));
            *p++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            // A lone half of a pair is no character: the replacement character stands in.
            p = put(p, "\xEF\xBF\xBD");
        } else if (c >= 0xFFFE) {
            p = putCode(p, c);
        } else {
            *p++ = static_cast<char>(0xE0 | (c >> 12));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // Commits only the bytes written, which may be far fewer than the room asked for.
    out.commit(p);
}

// Escapes into a fresh buffer and copies it out, for the parts built as QByteArray.
QByteArray escaped(const QString& text) {
    Buffer b;
    addEscaped(b, text);
    return b.bytes();
}

// Excel's day 1; its serials count no day before it (0 shows as 1900-01-00, a negative one as
// ####).
const QDate kFirstSerialDay(1900, 1, 1);

// Days since Excel's day 0, which counts 1900 as a leap year: from March 1900 on a day more.
double serialOf(const QDate& d) {
    // daysTo gives 1 for Excel's day 1. From a count of 60 on one is added, leaving serial 60 to
    // the extra leap day Excel counts: a count of 59 stays 59, a count of 60 becomes 61.
    qint64 days = QDate(1899, 12, 31).daysTo(d);
    if (days >= 60)
        ++days;
    return static_cast<double>(days);
}

// A column width as Excel keeps it: whole pixels of a 7-pixel digit and 5 of padding.
double storedWidth(double width) {
    // Zero, negative and NaN widths all give 0; NaN fails the comparison too.
    if (!(width > 0))
        return 0;
    // Characters to pixels: below one character 12 pixels a character with no padding, otherwise 7
    // a character plus 5, rounded. Then back to characters, floored to 1/256. Width 10: 75 pixels,
    // 75 / 7 * 256 = 2742.86, floored 2742, stored 10.7109375.
    const int pixels =
        width < 1 ? static_cast<int>(width * 12 + 0.5) : static_cast<int>(width * 7 + 0.5) + 5;
    return std::floor(pixels / 7.0 * 256) / 256;
}

// Opaque ARGB text: FF and six uppercase digits, zero-padded, so pure blue becomes FF0000FF.
QByteArray argb(const QColor& c) {
    return QByteArray("FF") +
           QByteArray::number(c.rgb() & 0xFFFFFF, 16).toUpper().rightJustified(6, '0');
}

const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char kMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The sheet part for libzip: the head, the rows from the temporary file and the tail, read in
// order; libzip deflates them as they come.
struct SheetPart {
    QByteArray head;
    QFile* rows = nullptr;
    // Bytes of rows in the temporary file, taken at close after the last spill.
    qint64 rowBytes = 0;
    QByteArray tail;
    // Read position across head, rows and tail taken as one run of bytes.
    qint64 pos = 0;
    zip_error_t error{};

    qint64 size() const { return head.size() + rowBytes + tail.size(); }

    // libzip's source callback; state is this part, which must stay alive until zip_close has read
    // it.
    static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* s = static_cast<SheetPart*>(state);
        switch (cmd) {
            // Restarting at 0 and seeking the file back makes every open read the same bytes from
            // the start.
            case ZIP_SOURCE_OPEN:
                s->pos = 0;
                if (!s->rows->seek(0)) {
                    zip_error_set(&s->error, ZIP_ER_READ, 0);
                    return -1;
                }
                return 0;
            case ZIP_SOURCE_READ:
                return s->read(static_cast<char*>(data), static_cast<qint64>(len));
            // Reports the uncompressed size up front (head plus rows plus tail) and the current
            // time as the entry's modification time.
            case ZIP_SOURCE_STAT: {
                auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &s->error);
                if (!st)
                    return -1;
                zip_stat_init(st);
                st->size = static_cast<zip_uint64_t>(s->size());
                st->mtime = std::time(nullptr);
                st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&s->error, data, len);
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
                return 0;
            // Only the readable set is claimed; any other command reaches the default and fails
            // with ZIP_ER_OPNOTSUPP.
            case ZIP_SOURCE_SUPPORTS:
                return ZIP_SOURCE_SUPPORTS_READABLE;
            default:
                zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

    // Fills up to len bytes from the three pieces in order, switching piece as pos crosses a
    // boundary, so one call can span the head's end and the rows' start. It returns less than len
    // only at the end, and 0 once pos reaches size(), which ends the data. A failed or empty file
    // read before rowsEnd is an error, so the part never comes out shorter than its stated size.
    zip_int64_t read(char* to, qint64 len) {
        const qint64 rowsEnd = head.size() + rowBytes;
        qint64 done = 0;
        while (done < len && pos < size()) {
            qint64 n = 0;
            if (pos < head.size()) {
                n = std::min(len - done, head.size() - pos);
                std::memcpy(to + done, head.constData() + pos, static_cast<size_t>(n));
            } else if (pos < rowsEnd) {
                n = rows->read(to + done, std::min(len - done, rowsEnd - pos));
                if (n <= 0) {
                    zip_error_set(&error, ZIP_ER_READ, 0);
                    return -1;
                }
            } else {
                n = std::min(len - done, size() - pos);
                // pos - rowsEnd is the offset within the tail.
                std::memcpy(to + done, tail.constData() + (pos - rowsEnd), static_cast<size_t>(n));
            }
            done += n;
            pos += n;
        }
        return done;
    }
};

}  // namespace

// State of the one sheet being written, alive from a successful open until close.
struct XlsxWriter::Sheet {
    QString path;
    QString name;
    // Made in the system temporary folder; Qt replaces the X's with a unique name and removes the
    // file with this object.
    QTemporaryFile rows{QDir::temp().filePath(QStringLiteral("jxc-sheet-XXXXXX"))};
    bool rowsFailed = false;  // a write into the temporary file failed
    Buffer out;               // whole rows on their way to the temporary file
    Buffer row;               // the cells of the current row
    struct Cell {
        int col;
        // Offset of the cell's XML in row; the cell ends where the next written cell begins, or at
        // the end of row.
        size_t begin;
    };
    std::vector<Cell> cells;  // of the current row, as written
    bool ordered = true;      // cells came in ascending columns
    int current = -1;         // the row being collected
    // Text of the current row's number from 1, made once per row and copied into each cell's
    // reference.
    char rowDigits[12] = {};
    size_t rowDigitCount = 0;
    // Each entry is written once and erased, either with its row or as a row of its own.
    std::map<int, double> heights;  // rows not written yet
    // Widths in characters by column, capped at 255 when set and written in column order at close.
    std::map<int, double> widths;
    // Merged ranges as ready references, written in the tail in the order given.
    std::vector<QByteArray> merged;
    QList<XlsxCellStyle> styles;
    std::vector<QByteArray> refs;  // column letters by column, as met
    // Bounds of every accepted cell, for the head's dimension; -1 until the first cell.
    int firstRow = -1, lastRow = -1, firstCol = -1, lastCol = -1;

    // A style index from addStyle maps to its cellXfs entry from 3 on; an unknown index such as -1
    // falls back to the default xf 0.
    int xfOf(int style) const {
        return style >= 0 && style < styles.size() ? style + kFirstStyleXf : 0;
    }

    // Letters cached per column, the list grown as needed, so later cells of a column skip
    // columnLetters.
    const QByteArray& letters(int col) {
        if (static_cast<size_t>(col) >= refs.size())
            refs.resize(static_cast<size_t>(col) + 1);
        QByteArray& r = refs[static_cast<size_t>(col)];
        if (r.isEmpty())
            r = columnLetters(col + 1).toLatin1();
        return r;
    }

    // Writes collected rows and empties the buffer; a short write is only recorded here, and close
    // reports it.
    void spill() {
        const auto n = static_cast<qint64>(out.size());
        if (n > 0 && rows.write(out.data(), n) != n)
            rowsFailed = true;
        out.clear();
    }

    // A positive height gets customHeight; zero or negative writes ht 0 and hides the row. The
    // entry is erased so it goes out once; empty writes a self-closing row with no cells.
    void addRowStart(int r, bool empty) {
        out.add("<row r=\"");
        out.addInt(r + 1);
        out.add("\"");
        const auto h = heights.find(r);
        if (h != heights.end()) {
            out.add(" ht=\"");
            out.addDouble(std::max(0.0, h->second));
            out.add(h->second > 0 ? "\" customHeight=\"1\"" : "\" hidden=\"1\" customHeight=\"1\"");
            heights.erase(h);
        }
        out.add(empty ? "/>" : ">");
    }

    // Rows given only a height, up to (not with) the row `before`.
    void heightRowsBefore(int before) {
        // std::map keeps rows ascending, so height-only rows come out in order between the rows
        // with cells.
        while (!heights.empty() && heights.begin()->first < before)
            addRowStart(heights.begin()->first, true);
    }

    void flushRow() {
        // A row already flushed keeps current but has no cells, so a second flush writes nothing;
        // so does a sheet with no cell yet.
        if (current < 0 || cells.empty())
            return;
        addRowStart(current, false);
        if (ordered) {
            out.add(row, 0, row.size());
        } else {
            // Cells in column order; a cell written twice keeps its last value.
            std::vector<size_t> ends(cells.size());
            // Each cell ends where the next in write order begins.
            for (size_t i = 0; i < cells.size(); ++i)
                ends[i] = i + 1 < cells.size() ? cells[i + 1].begin : row.size();
            std::vector<size_t> order(cells.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            // Indices are sorted, not the XML. stable_sort keeps writes to one column in their
            // order, and the loop keeps only the last of each run: columns written 3, 1, 3 sort to
            // 1, 3, 3; the first 3 is skipped, giving column 1 and then the second write of column
            // 3.
            std::stable_sort(order.begin(), order.end(),
                             [this](size_t a, size_t b) { return cells[a].col < cells[b].col; });
            for (size_t k = 0; k < order.size(); ++k) {
                if (k + 1 < order.size() && cells[order[k + 1]].col == cells[order[k]].col)
                    continue;
                out.add(row, cells[order[k]].begin, ends[order[k]]);
            }
        }
        out.add("</row>");
        // Resets for the next row, keeping buffer capacity.
        cells.clear();
        row.clear();
        ordered = true;
        if (out.size() >= kSpillBytes)
            spill();
    }

    // Starts a cell "<c r=.. s=.." in the row buffer; false when it cannot be written (outside
    // the sheet, or in a row already gone to disk).
    bool start(int r, int col, int xf) {
        // r < current rejects rows already flushed; the current row still takes cells in any
        // column.
        if (r < 0 || r >= kMaxRows || col < 0 || col >= kMaxColumns || r < current)
            return false;
        // A new row flushes the previous one, writes the height-only rows between them, then
        // caches the new row number's digits.
        if (r != current) {
            flushRow();
            heightRowsBefore(r);
            current = r;
            rowDigitCount = static_cast<size_t>(
                std::to_chars(rowDigits, rowDigits + sizeof rowDigits, r + 1).ptr - rowDigits);
        }
        // Rows only ascend, so the first accepted row is the lowest.
        if (firstRow < 0)
            firstRow = r;
        lastRow = r;
        firstCol = firstCol < 0 ? col : std::min(firstCol, col);
        lastCol = std::max(lastCol, col);
        // A column at or before the last one marks the row for sorting at flush.
        if (!cells.empty() && cells.back().col >= col)
            ordered = false;
        cells.push_back({col, row.size()});
        const QByteArray& ref = letters(col);
        // Room for the opening, the reference, the quote and an s attribute with its number; the
        // caller adds the rest of the cell after commit.
        char* p = row.room(static_cast<size_t>(ref.size()) + rowDigitCount + 32);
        p = put(p, "<c r=\"");
        p = put(p, {ref.constData(), static_cast<size_t>(ref.size())});
        p = put(p, {rowDigits, rowDigitCount});
        *p++ = '"';
        // Xf 0 is the default and needs no s attribute.
        if (xf > 0) {
            p = std::to_chars(put(p, " s=\""), p + 20, xf).ptr;
            *p++ = '"';
        }
        row.commit(p);
        return true;
    }

    // Writes a value cell; xf may be a date format chosen by the caller.
    void number(int r, int col, double value, int xf) {
        if (!start(r, col, xf))
            return;
        row.add("><v>");
        row.addDouble(value);
        row.add("</v></c>");
    }

    Buffer sheetXml(bool head) const;
    QByteArray stylesXml() const;
};

XlsxWriter::XlsxWriter() = default;

// Not closed: nothing is written, the rows' temporary file goes.
XlsxWriter::~XlsxWriter() = default;

// Replaces the characters a sheet name cannot hold with _, cuts to 31 UTF-16 units, and uses
// Sheet1 when nothing is left: Q1/Q2 becomes Q1_Q2.
QString XlsxWriter::sheetNameOf(const QString& name) {
    QString s = name;
    for (QChar& c : s)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = u'_';
    s = s.left(31);
    return s.isEmpty() ? QStringLiteral("Sheet1") : s;
}

// Counts each UTF-16 unit from U+2E80 up as 2 and any other as 1: two ASCII letters and one such
// character give 4.
double XlsxWriter::textWidth(const QString& text) {
    double w = 0;
    for (const QChar c : text)
        w += c.unicode() >= 0x2E80 ? 2 : 1;
    return w;
}

// Any sheet still open is dropped unwritten first. The path must be non-empty and not a folder,
// inside a folder that exists and is writable; the file itself is made only at close.
bool XlsxWriter::open(const QString& path, const QString& sheetName) {
    m_error.clear();
    m_sheet.reset();
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (path.isEmpty() || target.isDir() || !folder.isDir() || !folder.isWritable()) {
        m_error = QStringLiteral("无法创建文件 ") + path;
        return false;
    }
    auto sheet = std::make_unique<Sheet>();
    // Rows go to a temporary file as they are written, not into memory.
    if (!sheet->rows.open()) {
        m_error = QStringLiteral("无法创建临时文件 ") + sheet->rows.fileTemplate();
        return false;
    }
    sheet->path = path;
    sheet->name = sheetNameOf(sheetName);
    // m_sheet is set only after every check passes, so after a failed open every write is ignored.
    m_sheet = std::move(sheet);
    return true;
}

// Equal styles share one index, so calling this for each cell does not grow the list; -1 when no
// sheet is open.
int XlsxWriter::addStyle(const XlsxCellStyle& style) {
    if (!m_sheet)
        return -1;
    const int known = static_cast<int>(m_sheet->styles.indexOf(style));
    if (known >= 0)
        return known;
    m_sheet->styles << style;
    return static_cast<int>(m_sheet->styles.size()) - 1;
}

void XlsxWriter::writeText(int row, int col, const QString& text, int style) {
    if (!m_sheet)
        return;
    // Empty text makes no text cell: with a style it leaves a styled blank, without one nothing.
    if (text.isEmpty()) {
        if (style >= 0)
            writeBlank(row, col, style);
        return;
    }
    Sheet& s = *m_sheet;
    if (!s.start(row, col, s.xfOf(style)))
        return;
    QStringView t(text);
    // Cut to Excel's limit; when the unit at the cut is a low surrogate, one unit fewer is kept so
    // a pair is not split.
    if (t.size() > kMaxTextLength)
        t = t.first(QChar::isLowSurrogate(t[kMaxTextLength].unicode()) ? kMaxTextLength - 1
                                                                       : kMaxTextLength);
    // Leading or trailing space, tab or line feed needs xml:space="preserve" to be kept on
    // reading. The text goes inline in the cell, with no shared strings part.
    const auto spaced = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; };
    s.row.add(spaced(t.front()) || spaced(t.back())
                  ? std::string_view(" t=\"inlineStr\"><is><t xml:space=\"preserve\">")
                  : std::string_view(" t=\"inlineStr\"><is><t>"));
    addEscaped(s.row, t);
    s.row.add("</t></is></c>");
}

void XlsxWriter::writeNumber(int row, int col, double value, int style) {
    if (!m_sheet)
        return;
    // A sheet has no cell value for not-a-number or infinity: the cell keeps its look only.
    if (!std::isfinite(value)) {
        // With style < 0 writeBlank writes nothing, so the cell is left out.
        writeBlank(row, col, style);
        return;
    }
    m_sheet->number(row, col, value, m_sheet->xfOf(style));
}

void XlsxWriter::writeBool(int row, int col, bool value, int style) {
    if (!m_sheet || !m_sheet->start(row, col, m_sheet->xfOf(style)))
        return;
    m_sheet->row.add(value ? std::string_view(" t=\"b\"><v>1</v></c>")
                           : std::string_view(" t=\"b\"><v>0</v></c>"));
}

void XlsxWriter::writeBlank(int row, int col, int style) {
    // A blank is written only with a style; style < 0 writes nothing.
    if (m_sheet && style >= 0 && m_sheet->start(row, col, m_sheet->xfOf(style)))
        m_sheet->row.add("/>");
}

void XlsxWriter::writeDate(int row, int col, const QDate& d, int style) {
    // An invalid date writes nothing.
    if (!m_sheet || !d.isValid())
        return;
    // A day before Excel's day 1 has no serial Excel shows, so it goes as text with the same
    // style.
    if (d < kFirstSerialDay) {
        writeText(row, col, d.toString(QStringLiteral("yyyy-MM-dd")), style);
        return;
    }
    const int xf = m_sheet->xfOf(style);
    // A given style keeps its own number format; with none the built-in date xf 1 shows the serial
    // as yyyy-mm-dd.
    m_sheet->number(row, col, serialOf(d), xf > 0 ? xf : kDateXf);
}

void XlsxWriter::writeDateTime(int row, int col, const QDateTime& t, int style) {
    if (!m_sheet || !t.isValid())
        return;
    if (t.date() < kFirstSerialDay) {
        writeText(row, col, t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), style);
        return;
    }
    const QTime tm = t.time();
    // Milliseconds are dropped. 18:00:00 gives 64800 seconds, 0.75 of a day, added to the date's
    // serial.
    const double seconds = tm.hour() * 3600 + tm.minute() * 60 + tm.second();
    const int xf = m_sheet->xfOf(style);
    // With no style, xf 2 shows date and time.
    m_sheet->number(row, col, serialOf(t.date()) + seconds / 86400, xf > 0 ? xf : kDateTimeXf);
}

void XlsxWriter::writeMerged(int row, int firstCol, int lastCol, const QString& text, int style) {
    if (!m_sheet)
        return;
    // A one-column or reversed range is a plain text cell with no merge.
    if (lastCol <= firstCol) {
        writeText(row, firstCol, text, style);
        return;
    }
    Sheet& s = *m_sheet;
    // The same bounds start checks, so a merge is recorded only for a row and columns it would
    // accept.
    if (row < 0 || row >= kMaxRows || row < s.current || firstCol < 0 || lastCol >= kMaxColumns)
        return;
    // Text goes in the first cell and styled blanks across the rest, so the style covers every
    // cell of the range.
    writeText(row, firstCol, text, style);
    for (int c = firstCol + 1; c <= lastCol; ++c)
        writeBlank(row, c, style);
    const QByteArray r = QByteArray::number(row + 1);
    // First column's letters and row number, a colon, then the last column's letters and the same
    // row.
    s.merged.push_back(s.letters(firstCol) + r + ':' + s.letters(lastCol) + r);
}

void XlsxWriter::setRowHeight(int row, double points) {
    // The current row still takes a height, its row element being written only when it is flushed.
    if (m_sheet && row >= 0 && row < kMaxRows && row >= m_sheet->current)
        m_sheet->heights[row] = points;
}

void XlsxWriter::setColumnWidth(int col, double width) {
    // Capped at 255 here; storedWidth converts it only at close.
    if (m_sheet && col >= 0 && col < kMaxColumns)
        m_sheet->widths[col] = std::min(width, 255.0);
}

// The worksheet's XML before the rows (head) or after them.
Buffer XlsxWriter::Sheet::sheetXml(bool head) const {
    Buffer b;
    // The tail closes sheetData, then adds merged ranges and page margins.
    if (!head) {
        b.add("</sheetData>");
        if (!merged.empty()) {
            b.add("<mergeCells count=\"");
            b.addInt(static_cast<long long>(merged.size()));
            b.add("\">");
            for (const QByteArray& m : merged) {
                b.add("<mergeCell ref=\"");
                b.addByteArray(m);
                b.add("\"/>");
            }
            b.add("</mergeCells>");
        }
        b.add(
            "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
            "header=\"0.3\" footer=\"0.3\"/></worksheet>");
        return b;
    }
    b.add(kXmlHead);
    b.add("<worksheet xmlns=\"");
    b.add(kMainNs);
    b.add("\" xmlns:r=\"");
    b.add(kRelNs);
    b.add("\"><dimension ref=\"");
    // No cell gives A1; a single cell gives one reference, more give first:last.
    if (firstRow < 0) {
        b.add("A1");
    } else {
        b.addByteArray(columnLetters(firstCol + 1).toLatin1());
        b.addInt(firstRow + 1);
        if (lastRow != firstRow || lastCol != firstCol) {
            b.add(":");
            b.addByteArray(columnLetters(lastCol + 1).toLatin1());
            b.addInt(lastRow + 1);
        }
    }
    b.add(
        "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
        "<sheetFormatPr defaultRowHeight=\"15\"/>");
    // One col element per set column, in column order.
    if (!widths.empty()) {
        b.add("<cols>");
        for (const auto& [col, width] : widths) {
            b.add("<col min=\"");
            b.addInt(col + 1);
            b.add("\" max=\"");
            b.addInt(col + 1);
            b.add("\" width=\"");
            b.addDouble(storedWidth(width));
            b.add("\" customWidth=\"1\"/>");
        }
        b.add("</cols>");
    }
    b.add("<sheetData>");
    return b;
}

// Builds styles.xml with cellXfs in the order xfOf counts: default, date, date-time, then one per
// style.
QByteArray XlsxWriter::Sheet::stylesXml() const {
    // Formats, fonts and fills are shared by the styles that use the same ones.
    QStringList codes;
    // Empty or General is built-in 0; other codes take 164 on in first-use order. The two date
    // codes take 164 and 165, the xfs list below calling formatId for them first.
    const auto formatId = [&codes](const QString& code) {
        if (code.isEmpty() || code == u"General")
            return 0;
        qsizetype i = codes.indexOf(code);
        if (i < 0) {
            codes << code;
            i = codes.size() - 1;
        }
        return kFirstCustomFormat + static_cast<int>(i);
    };
    struct Font {
        bool bold;
        int size;
        QRgb colour;  // 0: the default (a set colour carries an opaque alpha)
        bool operator==(const Font&) const = default;
    };
    // Font 0 is the default; a plain style with no size or colour finds it and shares it.
    QList<Font> fonts{{false, 0, 0}};
    QList<QRgb> fills;
    struct Xf {
        int format, font, fill, border;
        bool centred, bottom;
    };
    std::vector<Xf> xfs{{0, 0, 0, 0, false, false},
                        {formatId(kDateCode), 0, 0, 0, false, false},
                        {formatId(kDateTimeCode), 0, 0, 0, false, false}};
    for (const XlsxCellStyle& st : styles) {
        // A negative size is held as 0 and written as 11. A valid colour's rgb() carries alpha
        // 0xFF, so it never equals the 0 that marks the default.
        const Font f{st.bold, std::max(0, st.fontSize),
                     st.fontColor.isValid() ? st.fontColor.rgb() : 0};
        qsizetype font = fonts.indexOf(f);
        if (font < 0) {
            fonts << f;
            font = fonts.size() - 1;
        }
        int fill = 0;
        if (st.fill.isValid()) {
            qsizetype i = fills.indexOf(st.fill.rgb());
            if (i < 0) {
                fills << st.fill.rgb();
                i = fills.size() - 1;
            }
            fill = 2 + static_cast<int>(i);  // after the two every file has
        }
        xfs.push_back({formatId(st.numberFormat), static_cast<int>(font), fill, st.border ? 1 : 0,
                       st.centred, st.bottom});
    }
    Buffer b;
    b.add(kXmlHead);
    b.add("<styleSheet xmlns=\"");
    b.add(kMainNs);
    b.add("\">");
    b.add("<numFmts count=\"");
    // The two date codes are always here, so the count is at least 2.
    b.addInt(codes.size());
    b.add("\">");
    for (qsizetype i = 0; i < codes.size(); ++i) {
        b.add("<numFmt numFmtId=\"");
        b.addInt(kFirstCustomFormat + i);
        b.add("\" formatCode=\"");
        addEscaped(b, codes[i]);
        b.add("\"/>");
    }
    b.add("</numFmts><fonts count=\"");
    b.addInt(fonts.size());
    b.add("\">");
    for (const Font& f : fonts) {
        b.add(f.bold ? "<font><b/><sz val=\"" : "<font><sz val=\"");
        // Size 0 means the default 11.
        b.addInt(f.size > 0 ? f.size : 11);
        b.add("\"/>");
        if (f.colour) {
            b.add("<color rgb=\"");
            b.addByteArray(argb(QColor(f.colour)));
            b.add("\"/>");
        }
        b.add("<name val=\"Calibri\"/><family val=\"2\"/></font>");
    }
    b.add("</fonts><fills count=\"");
    // The two fills every file has, plus one per distinct colour.
    b.addInt(fills.size() + 2);
    b.add(
        "\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill>");
    for (const QRgb fill : fills) {
        b.add("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"");
        b.addByteArray(argb(QColor(fill)));
        b.add("\"/><bgColor indexed=\"64\"/></patternFill></fill>");
    }
    // Border 1 is thin on all four sides, used by styles with border set; others take border 0.
    b.add(
        "</fills><borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/></border>"
        "<border><left style=\"thin\"><color auto=\"1\"/></left><right style=\"thin\"><color "
        "auto=\"1\"/></right><top style=\"thin\"><color auto=\"1\"/></top><bottom "
        "style=\"thin\"><color auto=\"1\"/></bottom><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"");
    b.addInt(static_cast<long long>(xfs.size()));
    b.add("\">");
    for (const Xf& x : xfs) {
        b.add("<xf numFmtId=\"");
        b.addInt(x.format);
        b.add("\" fontId=\"");
        b.addInt(x.font);
        b.add("\" fillId=\"");
        b.addInt(x.fill);
        b.add("\" borderId=\"");
        b.addInt(x.border);
        b.add("\" xfId=\"0\"");
        // The apply flags are set only for parts that differ from the defaults.
        if (x.format)
            b.add(" applyNumberFormat=\"1\"");
        if (x.font)
            b.add(" applyFont=\"1\"");
        if (x.fill)
            b.add(" applyFill=\"1\"");
        if (x.border)
            b.add(" applyBorder=\"1\"");
        if (x.centred || x.bottom) {
            b.add(" applyAlignment=\"1\"><alignment");
            if (x.centred)
                b.add(" horizontal=\"center\"");
            if (x.bottom)
                b.add(" vertical=\"bottom\"");
            b.add("/></xf>");
        } else {
            b.add("/>");
        }
    }
    b.add(
        "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
        "builtinId=\"0\"/></cellStyles><dxfs count=\"0\"/><tableStyles count=\"0\" "
        "defaultTableStyle=\"TableStyleMedium9\" defaultPivotStyle=\"PivotStyleLight16\"/>"
        "</styleSheet>");
    return b.bytes();
}

namespace {
// The package's document properties, as spreadsheet programs write them: when it was made
// (core.xml) and by which program, with the sheet's name (app.xml).
QByteArray coreProperties() {
    // Creation and modification both get the current UTC time.
    const QByteArray now =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1();
    return QByteArray(kXmlHead) +
           "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
           "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
           "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" +
           now + "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now +
           "</dcterms:modified></cp:coreProperties>";
}

// sheetName comes already escaped; the application name is escaped here.
QByteArray appProperties(const QByteArray& sheetName) {
    return QByteArray(kXmlHead) +
           "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
           "extended-properties\" xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/"
           "2006/docPropsVTypes\"><Application>" +
           escaped(QCoreApplication::applicationName()) +
           "</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>"
           "<HeadingPairs><vt:vector size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>"
           "Worksheets</vt:lpstr></vt:variant><vt:variant><vt:i4>1</vt:i4></vt:variant>"
           "</vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"1\" baseType=\"lpstr\">"
           "<vt:lpstr>" +
           sheetName +
           "</vt:lpstr></vt:vector></TitlesOfParts><LinksUpToDate>false</LinksUpToDate>"
           "<SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged>"
           "</Properties>";
}
}  // namespace

// m_sheet is moved out first, so the writer is closed whatever follows and a second close returns
// false.
bool XlsxWriter::close() {
    if (!m_sheet)
        return false;
    const std::unique_ptr<Sheet> sheet = std::move(m_sheet);
    Sheet& s = *sheet;
    // Writes the last row, every height-only row left and the rest of the buffer, so the temporary
    // file holds all rows before its size is taken.
    s.flushRow();
    s.heightRowsBefore(kMaxRows);
    s.spill();
    // A short spill or failed flush stops here, before any archive is opened.
    if (s.rowsFailed || !s.rows.flush()) {
        m_error = QStringLiteral("无法写入临时文件 ") + s.rows.fileName();
        return false;
    }
    // The head, made now that the sheet's bounds and widths are known, and the tail go around
    // the rows.
    SheetPart part;
    part.head = s.sheetXml(true).bytes();
    part.rows = &s.rows;
    part.rowBytes = s.rows.size();
    part.tail = s.sheetXml(false).bytes();
    zip_error_init(&part.error);

    // Escaped once, for both workbook.xml and app.xml.
    const QByteArray name = escaped(s.name);
    const QByteArray rels =
        QByteArray(kXmlHead) +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        kRelNs +
        "/officeDocument\" Target=\"xl/workbook.xml\"/><Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
        "core-properties\" Target=\"docProps/core.xml\"/><Relationship Id=\"rId3\" Type=\"" +
        kRelNs + "/extended-properties\" Target=\"docProps/app.xml\"/></Relationships>";
    const QByteArray bookRels =
        QByteArray(kXmlHead) +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        kRelNs +
        "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
        kRelNs + "/styles\" Target=\"styles.xml\"/></Relationships>";
    const QByteArray book = QByteArray(kXmlHead) + "<workbook xmlns=\"" + kMainNs +
                            "\" xmlns:r=\"" + kRelNs +
                            "\"><bookViews><workbookView xWindow=\"240\" yWindow=\"15\" "
                            "windowWidth=\"16095\" windowHeight=\"9660\"/></bookViews><sheets>"
                            "<sheet name=\"" +
                            name + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray types =
        QByteArray(kXmlHead) +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/docProps/core.xml\" "
        "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
        "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.extended-properties+xml\"/></Types>";
    const QByteArray styles = s.stylesXml();
    const QByteArray core = coreProperties();
    const QByteArray app = appProperties(name);

    // zip_discard drops the archive without writing it; with no archive only the error is set.
    const auto failed = [this, &s](zip_t* z, const QString& why) {
        m_error = QStringLiteral("无法写入文件 ") + s.path + QStringLiteral(": ") + why;
        if (z)
            zip_discard(z);
        return false;
    };
    int code = 0;
    // ZIP_TRUNCATE starts from an empty archive even when the file exists.
    zip_t* z = zip_open(QFile::encodeName(s.path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        const QString why = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        return failed(nullptr, why);
    }
    // Every part at the fastest level, which costs a fifth more size and saves most of the time.
    const auto add = [z](const char* partName, zip_source_t* src) {
        // A null source fails; when zip_file_add fails the source is still ours and is freed here.
        if (!src)
            return false;
        const zip_int64_t index = zip_file_add(z, partName, src, 0);
        if (index < 0) {
            zip_source_free(src);
            return false;
        }
        return zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1) ==
               0;
    };
    const struct {
        const char* name;
        const QByteArray* bytes;
    } small[] = {{"[Content_Types].xml", &types}, {"_rels/.rels", &rels},
                 {"docProps/app.xml", &app},      {"docProps/core.xml", &core},
                 {"xl/workbook.xml", &book},      {"xl/_rels/workbook.xml.rels", &bookRels},
                 {"xl/styles.xml", &styles}};
    // The buffers are not copied and not freed by libzip (freep 0); the QByteArrays outlive
    // zip_close, which reads them.
    for (const auto& p : small)
        if (!add(p.name, zip_source_buffer(z, p.bytes->constData(),
                                           static_cast<zip_uint64_t>(p.bytes->size()), 0)))
            return failed(z, QString::fromLocal8Bit(zip_strerror(z)));
    // The sheet streams from part during zip_close, and part lives on this frame until then.
    if (!add("xl/worksheets/sheet1.xml", zip_source_function(z, &SheetPart::callback, &part)))
        return failed(z, QString::fromLocal8Bit(zip_strerror(z)));
    // zip_close is where every source is read, compressed and written, so a read error from
    // SheetPart shows here.
    if (zip_close(z) != 0)
        return failed(z, QString::fromLocal8Bit(zip_strerror(z)));
    return true;
}

}  // namespace office
