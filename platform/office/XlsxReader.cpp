#include "platform/office/XlsxReader.h"

#include <zip.h>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <optional>

namespace office {

namespace {
// Bounds of what a file may ask for: Excel's own sheet size; a cap on the size of each part read
// whole (the small ones), which is also what a sheet or the shared strings may unpack beyond
// kUnpackedPerHeld bytes for each byte of what they make us keep, and the longest row or string
// they may hold; so a small hostile file can neither exhaust memory nor keep us unpacking.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr qsizetype kMaxEntryBytes = 128 * 1024 * 1024;
constexpr qsizetype kUnpackedPerHeld = 16;
// What keeping a shared string costs beside its text's characters (its slot in the list, its
// text's allocation), as counted against the book's bound; a cell costs heldCellBytes.
constexpr qsizetype kStringBytes = 56;
// The longest end tag looked for across the end of an unpacked bit ("</prefix:row >").
constexpr qsizetype kLongestTag = 256;
constexpr double kMaxSerial = 2958465;  // 9999-12-31
// Day 0 of the 1904 date system (Mac workbooks) is day 1462 of the 1900 system.
constexpr double k1904Offset = 1462;

const QString kTooBig = QStringLiteral("解压后太大，不能读取。");
const QString kNotXlsx = QStringLiteral("不是xlsx文件。");

// Where a part is in the package; -1 when it is missing. Part names compare without case, as
// other programs' readers take them.
zip_int64_t partIndex(zip_t* z, const QString& name) {
    const QByteArray local = name.toUtf8();
    const zip_int64_t index = zip_name_locate(z, local.constData(), 0);
    return index >= 0 ? index : zip_name_locate(z, local.constData(), ZIP_FL_NOCASE);
}

// An entry's bytes; false when it is missing, unreadable or larger than the caps. *budget is
// what the file may still unpack in all; *damaged gets the name of an entry that is there but
// cannot be unpacked (its checksum does not match, its data is cut).
QByteArray readEntry(zip_t* z, const QString& name, bool* ok, qsizetype* budget,
                     bool* tooBig = nullptr, QString* damaged = nullptr) {
    *ok = false;
    const zip_int64_t index = partIndex(z, name);
    if (index < 0)
        return {};
    const auto at = static_cast<zip_uint64_t>(index);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, at, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size > static_cast<zip_uint64_t>(std::min(kMaxEntryBytes, *budget))) {
        if (tooBig)
            *tooBig = true;
        return {};
    }
    const auto broken = [&] {
        if (damaged && damaged->isEmpty())
            *damaged = QString::fromUtf8(zip_get_name(z, at, ZIP_FL_ENC_GUESS));
        return QByteArray();
    };
    zip_file_t* f = zip_fopen_index(z, at, 0);
    if (!f)
        return broken();
    QByteArray out;
    char buf[8192];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) {
        if (out.size() + n > kMaxEntryBytes || out.size() + n > *budget) {
            zip_fclose(f);
            if (tooBig)
                *tooBig = true;
            return {};
        }
        out.append(buf, static_cast<qsizetype>(n));
    }
    // A checksum that does not match shows at the last read or at the close.
    if (zip_fclose(f) != 0 || n < 0)
        return broken();
    *ok = true;
    *budget -= out.size();
    return out;
}

// Where the last end tag of the element (local name, any prefix) that starts from `from` on ends
// in the bytes; -1 if none.
qsizetype afterLastClose(const QByteArray& bytes, QByteArrayView local, qsizetype from) {
    const QByteArrayView tail = QByteArrayView(bytes).sliced(from);
    for (qsizetype in = tail.lastIndexOf("</"); in >= 0;
         in = in == 0 ? -1 : tail.lastIndexOf("</", in - 1)) {
        const qsizetype at = from + in;
        qsizetype end = at + 2;
        while (end < bytes.size() && bytes[end] != '>' && bytes[end] != ' ' && bytes[end] != '\t' &&
               bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        QByteArrayView name(bytes.constData() + at + 2, end - at - 2);
        if (const qsizetype colon = name.lastIndexOf(':'); colon >= 0)
            name = name.sliced(colon + 1);
        while (
            end < bytes.size() && bytes[end] != '>' &&
            (bytes[end] == ' ' || bytes[end] == '\t' || bytes[end] == '\r' || bytes[end] == '\n'))
            ++end;
        if (end < bytes.size() && bytes[end] == '>' && name == local)
            return end + 1;
    }
    return -1;
}

// A large part (a sheet, the shared strings) unpacked bit by bit for an XML reader. Each bit
// given ends after a whole element of one name (a row, a string), so that the reader never stops
// inside one, and only what the reading keeps stays in memory. The part may unpack slack bytes
// beyond kUnpackedPerHeld for each byte held, and no element may be longer than slack.
class PartStream {
public:
    enum State { Reading, Done, Missing, Damaged, TooBig };

    PartStream(zip_t* z, const QString& name, QByteArrayView element, qsizetype slack)
        : m_element(element), m_slack(slack) {
        const zip_int64_t index = partIndex(z, name);
        if (index < 0) {
            m_state = Missing;
            return;
        }
        const auto at = static_cast<zip_uint64_t>(index);
        m_name = QString::fromUtf8(zip_get_name(z, at, ZIP_FL_ENC_GUESS));
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, at, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            m_size = static_cast<qint64>(std::min<zip_uint64_t>(st.size, INT64_MAX));
        m_file = zip_fopen_index(z, at, 0);
        if (!m_file)
            m_state = Damaged;
    }
    ~PartStream() {
        if (m_file)
            zip_fclose(m_file);
    }
    PartStream(const PartStream&) = delete;
    PartStream& operator=(const PartStream&) = delete;

    // Gives the reader its next bit; false when there is none (the part ended, or state() says
    // why it cannot go on). held: what the reading keeps so far.
    bool feed(QXmlStreamReader& x, qsizetype held) {
        while (m_state == Reading) {
            if (m_unpacked > m_slack + kUnpackedPerHeld * held) {
                m_state = TooBig;
                break;
            }
            m_chunk.resize(256 * 1024);
            const zip_int64_t n = zip_fread(m_file, m_chunk.data(), m_chunk.size());
            if (n < 0) {
                m_state = Damaged;
                break;
            }
            if (n == 0) {
                // A checksum that does not match shows at the last read or at the close.
                const int closed = zip_fclose(m_file);
                m_file = nullptr;
                m_state = closed == 0 ? Done : Damaged;
                if (m_state == Done && !m_pending.isEmpty()) {
                    x.addData(m_pending);
                    m_pending.clear();
                    return true;
                }
                break;
            }
            m_unpacked += n;
            // What was pending holds no whole end tag: only one begun near its end may end now.
            const qsizetype from = std::max<qsizetype>(0, m_pending.size() - kLongestTag);
            m_pending.append(m_chunk.constData(), static_cast<qsizetype>(n));
            if (const qsizetype cut = afterLastClose(m_pending, m_element, from); cut > 0) {
                x.addData(m_pending.first(cut));
                m_pending.remove(0, cut);
                return true;
            }
            if (m_pending.size() > m_slack)
                m_state = TooBig;
        }
        return false;
    }
    State state() const { return m_state; }
    QString name() const { return m_name; }
    // What was unpacked, in thousandths of the size the package gives.
    int permille() const {
        return m_size > 0 ? static_cast<int>(std::min<qint64>(1000, m_unpacked * 1000 / m_size))
                          : 0;
    }

private:
    zip_file_t* m_file = nullptr;
    QByteArrayView m_element;
    qsizetype m_slack;
    State m_state = Reading;
    QString m_name;
    qint64 m_size = 0;
    qint64 m_unpacked = 0;
    QByteArray m_chunk;
    QByteArray m_pending;  // unpacked, after the last whole element
};

// The reader's next token, unpacking more of the part when it needs it.
QXmlStreamReader::TokenType nextToken(QXmlStreamReader& x, PartStream& part, qsizetype held) {
    for (;;) {
        const auto t = x.readNext();
        if (t != QXmlStreamReader::Invalid ||
            x.error() != QXmlStreamReader::PrematureEndOfDocumentError || !part.feed(x, held))
            return t;
    }
}

// The format code as Excel reads its date letters: without [...] sections, quoted text,
// \-escaped characters and the _x / *x spacing and fill pairs; only the first section counts.
QString plainFormat(const QString& code, bool* elapsed, bool* localeDate) {
    QString plain;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u';')
            break;
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            const QString section = code.mid(i + 1, (close < 0 ? code.size() : close) - i - 1);
            const QString lower = section.toLower();
            if (!lower.isEmpty() && (lower.count(lower[0]) == lower.size()) &&
                (lower[0] == u'h' || lower[0] == u'm' || lower[0] == u's'))
                *elapsed = true;
            // System long date and time ([$-F800], [$-F400]) are dates in themselves.
            if (lower.startsWith(u"$-f800") || lower.startsWith(u"$-f400"))
                *localeDate = true;
            i = close < 0 ? code.size() : close;
        } else {
            plain += c.toLower();
        }
    }
    return plain;
}

XlsxCell::Kind kindOfNumber(NumberFormatKind k) {
    return k == NumberFormatKind::Number ? XlsxCell::Number : XlsxCell::Date;
}

// A date serial as text; the caller checks the range (0 to kMaxSerial).
QString serialText(double serial, NumberFormatKind kind) {
    const auto seconds = static_cast<qint64>(std::llround(serial * 86400));
    if (kind == NumberFormatKind::Elapsed)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    const qint64 days = seconds / 86400;
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(seconds % 86400));
    if (kind == NumberFormatKind::Time)
        return time.toString(QStringLiteral("HH:mm:ss"));
    const QString day = QDate(1899, 12, 30).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    return seconds % 86400 == 0 ? day : day + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

// The 1900-system serial of an ISO date, date-time or time ("2026-03-05T08:30:05"), as cells of
// type "d" keep it; none when it is no such text or outside Excel's dates.
std::optional<double> isoSerial(const QString& text) {
    const QString v = text.trimmed();
    QDate day(1899, 12, 30);
    QTime time(0, 0);
    if (v.contains(u'-')) {
        const QDateTime dt = QDateTime::fromString(v, Qt::ISODateWithMs);
        day = dt.isValid() ? dt.date() : QDate::fromString(v, Qt::ISODate);
        time = dt.isValid() ? dt.time() : QTime(0, 0);
    } else {
        time = QTime::fromString(v, Qt::ISODateWithMs);
    }
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    const double serial =
        static_cast<double>(QDate(1899, 12, 30).daysTo(day)) + time.msecsSinceStartOfDay() / 864e5;
    if (serial < 0 || serial > kMaxSerial)
        return std::nullopt;
    return serial;
}

// Excel keeps characters XML cannot carry as _xHHHH_ (a literal "_x" as _x005F_x).
QString unescaped(const QString& text) {
    if (!text.contains(QStringLiteral("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(static_cast<char16_t>(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The text of a run container (<si>, <is>): its <t> elements outside the phonetic runs.
QString runText(QXmlStreamReader& x) {
    QString text;
    const QString end = x.name().toString();
    int phonetic = 0;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (x.name() == u"rPh")
                ++phonetic;
            else if (x.name() == u"t" && phonetic == 0)
                text += x.readElementText();
        } else if (t == QXmlStreamReader::EndElement) {
            if (x.name() == u"rPh")
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    return unescaped(text);
}

struct Styles {
    QList<NumberFormatKind> kinds;  // by cell style index
    QList<int> zeroWidths;          // by cell style index: see zeroPaddedWidth
    bool date1904 = false;
    // The book asks to be computed again when opened: a formula's kept 0 is not to be trusted
    // (some writers keep 0 for every formula whose value they were not given).
    bool fullCalcOnLoad = false;
};

enum class SheetRead { Read, Cancelled, TooBig };

// The sheet's cells; *held grows by what they keep, which may not pass budget.
SheetRead readSheet(PartStream& part, const QStringList& shared, const Styles& styles,
                    const std::function<bool(int)>& progress, int maxRows, int maxColumns,
                    qsizetype* held, qsizetype budget, XlsxSheet* out) {
    XlsxSheet& sheet = *out;
    QXmlStreamReader x;
    int row = 0, col = 0, style = 0;
    // Where a row or a cell gives no reference (it is optional), it follows the one before.
    int nextRow = 0, nextCol = 0;
    bool skip = false;
    QString type;
    QString formula;
    bool hasFormula = false, hasValue = false;
    bool savedZero = false;  // the value kept is the number 0
    XlsxCell cell;
    qint64 steps = 0;
    int valueRows = 0, lastValueRow = -1;
    while (!x.atEnd()) {
        const auto t = nextToken(x, part, *held);
        if (progress && ++steps % 65536 == 0 && !progress(part.permille()))
            return SheetRead::Cancelled;
        if (t == QXmlStreamReader::StartElement) {
            const auto a = x.attributes();
            if (x.name() == u"col") {
                const int lo = std::max(1, a.value(QStringLiteral("min")).toInt());
                const int hi = std::min(kMaxColumns, a.value(QStringLiteral("max")).toInt());
                bool ok = false;
                const double width = a.value(QStringLiteral("width")).toDouble(&ok);
                if (ok && std::isfinite(width))
                    for (int c = lo; c <= hi; ++c)
                        sheet.columnWidths.insert(c - 1, width);
            } else if (x.name() == u"row") {
                bool ok = false;
                const int r = a.value(QStringLiteral("r")).toInt(&ok);
                if (ok && r >= 1 && r <= kMaxRows)
                    nextRow = r - 1;
                nextCol = 0;
                row = nextRow++;
            } else if (x.name() == u"c") {
                const QString ref = a.value(QStringLiteral("r")).toString();
                if (ref.isEmpty()) {
                    col = nextCol;
                    skip = row >= kMaxRows || col >= maxColumns;
                } else {
                    // A cell whose address is not a cell of a sheet is skipped.
                    skip = !parseCellRef(ref, &row, &col) || col >= maxColumns;
                }
                nextCol = col + 1;
                type = a.value(QStringLiteral("t")).toString();
                style = a.value(QStringLiteral("s")).toInt();
                cell = XlsxCell();
                formula.clear();
                hasFormula = hasValue = savedZero = false;
            } else if (x.name() == u"f") {
                hasFormula = true;
                formula = x.readElementText();
            } else if (x.name() == u"v") {
                // A formula's value as last computed, or a plain value; an empty one is none.
                const QString v = x.readElementText();
                hasValue = !v.isEmpty();
                if (!hasValue)
                    continue;
                bool numeric = false;
                const double number = v.toDouble(&numeric);
                numeric = numeric && std::isfinite(number);
                savedZero = numeric && number == 0 && (type.isEmpty() || type == u"n");
                cell.text = v;
                cell.number = numeric ? number : 0;
                const NumberFormatKind kind = styles.kinds.value(style);
                if (type == u"s") {
                    cell.kind = XlsxCell::Text;
                    cell.text = shared.value(v.toInt());
                } else if (type == u"b") {
                    cell.kind = XlsxCell::Boolean;
                } else if (const std::optional<double> serial =
                               type == u"d" ? isoSerial(v) : std::nullopt;
                           serial) {
                    // A date kept as ISO text shows as one kept as a serial does.
                    cell = formattedNumber(
                        *serial, kind == NumberFormatKind::Time ? kind : NumberFormatKind::Date, 0);
                } else if (type == u"str" || type == u"e" || !numeric) {
                    cell.kind = XlsxCell::Text;  // not a number: kept as it stands
                    cell.text = unescaped(v);
                } else {
                    // An elapsed time counts from 0 in either date system.
                    const bool shift = styles.date1904 && kind != NumberFormatKind::Number &&
                                       kind != NumberFormatKind::Elapsed;
                    cell = formattedNumber(shift ? number + k1904Offset : number, kind,
                                           styles.zeroWidths.value(style));
                    if (cell.kind == XlsxCell::Number)
                        cell.text = v;
                }
            } else if (x.name() == u"is") {
                hasValue = true;
                cell.kind = XlsxCell::Text;
                cell.text = runText(x);
            }
        } else if (t == QXmlStreamReader::EndElement && x.name() == u"c" && !skip) {
            // A book to be computed on opening may keep 0 for a value it never computed; any
            // other value it keeps is the formula's.
            if (hasFormula && (!hasValue || (styles.fullCalcOnLoad && savedZero))) {
                cell.kind = XlsxCell::Formula;
                cell.text = formula;
            }
            if (cell.kind == XlsxCell::Empty ||
                (cell.kind == XlsxCell::Text && cell.text.isEmpty()))
                continue;
            // Only a row with a value counts: formatting alone, or a few values, may reach far.
            if (row != lastValueRow) {
                lastValueRow = row;
                if (++valueRows > maxRows) {
                    sheet.rowCount = row + 1;
                    sheet.rowsLeft = true;
                    return SheetRead::Read;
                }
            }
            *held += heldCellBytes(cell.text.size());
            if (*held > budget)
                return SheetRead::TooBig;
            sheet.cells.insert({row, col}, cell);
            sheet.rowCount = std::max(sheet.rowCount, row + 1);
            sheet.columnCount = std::max(sheet.columnCount, col + 1);
        }
    }
    return SheetRead::Read;
}

// The attribute in the relationships namespace (r:id, whatever its prefix).
QString relationshipId(const QXmlStreamAttributes& attributes) {
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == u"id" && a.namespaceUri().contains(u"relationships"))
            return a.value().toString();
    return attributes.value(QStringLiteral("r:id")).toString();
}

// Relationship id -> (type, target) of a .rels part.
QHash<QString, QPair<QString, QString>> relationships(const QByteArray& xml) {
    QHash<QString, QPair<QString, QString>> out;
    QXmlStreamReader rels(xml);
    while (!rels.atEnd())
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == u"Relationship")
            out.insert(rels.attributes().value(QStringLiteral("Id")).toString(),
                       {rels.attributes().value(QStringLiteral("Type")).toString(),
                        rels.attributes().value(QStringLiteral("Target")).toString()});
    return out;
}

// A part's name from a target relative to the folder of the part that names it.
QString partName(const QString& folder, const QString& target) {
    if (target.startsWith(u'/'))
        return target.mid(1);
    QStringList parts = folder.isEmpty() ? QStringList() : folder.split(u'/');
    for (const QString& p : target.split(u'/')) {
        if (p == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (p != u".") {
            parts << p;
        }
    }
    return parts.join(u'/');
}
}  // namespace

NumberFormatKind numberFormatKind(int id, const QString& code) {
    if (code.isEmpty()) {
        // Built-in formats, with the Chinese Excel's date and time ones.
        if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || id == 36 ||
            (id >= 50 && id <= 54) || id == 57 || id == 58)
            return NumberFormatKind::Date;
        if ((id >= 18 && id <= 21) || id == 45 || id == 47 || (id >= 32 && id <= 35) || id == 55 ||
            id == 56)
            return NumberFormatKind::Time;
        if (id == 46)
            return NumberFormatKind::Elapsed;
        return NumberFormatKind::Number;
    }
    bool elapsed = false, localeDate = false;
    const QString plain = plainFormat(code, &elapsed, &localeDate);
    if (elapsed)
        return NumberFormatKind::Elapsed;
    if (localeDate || plain.contains(u'y') || plain.contains(u'd'))
        return NumberFormatKind::Date;
    // "m" alone is a month; next to h or s it is minutes.
    if (plain.contains(u'h') || plain.contains(u's'))
        return NumberFormatKind::Time;
    if (plain.contains(u'm'))
        return NumberFormatKind::Date;
    return NumberFormatKind::Number;
}

int zeroPaddedWidth(const QString& code) {
    const QString first = code.section(u';', 0, 0);
    return !first.isEmpty() && first.count(u'0') == first.size() ? static_cast<int>(first.size())
                                                                 : 0;
}

XlsxCell formattedNumber(double number, NumberFormatKind kind, int zeroWidth) {
    XlsxCell c;
    c.kind = XlsxCell::Number;
    c.number = number;
    c.text = QString::number(number, 'g', 15);
    if (kind != NumberFormatKind::Number && number >= 0 && number <= kMaxSerial) {
        c.kind = kindOfNumber(kind);
        c.text = serialText(number, kind);
    } else if (kind == NumberFormatKind::Number && zeroWidth > 1 && number >= 0 && number < 1e15 &&
               number == std::floor(number)) {
        // A code kept as a number shows its leading zeros through its format.
        c.kind = XlsxCell::Text;
        c.text = QString::number(static_cast<qint64>(number))
                     .rightJustified(std::min(zeroWidth, 64), u'0');
    }
    return c;
}

bool parseCellRef(const QString& ref, int* row, int* col) {
    int c = 0;
    int i = 0;
    // At most three letters (XFD is the last column): no overflow, no foreign letters.
    while (i < ref.size() && i < 4 && ref[i].toUpper() >= u'A' && ref[i].toUpper() <= u'Z') {
        c = c * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        ++i;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (i == 0 || !ok || r < 1 || r > kMaxRows || c > kMaxColumns)
        return false;
    *row = r - 1;
    *col = c - 1;
    return true;
}

QString openDocumentRefusal(bool flat) {
    return QStringLiteral(
               "是OpenDocument电子表格（%1），不能读取。请在LibreOffice或Excel中另存为"
               ".xlsx格式后再导入。")
        .arg(flat ? QStringLiteral(".fods") : QStringLiteral(".ods"));
}

QString XlsxReader::fileError(const QString& why) const {
    return QStringLiteral("文件%1%2").arg(m_path, why);
}

bool XlsxReader::open(const QString& path) {
    m_sheets.clear();
    m_error.clear();
    m_path = path;
    int err = 0;
    zip_t* z = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &err);
    if (!z) {
        m_error = QStringLiteral("无法打开文件 ") + path;
        return false;
    }
    return read(z);
}

bool XlsxReader::openData(const QByteArray& bytes) {
    m_sheets.clear();
    m_error.clear();
    m_path.clear();
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* src = zip_source_buffer_create(bytes.constData(),
                                                 static_cast<zip_uint64_t>(bytes.size()), 0, &ze);
    zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY, &ze) : nullptr;
    zip_error_fini(&ze);
    if (!z) {
        if (src)
            zip_source_free(src);
        m_error = fileError(kNotXlsx);
        return false;
    }
    return read(z);
}

bool XlsxReader::read(zip_t* z) {
    bool ok = false;
    bool tooBig = false;
    QString damaged;  // the first part that is there but cannot be unpacked
    qsizetype budget = m_maxTotal;
    const auto fail = [&](const QString& why) {
        m_sheets.clear();
        m_error = why;
        zip_close(z);
        return false;
    };
    // The workbook part as the package names it; the usual place otherwise.
    QString book = QStringLiteral("xl/workbook.xml");
    for (const auto& [type, target] : relationships(
             readEntry(z, QStringLiteral("_rels/.rels"), &ok, &budget, &tooBig, &damaged)))
        if (type.endsWith(u"/officeDocument"))
            book = partName(QString(), target);
    const QString folder = book.contains(u'/') ? book.left(book.lastIndexOf(u'/')) : QString();
    const QString bookRels =
        partName(folder, QStringLiteral("_rels/") + book.mid(book.lastIndexOf(u'/') + 1) +
                             QStringLiteral(".rels"));

    QList<QPair<QString, QString>> sheets;  // name, relationship id
    QList<bool> hidden;
    Styles styles;
    const QByteArray bookXml = readEntry(z, book, &ok, &budget, &tooBig, &damaged);
    if (!ok && !tooBig && damaged.isEmpty()) {
        // An OpenDocument package names its kind in its first entry.
        bool typed = false;
        qsizetype small = 256;
        const QByteArray mime = readEntry(z, QStringLiteral("mimetype"), &typed, &small);
        return fail(fileError(mime.startsWith("application/vnd.oasis.opendocument")
                                  ? openDocumentRefusal(false)
                                  : kNotXlsx));
    }
    // Excel's binary workbook keeps the same package with binary parts.
    if (book.endsWith(u".bin", Qt::CaseInsensitive))
        return fail(
            fileError(QStringLiteral("是Excel二进制工作簿（.xlsb），不能读取。请在Excel中"
                                     "另存为.xlsx格式后再导入。")));
    QXmlStreamReader wb(bookXml);
    while (!wb.atEnd()) {
        if (wb.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto flag = [&wb](const QString& name) {
            const auto v = wb.attributes().value(name);
            return v == u"1" || v == u"true";
        };
        // Extensions repeat the main elements under their own namespaces (Excel 2010's
        // x14:workbookPr carries no date1904 and would switch the 1904 system off).
        if (wb.name() == u"extLst") {
            wb.skipCurrentElement();
            continue;
        }
        if (wb.name() == u"sheet") {
            sheets << qMakePair(wb.attributes().value(QStringLiteral("name")).toString(),
                                relationshipId(wb.attributes()));
            hidden << (wb.attributes().hasAttribute(QStringLiteral("state")) &&
                       wb.attributes().value(QStringLiteral("state")) != u"visible");
        } else if (wb.name() == u"workbookPr") {
            styles.date1904 = flag(QStringLiteral("date1904"));
        } else if (wb.name() == u"calcPr") {
            styles.fullCalcOnLoad = flag(QStringLiteral("fullCalcOnLoad"));
        }
    }
    const auto targets = relationships(readEntry(z, bookRels, &ok, &budget, &tooBig, &damaged));
    QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    QString stylesPart = QStringLiteral("xl/styles.xml");
    for (const auto& [type, target] : targets) {
        if (type.endsWith(u"/sharedStrings"))
            sharedPart = partName(folder, target);
        else if (type.endsWith(u"/styles"))
            stylesPart = partName(folder, target);
    }
    // The large parts are read as they unpack, bounded by what they make us keep.
    const qsizetype slack = std::min(kMaxEntryBytes, m_maxTotal);
    qsizetype held = 0;
    const auto streamEnded = [&](const PartStream& part) {
        if (part.state() == PartStream::TooBig || held > budget)
            tooBig = true;
        else if (part.state() == PartStream::Damaged && damaged.isEmpty())
            damaged = part.name();
    };
    QStringList shared;
    PartStream sharedStream(z, sharedPart, "si", slack);
    QXmlStreamReader ss;
    while (!ss.atEnd() && held <= budget)
        if (nextToken(ss, sharedStream, held) == QXmlStreamReader::StartElement &&
            ss.name() == u"si") {
            shared << runText(ss);
            held += kStringBytes + 2 * shared.last().size();
        }
    streamEnded(sharedStream);
    QHash<int, QString> codes;
    bool inXfs = false;
    QXmlStreamReader st(readEntry(z, stylesPart, &ok, &budget, &tooBig, &damaged));
    while (!st.atEnd()) {
        const auto t = st.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (st.name() == u"numFmt") {
                codes.insert(st.attributes().value(QStringLiteral("numFmtId")).toInt(),
                             st.attributes().value(QStringLiteral("formatCode")).toString());
            } else if (st.name() == u"cellXfs") {
                inXfs = true;
            } else if (st.name() == u"xf" && inXfs) {
                const int id = st.attributes().value(QStringLiteral("numFmtId")).toInt();
                styles.kinds << numberFormatKind(id, codes.value(id));
                styles.zeroWidths << zeroPaddedWidth(codes.value(id));
            }
        } else if (t == QXmlStreamReader::EndElement && st.name() == u"cellXfs") {
            inXfs = false;
        }
    }
    // Cells and strings past what may be held are named as such; a part too big to unpack so.
    const auto refuseTooBig = [&] {
        return fail(fileError(held > budget ? tooMuchToHold(m_maxTotal) : kTooBig));
    };
    if (tooBig)
        return refuseTooBig();
    const auto damagedPart = [&] {
        return fail(fileError(QStringLiteral("已损坏：其中的%1校验不符，不能解压。请在Excel中打开"
                                             "修复并另存后再导入。")
                                  .arg(damaged)));
    };
    if (!damaged.isEmpty())
        return damagedPart();
    for (int i = 0; i < sheets.size(); ++i) {
        XlsxSheet sheet;
        sheet.name = sheets[i].first;
        const auto target = targets.value(sheets[i].second);
        // A chart, dialog or macro sheet holds no table: passed over as a hidden one is.
        const bool table = !target.first.endsWith(u"/chartsheet") &&
                           !target.first.endsWith(u"/dialogsheet") &&
                           !target.first.endsWith(u"Macrosheet");
        sheet.hidden = hidden.value(i) || !table;
        if (table && (m_only < 0 || m_only == i)) {
            PartStream part(z, partName(folder, target.second), "row", slack);
            if (part.state() == PartStream::Missing)
                return fail(QStringLiteral("工作表缺失: ") + sheet.name);
            const SheetRead read = readSheet(part, shared, styles, progress, m_maxRows,
                                             m_maxColumns, &held, budget, &sheet);
            if (read == SheetRead::Cancelled)
                return fail(QStringLiteral("读取已取消。"));
            if (read == SheetRead::TooBig)
                tooBig = true;
            streamEnded(part);
            if (tooBig)
                return refuseTooBig();
            if (!damaged.isEmpty())
                return damagedPart();
        }
        m_sheets << sheet;
    }
    zip_close(z);
    return true;
}

QStringList XlsxReader::sheetNames() const {
    QStringList out;
    for (const XlsxSheet& s : m_sheets)
        out << s.name;
    return out;
}

}  // namespace office
