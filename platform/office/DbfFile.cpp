#include "platform/office/DbfFile.h"

#include "platform/office/ReadBounds.h"

#include "platform/text/DateText.h"
#include "platform/text/Gbk.h"
#include "platform/text/NumberFormat.h"

#include <shapefil.h>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QStringDecoder>
#include <QTime>
#include <cmath>
#include <cstring>

namespace office {

namespace {

constexpr int kMaxTextWidth = 254;
constexpr int kMemoWidth = 10;
constexpr int kMemoBlock = 512;
constexpr qint64 kMaxFileBytes = qint64(2) * 1024 * 1024 * 1024;

// A field name of at most 10 bytes, cut at a character boundary, unique among taken names.
QByteArray fieldName(const QString& name, QSet<QByteArray>& taken) {
    QString base = name.trimmed();
    if (base.isEmpty())
        base = QStringLiteral("F");
    QByteArray bytes;
    for (const QChar c : base) {
        const QByteArray b = text::toGbk(QString(c));
        if (bytes.size() + b.size() > 10)
            break;
        bytes += b;
    }
    QByteArray candidate = bytes.toUpper();
    for (int n = 1; taken.contains(candidate); ++n) {
        const QByteArray suffix = QByteArray::number(n);
        QByteArray cut = bytes.left(10 - suffix.size());
        // Never leave half a GBK character at the end.
        int i = 0;
        QByteArray whole;
        while (i < cut.size()) {
            const int step = (static_cast<unsigned char>(cut[i]) >= 0x81) ? 2 : 1;
            if (i + step > cut.size())
                break;
            whole += cut.mid(i, step);
            i += step;
        }
        candidate = (whole + suffix).toUpper();
    }
    taken.insert(candidate);
    return candidate;
}

QDateTime dateTimeOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QString)
        return QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return {};
}

bool hasTimeOfDay(const QVariant& v) {
    const QDateTime t = dateTimeOf(v);
    return t.isValid() && t.time() != QTime(0, 0);
}

QString dateTimeText(const QVariant& v) {
    const QDateTime t = dateTimeOf(v);
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : v.toString();
}

QString numberText(double v, int decimals) {
    return QString::number(v, 'f', decimals);
}

// The fewest decimals that keep a value to 15 significant digits; -1 when more than a number
// field may have.
int decimalsNeeded(double v) {
    const double kept = QString::number(v, 'g', 15).toDouble();
    for (int d = 0; d <= 15; ++d)
        if (numberText(v, d).toDouble() == kept)
            return d;
    return -1;
}

// The finite numbers among a field's values.
QList<double> numbersOf(const QList<QVariantList>& rows, int field) {
    QList<double> out;
    for (const QVariantList& row : rows) {
        bool isNum = false;
        const double d = row.value(field).toDouble(&isNum);
        if (isNum && std::isfinite(d))
            out << d;
    }
    return out;
}

// A file beside the table with another suffix, in whichever case it was written.
QString besideFile(const QString& path, const QString& suffix) {
    const QFileInfo info(path);
    const QString base = info.path() + u'/' + info.completeBaseName() + u'.';
    for (const QString& s : {suffix.toLower(), suffix.toUpper()})
        if (QFileInfo(base + s).isFile())
            return base + s;
    return {};
}

// Code page names of a .cpg file: "UTF-8", "936", "ANSI 1252", "GBK"...
QByteArray charsetOfCpg(QByteArray name) {
    name = name.trimmed().toUpper();
    if (name.startsWith("ANSI ") || name.startsWith("OEM "))
        name = name.mid(name.indexOf(' ') + 1);
    if (name.startsWith("CP"))
        name = name.mid(2);
    bool number = false;
    const int page = name.toInt(&number);
    if (number)
        return page == 65001   ? QByteArray("UTF-8")
               : page == 936   ? QByteArray("GBK")
               : page == 54936 ? QByteArray("GB18030")
                               : "CP" + QByteArray::number(page);
    return name == "UTF8" ? QByteArray("UTF-8") : name;
}

// The code page of a language driver byte, as dBase, FoxPro and Clipper number them; empty for 0
// or one not known.
QByteArray charsetOfDriver(int driver) {
    switch (driver) {
        case 0x01:
        case 0x09:
        case 0x0B:
        case 0x0D:
        case 0x0F:
        case 0x11:
        case 0x15:
        case 0x18:
        case 0x19:
        case 0x1B:
            return "CP437";
        case 0x02:
        case 0x0A:
        case 0x0E:
        case 0x10:
        case 0x12:
        case 0x14:
        case 0x16:
        case 0x1A:
        case 0x1D:
        case 0x25:
        case 0x37:
            return "CP850";
        case 0x03:
        case 0x57:
        case 0x58:
        case 0x59:
            return "CP1252";
        case 0x04:
            return "MACINTOSH";
        case 0x08:
        case 0x17:
        case 0x66:
            return "CP865";
        case 0x13:
        case 0x7B:
            return "CP932";
        case 0x1C:
        case 0x6C:
            return "CP863";
        case 0x1F:
        case 0x22:
        case 0x23:
        case 0x40:
        case 0x64:
            return "CP852";
        case 0x24:
            return "CP860";
        case 0x26:
        case 0x65:
            return "CP866";
        case 0x4D:
        case 0x7A:
            return "GBK";
        case 0x4E:
        case 0x79:
            return "CP949";
        case 0x4F:
        case 0x78:
            return "CP950";
        case 0x50:
        case 0x7C:
            return "CP874";
        case 0x67:
            return "CP861";
        case 0x6A:
            return "CP737";
        case 0x6B:
            return "CP857";
        case 0x7D:
            return "CP1255";
        case 0x7E:
            return "CP1256";
        case 0xC8:
            return "CP1250";
        case 0xC9:
            return "CP1251";
        case 0xCA:
            return "CP1254";
        case 0xCB:
            return "CP1253";
        case 0xCC:
            return "CP1257";
        default:
            return {};
    }
}

// *exact (when given) is cleared where a byte is not a character of the code page.
QString decoded(const QByteArray& bytes, const QByteArray& charset, bool* exact = nullptr) {
    bool whole = true;
    QString out;
    if (charset == "UTF-8") {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        out = utf8.decode(bytes);
        whole = !utf8.hasError();
    } else {
        out = text::fromCharset(bytes, charset.constData(), &whole);
        // A code page iconv does not know: GBK, as before.
        if (out.isEmpty() && !bytes.isEmpty())
            out = text::fromCharset(bytes, "GBK", &whole);
    }
    if (exact && !whole)
        *exact = false;
    return out;
}

// The memo texts of a table: .dbt (dBase III and IV) or .fpt (FoxPro).
class MemoFile {
public:
    explicit MemoFile(const QString& path) {
        QString memo = besideFile(path, QStringLiteral("fpt"));
        m_fox = !memo.isEmpty();
        if (!m_fox)
            memo = besideFile(path, QStringLiteral("dbt"));
        m_file.setFileName(memo);
        if (memo.isEmpty() || !m_file.open(QIODevice::ReadOnly))
            return;
        const QByteArray head = m_file.read(32);
        const auto u8 = [&head](int i) {
            return static_cast<quint32>(static_cast<unsigned char>(head.at(i)));
        };
        if (head.size() >= 22) {
            m_blockSize = m_fox ? (u8(6) << 8 | u8(7)) : (u8(20) | u8(21) << 8);
            if (m_blockSize == 0 || (!m_fox && head.at(16) == 0x03))
                m_blockSize = 512;  // dBase III keeps 512-byte blocks
        }
    }
    bool isOpen() const { return m_file.isOpen(); }
    // The bytes of the memo starting at this block; empty when it has none or is unsound.
    QByteArray text(quint64 block) {
        constexpr qint64 kMaxMemo = 16 * 1024 * 1024;
        if (!isOpen() || block == 0 || !m_file.seek(static_cast<qint64>(block) * m_blockSize))
            return {};
        const QByteArray head = m_file.read(8);
        if (head.size() < 8)
            return {};
        const auto u8 = [&head](int i) {
            return static_cast<quint32>(static_cast<unsigned char>(head.at(i)));
        };
        if (m_fox) {
            const quint32 length = u8(4) << 24 | u8(5) << 16 | u8(6) << 8 | u8(7);
            return length > kMaxMemo ? QByteArray() : m_file.read(length);
        }
        if (head.startsWith(
                QByteArray("\xFF\xFF\x08\x00", 4))) {  // dBase IV: the length counts its header
            const quint32 length = u8(4) | u8(5) << 8 | u8(6) << 16 | u8(7) << 24;
            return length < 8 || length > kMaxMemo ? QByteArray() : m_file.read(length - 8);
        }
        // dBase III: the text runs to its end mark.
        QByteArray out = head;
        while (!out.contains('\x1A') && out.size() < kMaxMemo && !m_file.atEnd())
            out += m_file.read(512);
        return out.left(out.indexOf('\x1A'));
    }

private:
    QFile m_file;
    bool m_fox = false;
    quint32 m_blockSize = 512;
};

}  // namespace

QByteArray dbfCharset(const QString& path) {
    const QString cpg = besideFile(path, QStringLiteral("cpg"));
    if (!cpg.isEmpty()) {
        QFile f(cpg);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray name = charsetOfCpg(f.read(64));
            if (!name.isEmpty())
                return name;
        }
    }
    return charsetOfDriver(dbfLanguageDriver(path));
}

bool fitDbfNumbers(DbfField& field, const QList<double>& values, double* misfit) {
    int decimals = 0;
    for (const double v : values) {
        const int d = decimalsNeeded(v);
        if (d < 0) {
            if (misfit)
                *misfit = v;
            return false;
        }
        decimals = std::max(decimals, d);
    }
    int width = 1;
    for (const double v : values) {
        const auto w = static_cast<int>(numberText(v, decimals).size());
        if (w > kDbfMaxNumberWidth) {
            if (misfit)
                *misfit = v;
            return false;
        }
        width = std::max(width, w);
    }
    // The decimals asked for, as far as the width leaves room: a point and one digit each.
    const int wanted = std::min(field.decimals, 15);
    while (decimals < wanted && width + (decimals == 0 ? 2 : 1) <= kDbfMaxNumberWidth) {
        width += decimals == 0 ? 2 : 1;
        ++decimals;
    }
    field.width = width;
    field.decimals = decimals;
    return true;
}

QString dbfNumberRefusal(const QString& column, double value, const QString& shown) {
    // As the grid shows it, written out; a value it rounds to nothing keeps its exponent.
    QString text = shown.isEmpty() ? text::shortest(value) : shown;
    if (value != 0 && text::shortest(value).toDouble() == 0)
        text = QString::number(value, 'g', 15);
    return QStringLiteral(
               "“%1”列的数值%2超出了dBase表数字字段能保存的范围(最多%3位，"
               "小数最多15位)，不能导出为dBase表。请改为导出Excel或文本文件。")
        .arg(column, text)
        .arg(kDbfMaxNumberWidth);
}

bool writeDbf(const QString& path, DbfTable table, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (table.fields.isEmpty())
        return fail(QStringLiteral("没有要导出的字段"));
    // Text in GBK (language driver 0x4D); where a text holds a character GBK has not (𠮷, emoji)
    // the table is written in GB18030, which reads as GBK wherever GBK has the character, and a
    // .cpg file beside it states that code page.
    bool gbk = true;
    for (int f = 0; f < table.fields.size() && gbk; ++f)
        if (table.fields[f].type == DbfField::Text)
            for (const QVariantList& row : std::as_const(table.rows)) {
                if (row.value(f).isNull())
                    continue;
                text::toCharset(row.value(f).toString(), "GBK", &gbk);
                if (!gbk)
                    break;
            }
    const char* charset = gbk ? "GBK" : "GB18030";
    const auto encoded = [charset](const QString& s) { return text::toCharset(s, charset); };
    // Text widths from the longest value, in GBK bytes; a longer text than a field holds goes
    // to a memo. A date column whose values carry a time of day keeps it as text.
    QList<bool> memo(table.fields.size(), false);
    for (int f = 0; f < table.fields.size(); ++f) {
        DbfField& fd = table.fields[f];
        if (fd.type == DbfField::Date &&
            std::any_of(table.rows.cbegin(), table.rows.cend(),
                        [f](const QVariantList& row) { return hasTimeOfDay(row.value(f)); })) {
            fd.type = DbfField::Text;
            fd.width = 19;
            for (QVariantList& row : table.rows)
                if (f < row.size() && !row[f].isNull())
                    row[f] = dateTimeText(row[f]);
        }
        if (fd.type == DbfField::Text && fd.width <= 0) {
            int w = 1;
            for (const QVariantList& row : table.rows)
                w = std::max(w, static_cast<int>(encoded(row.value(f).toString()).size()));
            memo[f] = w > kMaxTextWidth;
            fd.width = memo[f] ? kMemoWidth : w;
        }
        double misfit = 0;
        if (fd.type == DbfField::Number && fd.width <= 0 &&
            !fitDbfNumbers(fd, numbersOf(table.rows, f), &misfit))
            return fail(dbfNumberRefusal(fd.name, misfit));
        fd.decimals = std::clamp(fd.decimals, 0, 15);
        fd.width = std::clamp(fd.width, 1, kMaxTextWidth);
    }
    QFile::remove(path);
    const QByteArray local = QFile::encodeName(path);
    // "LDID/77" puts language driver 0x4D (GBK) into the header.
    DBFHandle h = DBFCreateEx(local.constData(), "LDID/77");
    if (!h)
        return fail(QStringLiteral("不能建立文件：") + path);
    QSet<QByteArray> taken;
    for (int f = 0; f < table.fields.size(); ++f) {
        const DbfField& fd = table.fields[f];
        const QByteArray name = fieldName(fd.name, taken);
        int rc = -1;
        switch (fd.type) {
            case DbfField::Text:
                rc = DBFAddNativeFieldType(h, name.constData(), memo[f] ? 'M' : 'C', fd.width, 0);
                break;
            case DbfField::Number:
                rc = DBFAddNativeFieldType(h, name.constData(), 'N', fd.width, fd.decimals);
                break;
            case DbfField::Date:
                rc = DBFAddNativeFieldType(h, name.constData(), 'D', 8, 0);
                break;
            case DbfField::Logical:
                rc = DBFAddNativeFieldType(h, name.constData(), 'L', 1, 0);
                break;
        }
        if (rc < 0) {
            DBFClose(h);
            QFile::remove(path);
            return fail(QStringLiteral("不能建立字段：") + fd.name);
        }
    }
    // dBase III memos: 512-byte blocks, the first one the file's header, each text ended by two
    // end marks.
    QByteArray memoBlocks(kMemoBlock, '\0');
    memoBlocks[16] = 0x03;
    // An empty value is blanks in any field, as dBase writes it: shapelib's markers (asterisks,
    // 00000000, ?) are read by other programs as a value that did not fit, a date or false.
    const auto blank = [h](int r, int f) {
        int width = 0;
        DBFGetFieldInfo(h, f, nullptr, &width, nullptr);
        QByteArray spaces(std::max(width, 1), ' ');
        return DBFWriteAttributeDirectly(h, r, f, spaces.data()) != 0;
    };
    bool ok = true;
    for (int r = 0; r < table.rows.size() && ok; ++r) {
        const QVariantList& row = table.rows[r];
        for (int f = 0; f < table.fields.size() && ok; ++f) {
            const DbfField& fd = table.fields[f];
            const QVariant v = row.value(f);
            if (v.isNull() || !v.isValid() ||
                (v.typeId() == QMetaType::QString && v.toString().isEmpty() &&
                 fd.type != DbfField::Text)) {
                ok = blank(r, f);
                continue;
            }
            if (memo[f]) {
                const QString s = v.toString();
                if (s.isEmpty()) {
                    ok = blank(r, f);
                    continue;
                }
                const qsizetype block = memoBlocks.size() / kMemoBlock;
                memoBlocks += encoded(s) + "\x1A\x1A";
                memoBlocks.resize((memoBlocks.size() + kMemoBlock - 1) / kMemoBlock * kMemoBlock,
                                  '\0');
                QByteArray number = QByteArray::number(block).rightJustified(kMemoWidth, ' ');
                ok = DBFWriteAttributeDirectly(h, r, f, number.data());
                continue;
            }
            switch (fd.type) {
                case DbfField::Text: {
                    // Cut at a character boundary so no half character is stored.
                    QString s = v.toString();
                    while (encoded(s).size() > fd.width)
                        s.chop(s.size() > 1 && s.back().isLowSurrogate() ? 2 : 1);
                    ok = DBFWriteStringAttribute(h, r, f, encoded(s).constData());
                    break;
                }
                case DbfField::Number: {
                    bool isNum = false;
                    const double d = v.toDouble(&isNum);
                    const QString t = numberText(d, fd.decimals);
                    if (!isNum || !std::isfinite(d) || t.size() > fd.width)
                        ok = blank(r, f);
                    else
                        ok = DBFWriteDoubleAttribute(h, r, f, d);
                    break;
                }
                case DbfField::Date: {
                    QDate d =
                        v.typeId() == QMetaType::QDate ? v.toDate() : text::parseDate(v.toString());
                    if (!d.isValid() && v.typeId() == QMetaType::QDateTime)
                        d = v.toDateTime().date();
                    QByteArray ymd = d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
                    ok = d.isValid() ? DBFWriteAttributeDirectly(h, r, f, ymd.data()) : blank(r, f);
                    break;
                }
                case DbfField::Logical:
                    ok = DBFWriteLogicalAttribute(h, r, f, v.toBool() ? 'T' : 'F');
                    break;
            }
        }
    }
    DBFClose(h);
    if (ok && memo.contains(true)) {
        const quint32 next = static_cast<quint32>(memoBlocks.size() / kMemoBlock);
        for (int i = 0; i < 4; ++i)
            memoBlocks[i] = static_cast<char>(next >> (8 * i) & 0xFF);
        const QFileInfo info(path);
        const QString memoPath =
            info.path() + u'/' + info.completeBaseName() +
            (info.suffix() == info.suffix().toUpper() ? QStringLiteral(".DBT")
                                                      : QStringLiteral(".dbt"));
        QFile tableFile(path);
        QFile memoFile(memoPath);
        // The version byte of a dBase III table with memos.
        ok = tableFile.open(QIODevice::ReadWrite) && tableFile.write("\x83", 1) == 1 &&
             memoFile.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
             memoFile.write(memoBlocks) == memoBlocks.size();
        if (!ok)
            QFile::remove(memoPath);
    }
    // The code page stated beside the table; a .cpg left from an earlier table would misname it.
    const QFileInfo info(path);
    const QString cpgPath = info.path() + u'/' + info.completeBaseName() +
                            (info.suffix() == info.suffix().toUpper() ? QStringLiteral(".CPG")
                                                                      : QStringLiteral(".cpg"));
    if (const QString old = besideFile(path, QStringLiteral("cpg")); !old.isEmpty())
        QFile::remove(old);
    if (ok && !gbk) {
        QFile cpg(cpgPath);
        ok = cpg.open(QIODevice::WriteOnly | QIODevice::Truncate) && cpg.write("GB18030") == 7;
    }
    if (!ok) {
        QFile::remove(path);
        QFile::remove(cpgPath);
        return fail(QStringLiteral("写入文件出错：") + path);
    }
    return true;
}

int dbfLanguageDriver(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = f.read(32);
    return head.size() < 32 ? -1 : static_cast<unsigned char>(head[29]);
}

bool readDbf(const QString& path, DbfTable* out, QString* error,
             const std::function<bool(int)>& keepGoing) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("文件 ") + path + QStringLiteral(" 不是有效的DBF文件：") + why;
        return false;
    };
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(QStringLiteral("文件不存在"));
    if (info.size() < 33 || info.size() > kMaxFileBytes)
        return fail(QStringLiteral("文件大小不对"));
    // The header's own sizes are checked against the file before shapelib reads it; a count of
    // records past the file's end is cut to its whole records.
    QByteArray head;
    quint32 wholeRecords = 0;
    QString cutNote;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("不能打开"));
        head = f.read(32);
        const auto u8 = [&](int i) {
            return static_cast<quint32>(static_cast<unsigned char>(head[i]));
        };
        const quint32 records = u8(4) | (u8(5) << 8) | (u8(6) << 16) | (u8(7) << 24);
        const quint32 headerLen = u8(8) | (u8(9) << 8);
        const quint32 recordLen = u8(10) | (u8(11) << 8);
        // dBase 7 (version 4, with memos 0x8C) keeps field descriptors of 48 bytes after a
        // longer header, which dBase III's reading would take for other fields.
        if (u8(0) == 0x04 || u8(0) == 0x8C)
            return fail(
                QStringLiteral("是dBase 7格式，不能读取。请在dBase或Excel中"
                               "另存为dBase III或dBase IV格式后再导入"));
        if (headerLen < 33 || recordLen < 1 || headerLen > info.size()) {
            // dBase II (version byte 2) keeps another header, its field names where dBase III
            // keeps these sizes.
            if (u8(0) == 0x02)
                return fail(
                    QStringLiteral("是dBase II格式，不能读取。请在dBase、FoxPro或Excel中"
                                   "另存为dBase III格式后再导入"));
            return fail(QStringLiteral("文件头与文件大小不符"));
        }
        head += f.read(headerLen - 32);
        wholeRecords = static_cast<quint32>((quint64(info.size()) - headerLen) / recordLen);
        // A table that ends with its end mark after its records is whole and its count lies;
        // one cut short (in copying, by a program stopped while writing) keeps its whole records.
        const qint64 end = headerLen + qint64{wholeRecords} * recordLen;
        if (records > wholeRecords && info.size() == end + 1 && f.seek(end) && f.read(1) == "\x1A")
            return fail(QStringLiteral("文件头与文件大小不符"));
        if (records > wholeRecords)
            cutNote = QStringLiteral(
                          "文件头记有%1条记录，文件只有前%2条是完整的，读入了这%2条；"
                          "其后的记录已丢失。")
                          .arg(records)
                          .arg(wholeRecords);
    }
    // Visual FoxPro tables keep binary numbers, date-times and a column of null flags.
    const auto version = static_cast<unsigned char>(head[0]);
    const bool visualFox = version == 0x30 || version == 0x31 || version == 0x32;
    const QByteArray local = QFile::encodeName(path);
    DBFHandle h = DBFOpen(local.constData(), "rb");
    if (!h)
        return fail(QStringLiteral("不能打开"));
    DbfTable t;
    const int nFields = DBFGetFieldCount(h);
    QList<char> native;
    QList<int> offsets;    // of each field in the raw record, after the deletion mark
    QList<int> nullBits;   // of each field in the null flags; -1: never null
    QList<int> shown;      // the fields read, without the null flags
    int nullFlags = -1;    // the field of the null flags
    bool widened = false;  // a field longer than shapelib takes it: every value read raw
    int offset = 1;
    int bits = 0;
    QList<QByteArray> rawNames;
    for (int f = 0; f < nFields; ++f) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(h, f, name, &width, &decimals);
        const char kind = DBFGetNativeFieldType(h, f);
        const qsizetype flagsAt = 32 + 32 * static_cast<qsizetype>(f) + 18;
        const auto flags =
            static_cast<unsigned char>(flagsAt < head.size() ? head.at(flagsAt) : char(0));
        DbfField fd;
        fd.width = width;
        fd.decimals = decimals;
        // Clipper keeps a character field's length past 255 in its decimals byte.
        if (kind == 'C' && flagsAt - 1 < head.size() && head.at(flagsAt - 1) != 0) {
            fd.width = static_cast<unsigned char>(head.at(flagsAt - 2)) +
                       256 * static_cast<unsigned char>(head.at(flagsAt - 1));
            fd.decimals = 0;
            widened = true;
        }
        const bool binary = visualFox && (kind == 'I' || kind == 'Y' || kind == 'B') && width >= 4;
        fd.type = (kind == 'N' || kind == 'F' || binary)      ? DbfField::Number
                  : kind == 'D' || (visualFox && kind == 'T') ? DbfField::Date
                  : kind == 'L'                               ? DbfField::Logical
                                                              : DbfField::Text;
        if (kind == 'Y')
            fd.decimals = 4;
        // Variable-length fields take a flag for their length before their null flag.
        if (visualFox && (kind == 'V' || kind == 'Q'))
            ++bits;
        nullBits << (visualFox && (flags & 0x02) ? bits++ : -1);
        native << kind;
        offsets << offset;
        offset += fd.width;
        rawNames << QByteArray(name);
        if (visualFox && kind == '0')
            nullFlags = f;
        else
            shown << f;
        t.fields << fd;
    }
    // The raw record, as long as the fields say even where the header says less.
    const auto recordOf = [&](int r) {
        const char* tuple = DBFReadTuple(h, r);
        QByteArray record(tuple ? tuple : "", tuple ? std::min(offset, h->nRecordLength) : 0);
        record.resize(offset, ' ');
        return record;
    };
    // A field's text as shapelib gives it, or from the raw record where shapelib's widths are
    // not the table's.
    const auto fieldText = [&](int r, int f, const QByteArray& record) {
        if (!widened) {
            const char* raw = DBFReadStringAttribute(h, r, f);
            return raw ? QByteArray(raw) : QByteArray();
        }
        QByteArray bytes = record.mid(offsets[f], t.fields[f].width);
        const qsizetype end = bytes.indexOf('\0');
        return end < 0 ? bytes : bytes.left(end);
    };
    // Without a code page named, text that is all valid UTF-8 is UTF-8, otherwise GBK.
    QByteArray charset = dbfCharset(path);
    const int nRecords =
        static_cast<int>(std::min<qint64>(DBFGetRecordCount(h), qint64{wholeRecords}));
    // What the records would cost held, each field a cell as long as the record at most: a
    // table past the bound is refused before any is read.
    if (qint64{nRecords} * (qint64{nFields} * kHeldCellBytes + 2 * offset) > kMaxHeldBytes) {
        DBFClose(h);
        if (error)
            *error = QStringLiteral("文件") + path + tooMuchToHold(kMaxHeldBytes);
        return false;
    }
    if (charset.isEmpty()) {
        charset = "UTF-8";
        for (int r = 0; r < nRecords && charset == "UTF-8"; ++r)
            for (int f = 0; f < nFields; ++f) {
                if (native[f] != 'C')
                    continue;
                QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                const QString decodedText = utf8.decode(fieldText(r, f, recordOf(r)));
                if (utf8.hasError()) {
                    charset = "GBK";
                    break;
                }
            }
    }
    for (int f = 0; f < nFields; ++f)
        t.fields[f].name = decoded(rawNames[f], charset).trimmed();
    MemoFile memo(path);
    QSet<int> memoLeftOut;
    QMap<int, int> badText;  // field -> the first record whose text is not of the code page
    for (int r = 0; r < nRecords; ++r) {
        if (keepGoing && r % 4096 == 0 &&
            !keepGoing(static_cast<int>(qint64(r) * 1000 / nRecords))) {
            DBFClose(h);
            if (error)
                *error = QStringLiteral("读取已取消。");
            return false;
        }
        if (DBFIsRecordDeleted(h, r))
            continue;
        if (t.rows.size() == kMaxImportRows) {
            DBFClose(h);
            if (error)
                *error = QStringLiteral("文件") + path + tooManyRows(true);
            return false;
        }
        const QByteArray record = recordOf(r);
        const auto field = [&](int f) { return record.mid(offsets[f], t.fields[f].width); };
        const QByteArray flagBytes = nullFlags >= 0 ? field(nullFlags) : QByteArray();
        QVariantList row;
        for (int f : std::as_const(shown)) {
            const int bit = nullBits[f];
            if (bit >= 0 && bit / 8 < flagBytes.size() && (flagBytes[bit / 8] >> (bit % 8) & 1)) {
                row << QVariant();
                continue;
            }
            const QByteArray bytes = field(f);
            const auto le = [&bytes](int n) {
                quint64 v = 0;
                for (int i = n - 1; i >= 0; --i)
                    v = v << 8 | static_cast<unsigned char>(bytes.at(i));
                return v;
            };
            if (visualFox && bytes.size() >= 4 &&
                (native[f] == 'I' || native[f] == 'Y' || native[f] == 'B' || native[f] == 'T')) {
                if (native[f] == 'I') {
                    row << QVariant(static_cast<double>(static_cast<qint32>(le(4))));
                } else if (native[f] == 'Y' && bytes.size() >= 8) {
                    row << QVariant(static_cast<double>(static_cast<qint64>(le(8))) / 10000);
                } else if (native[f] == 'B' && bytes.size() >= 8) {
                    double d = 0;
                    const quint64 v = le(8);
                    std::memcpy(&d, &v, sizeof d);
                    row << (std::isfinite(d) ? QVariant(d) : QVariant());
                } else if (native[f] == 'T' && bytes.size() >= 8) {
                    // The day as a Julian day number, then milliseconds since midnight.
                    const auto day = static_cast<qint64>(le(4));
                    const quint64 ms = le(8) >> 32;
                    QDate d = day > 0 ? QDate::fromJulianDay(day) : QDate();
                    // To the nearest second: 13:35:38.999 is 13:35:39.
                    int seconds = static_cast<int>((ms + 500) / 1000);
                    if (seconds == 86'400) {
                        d = d.addDays(1);
                        seconds = 0;
                    }
                    row << (d.isValid() && ms < 86'400'000
                                ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
                                           QTime(0, 0).addSecs(seconds).toString(
                                               QStringLiteral("HH:mm:ss")))
                                : QVariant());
                } else {
                    row << QVariant();
                }
                continue;
            }
            if (native[f] == 'M') {
                // The block number: ten digits (dBase) or four bytes (Visual FoxPro).
                const int width = t.fields[f].width;
                const quint64 block = width == 4 ? le(4) : bytes.trimmed().toULongLong();
                if (block == 0) {
                    row << QVariant();
                } else if (!memo.isOpen()) {
                    memoLeftOut.insert(f);
                    row << QVariant();
                } else {
                    bool exact = true;
                    const QString text = decoded(memo.text(block), charset, &exact);
                    if (!exact)
                        badText.insert(f, std::min(badText.value(f, r + 1), r + 1));
                    row << (text.isEmpty() ? QVariant() : QVariant(text));
                }
                continue;
            }
            const QByteArray text = fieldText(r, f, record);
            // Blanks are dBase's empty value of any field; shapelib's markers are read as empty
            // too.
            if (text.trimmed().isEmpty() || (!widened && DBFIsAttributeNULL(h, r, f))) {
                row << QVariant();
                continue;
            }
            switch (t.fields[f].type) {
                case DbfField::Number: {
                    bool ok = false;
                    const double d = text.trimmed().toDouble(&ok);
                    row << (ok && std::isfinite(d) ? QVariant(d)
                                                   : QVariant(decoded(text, charset).trimmed()));
                    break;
                }
                case DbfField::Date: {
                    const QDate d = QDate::fromString(QString::fromLatin1(text.trimmed()),
                                                      QStringLiteral("yyyyMMdd"));
                    row << (d.isValid() ? QVariant(text::dateText(d)) : QVariant());
                    break;
                }
                case DbfField::Logical: {
                    const char c = text.isEmpty() ? '?' : text[0];
                    row << ((c == 'T' || c == 't' || c == 'Y' || c == 'y')   ? QVariant(true)
                            : (c == 'F' || c == 'f' || c == 'N' || c == 'n') ? QVariant(false)
                                                                             : QVariant());
                    break;
                }
                case DbfField::Text: {
                    bool exact = true;
                    row << decoded(text, charset, &exact).trimmed();
                    if (!exact)
                        badText.insert(f, std::min(badText.value(f, r + 1), r + 1));
                    break;
                }
            }
        }
        t.rows << row;
    }
    if (!cutNote.isEmpty())
        t.notes << cutNote;
    for (const int f : std::as_const(memoLeftOut))
        t.notes << QStringLiteral("备注字段%1的内容没有读取：找不到与表同名的.dbt或.fpt文件。")
                       .arg(t.fields[f].name);
    for (auto it = badText.cbegin(); it != badText.cend(); ++it)
        t.notes << QStringLiteral("字段%1第%2条记录起有不是%3编码的文字，读出的文字可能不对。")
                       .arg(t.fields[it.key()].name)
                       .arg(it.value())
                       .arg(QString::fromLatin1(charset));
    QList<DbfField> fields;
    for (int f : std::as_const(shown))
        fields << t.fields[f];
    t.fields = fields;
    DBFClose(h);
    *out = std::move(t);
    return true;
}

}  // namespace office
