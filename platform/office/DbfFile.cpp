#include "platform/office/DbfFile.h"

#include "platform/text/DateText.h"
#include "platform/text/Gbk.h"

#include <shapefil.h>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cmath>

namespace office {

namespace {

constexpr int kMaxTextWidth = 254;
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

QString numberText(double v, int decimals) {
    return QString::number(v, 'f', decimals);
}

}  // namespace

bool writeDbf(const QString& path, DbfTable table, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (table.fields.isEmpty())
        return fail(QStringLiteral("没有要导出的字段"));
    // Text widths from the longest value, in GBK bytes.
    for (int f = 0; f < table.fields.size(); ++f) {
        DbfField& fd = table.fields[f];
        if (fd.type == DbfField::Text && fd.width <= 0) {
            int w = 1;
            for (const QVariantList& row : table.rows)
                w = std::max(w, text::gbkLength(row.value(f).toString()));
            fd.width = std::min(w, kMaxTextWidth);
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
    for (const DbfField& fd : table.fields) {
        const QByteArray name = fieldName(fd.name, taken);
        int rc = -1;
        switch (fd.type) {
            case DbfField::Text:
                rc = DBFAddNativeFieldType(h, name.constData(), 'C', fd.width, 0);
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

bool readDbf(const QString& path, DbfTable* out, QString* error) {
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
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("不能打开"));
        const QByteArray head = f.read(32);
        const auto u8 = [&](int i) {
            return static_cast<quint32>(static_cast<unsigned char>(head[i]));
        };
        const quint32 records = u8(4) | (u8(5) << 8) | (u8(6) << 16) | (u8(7) << 24);
        const quint32 headerLen = u8(8) | (u8(9) << 8);
        const quint32 recordLen = u8(10) | (u8(11) << 8);
        if (headerLen < 33 || recordLen < 1 || headerLen > info.size() ||
            quint64(headerLen) + quint64(records) * recordLen > quint64(info.size()) + 1)
            return fail(QStringLiteral("文件头与文件大小不符"));
    }
    const QByteArray local = QFile::encodeName(path);
    DBFHandle h = DBFOpen(local.constData(), "rb");
    if (!h)
        return fail(QStringLiteral("不能打开"));
    DbfTable t;
    const int nFields = DBFGetFieldCount(h);
    QList<char> native;
    for (int f = 0; f < nFields; ++f) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(h, f, name, &width, &decimals);
        const char kind = DBFGetNativeFieldType(h, f);
        DbfField fd;
        fd.name = text::fromGbk(QByteArray(name)).trimmed();
        fd.width = width;
        fd.decimals = decimals;
        fd.type = (kind == 'N' || kind == 'F') ? DbfField::Number
                  : kind == 'D'                ? DbfField::Date
                  : kind == 'L'                ? DbfField::Logical
                                               : DbfField::Text;
        t.fields << fd;
        native << kind;
    }
    const int nRecords = DBFGetRecordCount(h);
    for (int r = 0; r < nRecords; ++r) {
        if (DBFIsRecordDeleted(h, r))
            continue;
        QVariantList row;
        for (int f = 0; f < nFields; ++f) {
            if (DBFIsAttributeNULL(h, r, f)) {
                row << QVariant();
                continue;
            }
            const char* raw = DBFReadStringAttribute(h, r, f);
            const QByteArray bytes = raw ? QByteArray(raw) : QByteArray();
            switch (t.fields[f].type) {
                case DbfField::Number:
                    row << bytes.trimmed().toDouble();
                    break;
                case DbfField::Date: {
                    const QDate d = QDate::fromString(QString::fromLatin1(bytes.trimmed()),
                                                      QStringLiteral("yyyyMMdd"));
                    row << (d.isValid() ? QVariant(text::dateText(d)) : QVariant());
                    break;
                }
                case DbfField::Logical: {
                    const char c = bytes.isEmpty() ? '?' : bytes[0];
                    row << ((c == 'T' || c == 't' || c == 'Y' || c == 'y')   ? QVariant(true)
                            : (c == 'F' || c == 'f' || c == 'N' || c == 'n') ? QVariant(false)
                                                                             : QVariant());
                    break;
                }
                case DbfField::Text:
                    row << text::fromGbk(bytes).trimmed();
                    break;
            }
        }
        t.rows << row;
    }
    DBFClose(h);
    *out = std::move(t);
    return true;
}

}  // namespace office
