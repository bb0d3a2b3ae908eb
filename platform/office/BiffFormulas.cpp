#include "platform/office/BiffFormulas.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <memory>

namespace office {

namespace {
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr int kMaxChain = 1 << 20;  // sectors of one chain: bounds a looping chain
constexpr double k1904Days = 1462;  // day 0 of the 1904 date system in the 1900 one

quint16 u16(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 2 > b.size())
        return 0;
    return static_cast<quint16>(static_cast<unsigned char>(b[at]) |
                                static_cast<unsigned char>(b[at + 1]) << 8);
}

quint32 u32(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 4 > b.size())
        return 0;
    return static_cast<quint32>(u16(b, at)) | static_cast<quint32>(u16(b, at + 2)) << 16;
}

// The streams of a compound file (the container of .xls files).
class Compound {
public:
    explicit Compound(const QByteArray& file) : m_file(file) {
        if (!file.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) ||
            file.size() < 512)
            return;
        const int shift = u16(file, 0x1E);
        const int miniShift = u16(file, 0x20);
        if (shift < 7 || shift > 16 || miniShift < 2 || miniShift >= shift)
            return;
        m_sector = 1 << shift;
        m_mini = 1 << miniShift;
        m_cutoff = u32(file, 0x38);
        // The sector allocation table, from the 109 places of the header and the chain after.
        QList<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            fatSectors << u32(file, 0x4C + 4 * i);
        quint32 difat = u32(file, 0x44);
        // No table lists more sectors than the file holds: a looping chain ends there.
        for (int n = 0; n < kMaxChain && difat < kEndOfChain - 8 &&
                        fatSectors.size() <= file.size() / m_sector;
             ++n) {
            const qsizetype at = offsetOf(difat);
            if (at < 0)
                break;
            const int perSector = m_sector / 4 - 1;
            for (int i = 0; i < perSector; ++i)
                fatSectors << u32(file, at + 4 * i);
            difat = u32(file, at + 4 * perSector);
        }
        const quint32 fatCount = u32(file, 0x2C);
        for (quint32 i = 0; i < fatCount && i < static_cast<quint32>(fatSectors.size()); ++i) {
            const qsizetype at = offsetOf(fatSectors[i]);
            if (at < 0)
                break;
            for (int k = 0; k < m_sector / 4; ++k)
                m_fat << u32(file, at + 4 * k);
        }
        m_directory = chain(u32(file, 0x30), -1);
        m_miniFat = chain(u32(file, 0x3C), -1);
        if (m_directory.size() >= 128)
            m_miniStream = chain(u32(m_directory, 0x74), u32(m_directory, 0x78));
    }

    // A stream of the root storage by name; empty when there is none.
    QByteArray stream(const QString& name) const {
        const qsizetype at = entry(name);
        if (at < 0)
            return {};
        const quint32 start = u32(m_directory, at + 0x74);
        const quint32 size = u32(m_directory, at + 0x78);
        return size < m_cutoff ? miniChain(start, size) : chain(start, size);
    }
    bool holds(const QString& name) const { return entry(name) >= 0; }

private:
    // Where the directory holds a stream of this name; -1 when it does not.
    qsizetype entry(const QString& name) const {
        for (qsizetype at = 0; at + 128 <= m_directory.size(); at += 128) {
            const int bytes = std::min<int>(u16(m_directory, at + 0x40), 64);
            if (m_directory[at + 0x42] != 2 || bytes < 2)
                continue;
            QString text;
            for (int i = 0; i + 1 < bytes - 1; i += 2)
                text += QChar(u16(m_directory, at + i));
            if (text.compare(name, Qt::CaseInsensitive) == 0)
                return at;
        }
        return -1;
    }
    qsizetype offsetOf(quint32 sector) const {
        const qint64 at = (static_cast<qint64>(sector) + 1) * m_sector;
        return sector >= kEndOfChain - 8 || at + m_sector > m_file.size() ? -1 : at;
    }
    QByteArray chain(quint32 sector, qint64 size) const {
        size = std::min<qint64>(size, m_file.size());
        QByteArray out;
        for (int n = 0; n < kMaxChain && sector < kEndOfChain - 8; ++n) {
            const qsizetype at = offsetOf(sector);
            // No stream is larger than its file: a looping chain ends there.
            if (at < 0 || (size >= 0 && out.size() >= size) || out.size() > m_file.size())
                break;
            out += m_file.mid(at, m_sector);
            sector = sector < static_cast<quint32>(m_fat.size()) ? m_fat[sector] : kEndOfChain;
        }
        return size >= 0 ? out.left(size) : out;
    }
    QByteArray miniChain(quint32 sector, qint64 size) const {
        size = std::min<qint64>(size, m_miniStream.size());
        QByteArray out;
        for (int n = 0; n < kMaxChain && sector < kEndOfChain - 8 && out.size() < size; ++n) {
            const qint64 at = static_cast<qint64>(sector) * m_mini;
            if (at + m_mini > m_miniStream.size())
                break;
            out += m_miniStream.mid(at, m_mini);
            sector = u32(m_miniFat, 4 * static_cast<qsizetype>(sector));
        }
        return out.left(size);
    }

    const QByteArray& m_file;
    int m_sector = 512;
    int m_mini = 64;
    quint32 m_cutoff = 4096;
    QList<quint32> m_fat;
    QByteArray m_directory;
    QByteArray m_miniFat;
    QByteArray m_miniStream;
};

// A BIFF8 text: its characters either one byte each (Latin-1) or two (UTF-16).
QString biffText(const QByteArray& b, qsizetype at, int count, bool wide) {
    QString out;
    for (int i = 0; i < count; ++i) {
        const qsizetype p = at + (wide ? 2 * i : i);
        if (p + (wide ? 2 : 1) > b.size())
            break;
        out += wide ? QChar(u16(b, p)) : QChar(static_cast<unsigned char>(b[p]));
    }
    return out;
}

// The shared strings: the SST record and the CONTINUE records after it, read as one run of
// bytes in which a text's characters, when cut by a record's end, go on after a new flags byte.
class SharedStrings {
public:
    SharedStrings(const QByteArray& book, qsizetype at) {
        while (at + 4 <= book.size()) {
            const quint16 id = u16(book, at);
            const quint16 length = u16(book, at + 2);
            if (at + 4 + length > book.size() || (!m_parts.isEmpty() && id != 0x003C))
                break;
            m_parts << book.mid(at + 4, length);
            at += 4 + length;
        }
        if (m_parts.isEmpty())
            return;
        m_at = 8;
        // The count the table states is not trusted (writers overstate it): its records are
        // read to their end, each string whole.
        const quint32 count = u32(m_parts.first(), 4);
        for (quint32 i = 0; i < count && !atEnd() && !m_cut; ++i) {
            QString s = next();
            if (!m_cut)
                m_strings << s;
            // Only padding may be left in the last record once its strings are read.
            if (m_part + 1 == m_parts.size() && m_at + 3 > m_parts[m_part].size())
                break;
        }
    }
    // The string at this index; false when the table holds no such whole string.
    bool value(quint32 index, QString* text) const {
        if (index >= static_cast<quint32>(m_strings.size()))
            return false;
        *text = m_strings[index];
        return true;
    }
    // A string's characters go on past the table's last record.
    bool cut() const { return m_cut; }

private:
    bool atEnd() const { return m_part >= m_parts.size(); }
    unsigned char byte() {
        while (!atEnd() && m_at >= m_parts[m_part].size()) {
            ++m_part;
            m_at = 0;
        }
        if (atEnd()) {
            m_cut = true;
            return 0;
        }
        return static_cast<unsigned char>(m_parts[m_part][m_at++]);
    }
    quint32 number(int bytes) {
        quint32 v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<quint32>(byte()) << (8 * i);
        return v;
    }
    void skip(quint32 bytes) {
        for (quint32 i = 0; i < bytes && !atEnd(); ++i)
            byte();
    }
    QString next() {
        const quint32 count = number(2);
        const unsigned char flags = byte();
        bool wide = flags & 0x01;
        const quint32 runs = flags & 0x08 ? number(2) : 0;
        const quint32 extra = flags & 0x04 ? number(4) : 0;
        QString text;
        for (quint32 i = 0; i < count && !atEnd(); ++i) {
            if (m_at >= m_parts[m_part].size()) {
                ++m_part;
                m_at = 0;
                if (atEnd()) {
                    m_cut = true;
                    break;
                }
                wide = byte() & 0x01;  // the characters go on in the next record
            }
            text += QChar(static_cast<char16_t>(number(wide ? 2 : 1)));
        }
        skip(4 * runs);
        skip(extra);
        return text;
    }

    QList<QByteArray> m_parts;
    qsizetype m_part = 0;
    qsizetype m_at = 0;
    QStringList m_strings;
    bool m_cut = false;  // a string's characters went on past the table's last record
};

QString errorText(int code) {
    switch (code) {
        case 0x00:
            return QStringLiteral("#NULL!");
        case 0x07:
            return QStringLiteral("#DIV/0!");
        case 0x0F:
            return QStringLiteral("#VALUE!");
        case 0x17:
            return QStringLiteral("#REF!");
        case 0x1D:
            return QStringLiteral("#NAME?");
        case 0x24:
            return QStringLiteral("#NUM!");
        default:
            return QStringLiteral("#N/A");
    }
}

double rkNumber(quint32 rk) {
    double v = 0;
    if (rk & 0x02) {
        v = static_cast<qint32>(rk) >> 2;
    } else {
        const quint64 bits = static_cast<quint64>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return rk & 0x01 ? v / 100 : v;
}

// The version a BOF record names: BIFF5 and 8 keep it in the record, the older ones in its id.
int bofVersion(const QByteArray& book) {
    const quint16 id = u16(book, 0);
    if (id == 0x0809 && u16(book, 2) >= 2)
        return u16(book, 4);
    if (id == 0x0009 || id == 0x0209 || id == 0x0409)
        return 0x0200 + (id >> 8);
    return 0;
}
}  // namespace

BiffBook readBiff(const QByteArray& file) {
    BiffBook out;
    const Compound compound(file);
    // Excel 97 and later name the stream "Workbook", older ones "Book"; some writers name a
    // BIFF8 stream "Book" too: its first record says what it is.
    QByteArray book = compound.stream(QStringLiteral("Workbook"));
    if (book.isEmpty())
        book = compound.stream(QStringLiteral("Book"));
    else
        out.bookBeside = compound.holds(QStringLiteral("Book"));
    out.version = bofVersion(book);
    if (out.version != kBiff8)
        return out;
    // The workbook globals: sheets, formats, cell styles, the date system, shared strings.
    struct SheetEntry {
        QString name;
        quint32 start;
        bool hidden;
        bool worksheet;  // not a chart, macro sheet or module
    };
    QList<SheetEntry> sheets;
    QHash<int, QString> codes;
    QList<int> xfFormats;
    bool date1904 = false;
    SharedStrings* shared = nullptr;
    std::unique_ptr<SharedStrings> sharedHolder;
    qsizetype at = 0;
    while (at + 4 <= book.size()) {
        const quint16 id = u16(book, at);
        const quint16 length = u16(book, at + 2);
        const qsizetype data = at + 4;
        if (data + length > book.size())
            break;                                                 // a record cut short
        if (id == 0x0085 && length >= 8 && sheets.size() < 256) {  // BOUNDSHEET
            const int count = static_cast<unsigned char>(book[data + 6]);
            const bool wide = book[data + 7] & 1;
            sheets.append({biffText(book, data + 8, count, wide), u32(book, data),
                           (book[data + 4] & 0x03) != 0, book[data + 5] == 0});
        } else if (id == 0x002F) {  // FILEPASS
            out.encrypted = true;
            return out;
        } else if (id == 0x0022 && length >= 2) {  // DATEMODE
            date1904 = u16(book, data) == 1;
        } else if (id == 0x041E && length >= 5) {  // FORMAT
            codes.insert(u16(book, data),
                         biffText(book, data + 5, u16(book, data + 2), book[data + 4] & 1));
        } else if (id == 0x00E0 && length >= 4 && xfFormats.size() < 65536) {  // XF
            xfFormats << u16(book, data + 2);
        } else if (id == 0x00FC && !shared) {  // SST
            sharedHolder = std::make_unique<SharedStrings>(book, at);
            shared = sharedHolder.get();
            out.sharedStringsCut = shared->cut();
        }
        if (id == 0x000A)  // the end of the workbook globals
            break;
        at = data + length;
    }
    QList<NumberFormatKind> kinds;
    QList<int> zeros;
    for (const int f : std::as_const(xfFormats)) {
        kinds << numberFormatKind(f, codes.value(f));
        zeros << zeroPaddedWidth(codes.value(f));
    }
    const auto number = [&](double v, int xf) {
        const NumberFormatKind kind = kinds.value(xf);
        const bool shift =
            date1904 && kind != NumberFormatKind::Number && kind != NumberFormatKind::Elapsed;
        return formattedNumber(shift ? v + k1904Days : v, kind, zeros.value(xf));
    };
    for (const SheetEntry& entry : std::as_const(sheets)) {
        XlsxSheet sheet;
        sheet.name = entry.name;
        sheet.hidden = entry.hidden;
        QSet<QPair<int, int>> formulas;
        QPair<int, int> pendingText(-1, -1);  // a formula whose text follows in a STRING record
        const auto put = [&sheet](int r, int c, const XlsxCell& cell) {
            if (cell.kind == XlsxCell::Empty ||
                (cell.kind == XlsxCell::Text && cell.text.isEmpty()))
                return;
            sheet.cells.insert({r, c}, cell);
            sheet.rowCount = std::max(sheet.rowCount, r + 1);
            sheet.columnCount = std::max(sheet.columnCount, c + 1);
        };
        at = entry.start;
        // A worksheet's records start with its own BOF. A chart, macro or dialog sheet holds no
        // table: it is passed over as a hidden sheet is.
        if (!entry.worksheet || bofVersion(book.mid(at, 8)) != kBiff8 ||
            u16(book, at + 6) != 0x0010) {
            sheet.hidden = true;
            out.sheets << sheet;
            out.formulas << formulas;
            continue;
        }
        at += 4 + u16(book, at + 2);
        while (at + 4 <= book.size()) {
            const quint16 id = u16(book, at);
            const quint16 length = u16(book, at + 2);
            const qsizetype data = at + 4;
            at = data + length;
            if (id == 0x000A || at > book.size())
                break;
            if (id == 0x0809) {
                // A substream inside the sheet (an embedded chart) keeps its own cells, the
                // series' cached values: skipped through its own EOF.
                for (int depth = 1; depth > 0 && at + 4 <= book.size();) {
                    const quint16 inner = u16(book, at);
                    at += 4 + u16(book, at + 2);
                    depth += inner == 0x0809 ? 1 : inner == 0x000A ? -1 : 0;
                }
                continue;
            }
            if (id == 0x0081 && length >= 2 && (book[data] & 0x10))  // WSBOOL of a dialog sheet
                sheet.hidden = true;
            const int row = u16(book, data);
            const int col = u16(book, data + 2);
            const int xf = u16(book, data + 4);
            if (id == 0x0006 && length >= 20) {  // FORMULA: row, column, format, result
                const QPair<int, int> cell(row, col);
                formulas.insert(cell);
                pendingText = {-1, -1};
                XlsxCell value;
                // The formula's tokens; the last one a concatenation means a text result, an
                // arithmetic or comparing operator one that is never an empty text.
                const int tokens = u16(book, data + 20);
                const int last = tokens > 0 && 22 + tokens <= length
                                     ? static_cast<unsigned char>(book[data + 21 + tokens])
                                     : -1;
                const bool textResult = last == 0x08;
                const bool neverEmpty = (last >= 0x03 && last <= 0x07) ||
                                        (last >= 0x09 && last <= 0x0E) ||
                                        (last >= 0x12 && last <= 0x14);
                // Writers that leave the computing to the reader keep 0 or an empty result and
                // mark the cell to be calculated on loading.
                const bool calcOnLoad = u16(book, data + 14) & 0x0002;
                const bool kept = u16(book, data + 12) == 0xFFFF;
                const bool blank = kept && book[data + 6] == 3;
                double v = 0;
                if (!kept)
                    std::memcpy(&v, book.constData() + data + 6, sizeof v);
                // A kept empty text is a formula's "" (as Excel saves it) unless it cannot be.
                if ((!kept && v == 0 && (textResult || calcOnLoad)) ||
                    (blank && (calcOnLoad || neverEmpty))) {
                    value.kind = XlsxCell::Formula;
                    put(row, col, value);
                    continue;
                }
                if (!kept) {
                    value = number(std::isfinite(v) ? v : 0, xf);
                } else if (book[data + 6] == 0) {
                    pendingText = cell;
                    continue;
                } else if (book[data + 6] == 1) {
                    value.kind = XlsxCell::Boolean;
                    value.number = book[data + 8] ? 1 : 0;
                } else if (book[data + 6] == 2) {
                    value.kind = XlsxCell::Text;  // an error, as the .xlsx keeps it
                    value.text = errorText(static_cast<unsigned char>(book[data + 8]));
                } else {
                    continue;  // an empty result
                }
                put(row, col, value);
            } else if (id == 0x0207 && length >= 3 && pendingText.first >= 0) {  // STRING
                XlsxCell value;
                value.kind = XlsxCell::Text;
                value.text = biffText(book, data + 3, u16(book, data), book[data + 2] & 1);
                put(pendingText.first, pendingText.second, value);
                pendingText = {-1, -1};
            } else if (id == 0x0203 && length >= 14) {  // NUMBER
                double v = 0;
                std::memcpy(&v, book.constData() + data + 6, sizeof v);
                if (std::isfinite(v))
                    put(row, col, number(v, xf));
            } else if (id == 0x027E && length >= 10) {  // RK
                put(row, col, number(rkNumber(u32(book, data + 6)), xf));
            } else if (id == 0x00BD && length >= 6) {  // MULRK: a run of RK cells in one row
                for (qsizetype p = data + 4, c = col; p + 6 <= data + length - 2 && c < 256;
                     p += 6, ++c)
                    put(row, static_cast<int>(c), number(rkNumber(u32(book, p + 2)), u16(book, p)));
            } else if (id == 0x00FD && length >= 10 && shared) {  // LABELSST
                XlsxCell value;
                value.kind = XlsxCell::Text;
                if (!shared->value(u32(book, data + 6), &value.text))
                    out.sharedStringsCut = true;
                put(row, col, value);
            } else if (id == 0x0204 && length >= 9) {  // LABEL
                XlsxCell value;
                value.kind = XlsxCell::Text;
                value.text = biffText(book, data + 9, u16(book, data + 6), book[data + 8] & 1);
                put(row, col, value);
            } else if (id == 0x0205 && length >= 8) {  // BOOLERR
                XlsxCell value;
                if (book[data + 7]) {
                    value.kind = XlsxCell::Text;
                    value.text = errorText(static_cast<unsigned char>(book[data + 6]));
                } else {
                    value.kind = XlsxCell::Boolean;
                    value.number = book[data + 6] ? 1 : 0;
                }
                put(row, col, value);
            }
        }
        out.sheets << sheet;
        out.formulas << formulas;
    }
    return out;
}

QHash<QString, QMap<QPair<int, int>, XlsxCell>> xlsFormulaValues(const QByteArray& file) {
    QHash<QString, QMap<QPair<int, int>, XlsxCell>> out;
    const BiffBook book = readBiff(file);
    for (qsizetype i = 0; i < book.sheets.size(); ++i) {
        QMap<QPair<int, int>, XlsxCell>& cells = out[book.sheets[i].name];
        for (const QPair<int, int>& at : book.formulas.value(i))
            if (book.sheets[i].cells.contains(at))
                cells.insert(at, book.sheets[i].cells.value(at));
    }
    return out;
}

}  // namespace office
