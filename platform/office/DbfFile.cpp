#include "platform/office/DbfFile.h"

#include "platform/text/DateText.h"
#include "platform/text/Gbk.h"

#include <shapefil.h>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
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
constexpr int kNumberWidth = 20;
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
        return page == 65001 ? QByteArray("UTF-8")
               : page == 936 ? QByteArray("GBK")
                             : "CP" + QByteArray::number(page);
    return name == "UTF8" ? QByteArray("UTF-8") : name;
}

// The code page of a language driver byte; empty for 0 or one not known.
QByteArray charsetOfDriver(int driver) {
    switch (driver) {
        case 0x01:
            return "CP437";
        case 0x02:
        case 0x37:
            return "CP850";
        case 0x03:
        case 0x57:
        case 0x58:
        case 0x59:
            return "CP1252";
        case 0x13:
        case 0x7B:
            return "CP932";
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
            return "BIG5";
        case 0x64:
            return "CP852";
        case 0xC8:
            return "CP1250";
        case 0xC9:
            return "CP1251";
        case 0xCA:
            return "CP1254";
        case 0xCB:
            return "CP1253";
        default:
            return {};
    }
}

QString decoded(const QByteArray& bytes, const QByteArray& charset) {
    if (charset == "UTF-8")
        return QString::fromUtf8(bytes);
    if (charset == "GBK")
        return text::fromGbk(bytes);
    const QString out = text::fromCharset(bytes, charset.constData());
    // A code page iconv does not know: GBK, as before.
    return out.isEmpty() && !bytes.isEmpty() ? text::fromGbk(bytes) : out;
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

bool writeDbf(const QString& path, DbfTable table, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (table.fields.isEmpty())
        return fail(QStringLiteral("没有要导出的字段"));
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
                w = std::max(w, text::gbkLength(row.value(f).toString()));
            memo[f] = w > kMaxTextWidth;
            fd.width = memo[f] ? kMemoWidth : w;
        }
        if (fd.type == DbfField::Number && fd.width <= 0)
            fd.width = kNumberWidth;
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
    bool ok = true;
    for (int r = 0; r < table.rows.size() && ok; ++r) {
        const QVariantList& row = table.rows[r];
        for (int f = 0; f < table.fields.size() && ok; ++f) {
            const DbfField& fd = table.fields[f];
            const QVariant v = row.value(f);
            if (v.isNull() || !v.isValid() ||
                (v.typeId() == QMetaType::QString && v.toString().isEmpty() &&
                 fd.type != DbfField::Text)) {
                ok = DBFWriteNULLAttribute(h, r, f);
                continue;
            }
            if (memo[f]) {
                const QString s = v.toString();
                if (s.isEmpty()) {
                    ok = DBFWriteNULLAttribute(h, r, f);
                    continue;
                }
                const qsizetype block = memoBlocks.size() / kMemoBlock;
                memoBlocks += text::toGbk(s) + "\x1A\x1A";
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
                    while (text::gbkLength(s) > fd.width)
                        s.chop(1);
                    ok = DBFWriteStringAttribute(h, r, f, text::toGbk(s).constData());
                    break;
                }
                case DbfField::Number: {
                    bool isNum = false;
                    const double d = v.toDouble(&isNum);
                    const QString t = numberText(d, fd.decimals);
                    if (!isNum || !std::isfinite(d) || t.size() > fd.width)
                        ok = DBFWriteNULLAttribute(h, r, f);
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
                    ok = d.isValid() ? DBFWriteAttributeDirectly(h, r, f, ymd.data())
                                     : DBFWriteNULLAttribute(h, r, f);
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
    if (!ok) {
        QFile::remove(path);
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
    // The header's own sizes are checked against the file before shapelib reads it.
    QByteArray head;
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
        if (headerLen < 33 || recordLen < 1 || headerLen > info.size() ||
            quint64(headerLen) + quint64(records) * recordLen > quint64(info.size()) + 1)
            return fail(QStringLiteral("文件头与文件大小不符"));
        head += f.read(headerLen - 32);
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
    QList<int> offsets;   // of each field in the raw record, after the deletion mark
    QList<int> nullBits;  // of each field in the null flags; -1: never null
    QList<int> shown;     // the fields read, without the null flags
    int nullFlags = -1;   // the field of the null flags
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
        offset += width;
        rawNames << QByteArray(name);
        if (visualFox && kind == '0')
            nullFlags = f;
        else
            shown << f;
        t.fields << fd;
    }
    // Without a code page named, text that is all valid UTF-8 is UTF-8, otherwise GBK.
    QByteArray charset = dbfCharset(path);
    const int nRecords = DBFGetRecordCount(h);
    if (charset.isEmpty()) {
        charset = "UTF-8";
        for (int r = 0; r < nRecords && charset == "UTF-8"; ++r)
            for (int f = 0; f < nFields; ++f) {
                if (native[f] != 'C')
                    continue;
                const char* raw = DBFReadStringAttribute(h, r, f);
                QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                const QString decodedText = utf8.decode(QByteArray(raw ? raw : ""));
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
        // The raw record, as long as the fields say even where the header says less.
        const char* tuple = DBFReadTuple(h, r);
        QByteArray record(tuple ? tuple : "", tuple ? std::min(offset, h->nRecordLength) : 0);
        record.resize(offset, ' ');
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
                    const QDate d = day > 0 ? QDate::fromJulianDay(day) : QDate();
                    row << (d.isValid() && ms < 86'400'000
                                ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
                                           QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms))
                                               .toString(QStringLiteral("HH:mm:ss")))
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
                    const QString text = decoded(memo.text(block), charset);
                    row << (text.isEmpty() ? QVariant() : QVariant(text));
                }
                continue;
            }
            if (DBFIsAttributeNULL(h, r, f)) {
                row << QVariant();
                continue;
            }
            const char* raw = DBFReadStringAttribute(h, r, f);
            const QByteArray text = raw ? QByteArray(raw) : QByteArray();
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
                case DbfField::Text:
                    row << decoded(text, charset).trimmed();
                    break;
            }
        }
        t.rows << row;
    }
    for (const int f : std::as_const(memoLeftOut))
        t.notes << QStringLiteral("备注字段%1的内容没有读取：找不到与表同名的.dbt或.fpt文件。")
                       .arg(t.fields[f].name);
    QList<DbfField> fields;
    for (int f : std::as_const(shown))
        fields << t.fields[f];
    t.fields = fields;
    DBFClose(h);
    *out = std::move(t);
    return true;
}

}  // namespace office
