#include "platform/office/SheetReaders.h"

#include "platform/office/ChildRead.h"

#include "platform/text/Gbk.h"

#include <freexl.h>
#include <QDataStream>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace office {

namespace {
QString fileError(const QString& path, const QString& why) {
    return QStringLiteral("文件%1%2").arg(path, why);
}

XlsxCell cellOf(const FreeXL_CellValue& v) {
    XlsxCell c;
    switch (v.type) {
        case FREEXL_CELL_INT:
            c.kind = XlsxCell::Number;
            c.number = v.value.int_value;
            c.text = QString::number(v.value.int_value);
            break;
        case FREEXL_CELL_DOUBLE:
            c.kind = XlsxCell::Number;
            c.number = v.value.double_value;
            c.text = QString::number(v.value.double_value, 'g', 15);
            break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            if (v.value.text_value)
                c.text = QString::fromUtf8(v.value.text_value);
            c.kind = v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT ? XlsxCell::Text
                                                                                  : XlsxCell::Date;
            if (c.kind == XlsxCell::Date) {
                const QDate d = QDate::fromString(c.text.left(10), QStringLiteral("yyyy-MM-dd"));
                if (d.isValid())
                    c.number = QDate(1899, 12, 30).daysTo(d);
            }
            break;
        default:
            break;
    }
    return c;
}

// FreeXL itself, in the calling process.
bool readXlsHere(const QString& path, QList<XlsxSheet>* sheets, QString* error) {
    sheets->clear();
    const void* handle = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (freexl_open(name.constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        if (error)
            *error = fileError(path, QStringLiteral("不是可读的Excel 97-2003工作簿。"));
        return false;
    }
    struct Closer {
        const void* h;
        ~Closer() { freexl_close(h); }
    } closer{handle};
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED) {
        if (error)
            *error = fileError(path, QStringLiteral("设有密码，不能读取。"));
        return false;
    }
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        count = 0;
    for (unsigned int s = 0; s < count && s < 256; ++s) {
        XlsxSheet sheet;
        const char* sheetName = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(s), &sheetName) ==
                FREEXL_OK &&
            sheetName)
            sheet.name = QString::fromUtf8(sheetName);
        if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(s)) != FREEXL_OK)
            continue;
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
            continue;
        rows = std::min<unsigned int>(rows, kMaxImportRows);
        cols = std::min<unsigned short>(cols, kMaxImportColumns);
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                    continue;
                const XlsxCell cell = cellOf(v);
                if (cell.kind == XlsxCell::Empty)
                    continue;
                sheet.cells.insert({static_cast<int>(r), static_cast<int>(c)}, cell);
                sheet.rowCount = std::max(sheet.rowCount, static_cast<int>(r) + 1);
                sheet.columnCount = std::max(sheet.columnCount, static_cast<int>(c) + 1);
            }
        sheets->append(sheet);
    }
    if (sheets->isEmpty()) {
        if (error)
            *error = fileError(path, QStringLiteral("没有可读的工作表。"));
        return false;
    }
    return true;
}

QByteArray packed(bool ok, const QList<XlsxSheet>& sheets, const QString& error) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << ok << error << static_cast<qint32>(sheets.size());
    for (const XlsxSheet& sheet : sheets) {
        s << sheet.name << static_cast<qint32>(sheet.rowCount)
          << static_cast<qint32>(sheet.columnCount) << static_cast<qint32>(sheet.cells.size());
        for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it)
            s << static_cast<qint32>(it.key().first) << static_cast<qint32>(it.key().second)
              << static_cast<qint32>(it->kind) << it->text << it->number;
    }
    return out;
}

bool unpacked(const QByteArray& bytes, QList<XlsxSheet>* sheets, QString* error) {
    QDataStream s(bytes);
    bool ok = false;
    QString why;
    qint32 count = 0;
    s >> ok >> why >> count;
    for (qint32 i = 0; i < count && s.status() == QDataStream::Ok && i < 256; ++i) {
        XlsxSheet sheet;
        qint32 rows = 0, cols = 0, cells = 0;
        s >> sheet.name >> rows >> cols >> cells;
        sheet.rowCount = rows;
        sheet.columnCount = cols;
        for (qint32 c = 0; c < cells && s.status() == QDataStream::Ok; ++c) {
            qint32 r = 0, col = 0, kind = 0;
            XlsxCell cell;
            s >> r >> col >> kind >> cell.text >> cell.number;
            cell.kind = static_cast<XlsxCell::Kind>(std::clamp(kind, 0, 5));
            sheet.cells.insert({r, col}, cell);
        }
        sheets->append(sheet);
    }
    if (s.status() != QDataStream::Ok)
        return false;
    if (error)
        *error = why;
    return ok;
}
}  // namespace

// FreeXL is not safe on every damaged file (memory faults were found by the mutation test), so
// it reads in a child process: a fault there ends the child, and the file is refused.
bool readXls(const QString& path, QList<XlsxSheet>* sheets, QString* error) {
    sheets->clear();
    const QString refused = fileError(path, QStringLiteral("不是可读的Excel 97-2003工作簿。"));
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = refused;
        return false;
    }
    QByteArray bytes;
    const bool finished = readInChild(
        [&path] {
            QList<XlsxSheet> read;
            QString why;
            const bool ok = readXlsHere(path, &read, &why);
            return packed(ok, read, why);
        },
        &bytes, 60'000, 512LL * 1024 * 1024);
    if (!finished || !unpacked(bytes, sheets, error)) {
        sheets->clear();
        if (error && (!finished || error->isEmpty()))
            *error = refused;
        return false;
    }
    return true;
}

QList<QStringList> parseDelimited(const QByteArray& bytes) {
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (utf8.hasError())
        text = text::fromGbk(body);

    const QString firstLine = text.left(text.indexOf(u'\n'));
    QChar delimiter = u',';
    qsizetype best = firstLine.count(u',');
    for (QChar d : {QChar(u';'), QChar(u'\t')})
        if (firstLine.count(d) > best) {
            best = firstLine.count(d);
            delimiter = d;
        }

    QList<QStringList> rows;
    QStringList row;
    QString value;
    bool inQuotes = false;
    bool any = false;
    const auto endRow = [&] {
        if (any || !value.isEmpty() || !row.isEmpty()) {
            row << value;
            if (row.size() > kMaxImportColumns)
                row = row.mid(0, kMaxImportColumns);
            rows << row;
        }
        row.clear();
        value.clear();
        any = false;
    };
    for (qsizetype i = 0; i < text.size() && rows.size() < kMaxImportRows; ++i) {
        const QChar ch = text[i];
        if (inQuotes) {
            if (ch == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    value += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                value += ch;
            }
        } else if (ch == u'"') {
            inQuotes = true;
            any = true;
        } else if (ch == delimiter) {
            row << value;
            value.clear();
            any = true;
        } else if (ch == u'\n') {
            endRow();
        } else if (ch != u'\r') {
            value += ch;
        }
    }
    if (rows.size() < kMaxImportRows)
        endRow();
    return rows;
}

bool readCsv(const QString& path, QList<QStringList>* rows, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = fileError(path, QStringLiteral("不能打开。"));
        return false;
    }
    // Text files beyond this size are not imports of master data.
    constexpr qint64 kMaxBytes = 256LL * 1024 * 1024;
    if (f.size() > kMaxBytes) {
        if (error)
            *error = fileError(path, QStringLiteral("太大。"));
        return false;
    }
    *rows = parseDelimited(f.readAll());
    return true;
}

}  // namespace office
