#include "platform/office/SheetReaders.h"

#include "platform/office/BiffFormulas.h"
#include "platform/office/ChildRead.h"
#include "platform/office/ColumnLetters.h"

#include "platform/text/Gbk.h"

#include <freexl.h>
#include <QDataStream>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <optional>

namespace office {

namespace {
QString fileError(const QString& path, const QString& why) {
    return QStringLiteral("文件%1%2").arg(path, why);
}

// A book with a password, whether the file is an .xls or an encrypted .xlsx package.
const QString kPassword = QStringLiteral("有密码保护，不能读取。请在Excel中取消密码后再导入。");

const QString kOldExcel =
    QStringLiteral("是Excel 95或更早的格式，不支持，请另存为Excel 97-2003或.xlsx格式后再导入。");

// Whether a compound file holds a stream of this name (names are UTF-16 in its directory).
bool holdsStream(const QString& path, const QString& name) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray needle;
    for (const QChar c : name)
        needle += static_cast<char>(c.unicode()) + QByteArray(1, '\0');
    QByteArray carry;
    while (!f.atEnd()) {
        const QByteArray chunk = carry + f.read(1 << 20);
        if (chunk.contains(needle))
            return true;
        carry = chunk.right(needle.size());
    }
    return false;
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

// Where FreeXL cannot read a book, or what it gives wrongly (elapsed times without their days,
// numbers without the zeros of their format, formulas), our own reader's cells are taken.
void mendFromOwnReader(XlsxSheet& sheet, const BiffBook& own) {
    for (qsizetype i = 0; i < own.sheets.size(); ++i) {
        const XlsxSheet& mine = own.sheets[i];
        if (mine.name != sheet.name)
            continue;
        sheet.hidden = mine.hidden;
        for (auto it = mine.cells.cbegin(); it != mine.cells.cend(); ++it) {
            const auto [r, c] = it.key();
            if (r >= kMaxImportRows || c >= kMaxImportColumns)
                continue;
            const auto theirs = sheet.cells.constFind(it.key());
            const bool formula = own.formulas.value(i).contains(it.key());
            const bool take =
                theirs == sheet.cells.cend()
                    ? formula
                    : !formula &&
                          ((theirs->kind == XlsxCell::Number && it->kind == XlsxCell::Text) ||
                           (theirs->kind == XlsxCell::Date && it->kind == XlsxCell::Date &&
                            theirs->text != it->text));
            if (!take)
                continue;
            sheet.cells.insert(it.key(), it.value());
            sheet.rowCount = std::max(sheet.rowCount, r + 1);
            sheet.columnCount = std::max(sheet.columnCount, c + 1);
        }
        return;
    }
}

// FreeXL itself, in the calling process; our own reader where FreeXL reads nothing.
bool readXlsHere(const QString& path, QList<XlsxSheet>* sheets, QString* error) {
    sheets->clear();
    QFile file(path);
    const BiffBook own = file.open(QIODevice::ReadOnly) ? readBiff(file.readAll()) : BiffBook();
    // Why nothing could be read: the book's own first record says whether it is too old; a sound
    // book whose worksheets hold no cell has no data.
    const bool noCells = own.version == kBiff8 && !own.sheets.isEmpty() &&
                         std::all_of(own.sheets.cbegin(), own.sheets.cend(),
                                     [](const XlsxSheet& s) { return s.cells.isEmpty(); });
    const auto refuse = [&](const QString& why) {
        if (error)
            *error =
                fileError(path, own.encrypted                             ? kPassword
                                : own.version > 0 && own.version < kBiff8 ? kOldExcel
                                : noCells ? QStringLiteral("没有数据：工作簿中没有填写任何单元格。")
                                          : why);
        return false;
    };
    const auto ownSheets = [&] {
        for (const XlsxSheet& s : own.sheets)
            if (!s.cells.isEmpty()) {
                for (XlsxSheet sheet : own.sheets) {
                    for (auto it = sheet.cells.begin(); it != sheet.cells.end();)
                        it =
                            it.key().first >= kMaxImportRows || it.key().second >= kMaxImportColumns
                                ? sheet.cells.erase(it)
                                : std::next(it);
                    sheet.rowCount = std::min(sheet.rowCount, kMaxImportRows);
                    sheet.columnCount = std::min(sheet.columnCount, kMaxImportColumns);
                    sheets->append(sheet);
                }
                return true;
            }
        return false;
    };
    // FreeXL reads a cut string table on into whatever follows, giving wrong texts unnoticed.
    if (own.version == kBiff8 && own.sharedStringsCut) {
        if (error)
            *error =
                fileError(path, QStringLiteral("已损坏：其中的共享字符串表（SST）与它记录的"
                                               "字符串数不符，文字不能正确读取。请在Excel或"
                                               "LibreOffice中打开并另存为.xlsx格式后再导入。"));
        return false;
    }
    // A book with a password is refused whatever FreeXL makes of it.
    if (own.encrypted)
        return refuse({});
    // FreeXL may take the older stream of a book that keeps two: the Workbook one is read.
    if (own.version == kBiff8 && own.bookBeside)
        return ownSheets() || refuse(QStringLiteral("没有可读的工作表。"));
    const void* handle = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (freexl_open(name.constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        return ownSheets() || refuse(QStringLiteral("不是可读的Excel 97-2003工作簿。"));
    }
    struct Closer {
        const void* h;
        ~Closer() { freexl_close(h); }
    } closer{handle};
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED) {
        if (error)
            *error = fileError(path, kPassword);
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
        mendFromOwnReader(sheet, own);
        sheets->append(sheet);
    }
    if (sheets->isEmpty())
        return ownSheets() || refuse(QStringLiteral("没有可读的工作表。"));
    if (noCells && std::all_of(sheets->cbegin(), sheets->cend(),
                               [](const XlsxSheet& s) { return s.cells.isEmpty(); })) {
        sheets->clear();
        return refuse({});
    }
    return true;
}

QByteArray packed(bool ok, const QList<XlsxSheet>& sheets, const QString& error) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << ok << error << static_cast<qint32>(sheets.size());
    for (const XlsxSheet& sheet : sheets) {
        s << sheet.name << sheet.hidden << static_cast<qint32>(sheet.rowCount)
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
        s >> sheet.name >> sheet.hidden >> rows >> cols >> cells;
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
QString protectedWorkbookReason(const QString& path) {
    if (holdsStream(path, QStringLiteral("EncryptedPackage")))
        return fileError(path, kPassword);
    return {};
}

bool readXls(const QString& path, QList<XlsxSheet>* sheets, QString* error,
             const std::function<bool()>& keepGoing) {
    sheets->clear();
    const QString refused = fileError(path, QStringLiteral("不是可读的Excel 97-2003工作簿。"));
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = refused;
        return false;
    }
    if (const QString why = protectedWorkbookReason(path); !why.isEmpty()) {
        if (error)
            *error = why;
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
        &bytes, 60'000, 512LL * 1024 * 1024, keepGoing);
    if (!finished || !unpacked(bytes, sheets, error)) {
        sheets->clear();
        if (error && (!finished || error->isEmpty()))
            *error = refused;
        return false;
    }
    return true;
}

namespace {
// UTF-16 written without a byte-order mark, told by its zero bytes: the high byte of each
// character of ASCII (digits, separators, line ends) is zero, and on the same side of every
// pair; no other encoding read here has zero bytes but a stray NUL. A text mostly of Chinese has
// few of them (its separators and line ends): there two or more must give a text that reads
// (whole characters, none unreadable, its lines ended) from bytes that are not UTF-8, which a
// stray NUL among other text does not.
std::optional<QString> unmarkedUtf16(const QByteArray& bytes) {
    const qsizetype n = std::min<qsizetype>(bytes.size(), 1 << 16) & ~qsizetype{1};
    qsizetype even = 0, odd = 0;
    for (qsizetype i = 0; i < n; ++i)
        if (bytes[i] == '\0')
            ++(i % 2 == 0 ? even : odd);
    const qsizetype pairs = n / 2;
    const qsizetype side = std::max(even, odd), other = std::min(even, odd);
    if (side == 0 || other * 8 > side)
        return std::nullopt;
    QStringDecoder utf16(odd > even ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                         QStringDecoder::Flag::Stateless);
    if (side * 4 >= pairs)
        return utf16.decode(bytes);
    if (side < 2)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    for (qsizetype at = 0; at < bytes.size() && !utf8.hasError(); at += 1 << 20) {
        const QString part = utf8.decode(
            QByteArrayView(bytes).sliced(at, std::min<qsizetype>(1 << 20, bytes.size() - at)));
    }
    if (!utf8.hasError())
        return std::nullopt;
    QString text = utf16.decode(bytes);
    const bool ended = text.contains(u'\n') || text.contains(u'\r');
    const bool controls = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t';
    });
    if (utf16.hasError() || !ended || controls || unreadableLine(text) > 0)
        return std::nullopt;
    return text;
}
}  // namespace

QString decodeText(const QByteArray& bytes, int* badLine, bool* gb18030, bool* big5) {
    if (badLine)
        *badLine = 0;
    if (gb18030)
        *gb18030 = false;
    if (big5)
        *big5 = false;
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    if (auto unmarked = unmarkedUtf16(bytes))
        return *std::move(unmarked);
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray body = marked ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    // The first line beyond ASCII (or the byte-order mark) says which encoding the file is in;
    // a UTF-8 file with a line in another encoding is named rather than read as mojibake.
    int line = 1;
    bool utf8Chosen = marked;
    for (qsizetype at = 0; at < body.size(); ++line) {
        qsizetype end = body.indexOf('\n', at);
        if (end < 0)
            end = body.size();
        const QByteArray l = body.sliced(at, end - at);
        at = end + 1;
        if (std::all_of(l.cbegin(), l.cend(), [](char c) { return (c & 0x80) == 0; }))
            continue;
        QStringDecoder check(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = check.decode(l);
        if (!check.hasError()) {
            utf8Chosen = true;
        } else if (utf8Chosen) {
            if (badLine)
                *badLine = line;
            break;
        } else {
            break;  // the first such line is not UTF-8: the file is GB18030
        }
    }
    if (utf8Chosen)
        return text;
    if (gb18030)
        *gb18030 = true;
    // Big5 text read as GB18030 gives characters of the private-use area (or bytes it cannot
    // read); where Big5 (as Windows writes it) reads the file cleanly, it is Big5.
    bool gbExact = false;
    const QString gb = text::fromCharset(body, "GB18030", &gbExact);
    if (gbExact && unreadableLine(gb) == 0)
        return gb;
    // Big5 as Windows writes it, then with Hong Kong's characters (which Windows' lacks).
    for (const char* charset : {"CP950", "BIG5-HKSCS"}) {
        bool big5Exact = false;
        const QString read = text::fromCharset(body, charset, &big5Exact);
        if (big5Exact && unreadableLine(read) == 0) {
            if (gb18030)
                *gb18030 = false;
            return read;
        }
    }
    // A text whose first line beyond ASCII is Big5, not GB18030: the first line Big5 cannot read
    // is named.
    const QList<QByteArray> raw = body.split('\n');
    const auto clean = [](const QByteArray& bytesOfLine, const char* charset) {
        bool exact = false;
        const QString read = text::fromCharset(bytesOfLine, charset, &exact);
        return exact && unreadableLine(read) == 0;
    };
    const auto first = std::find_if(raw.cbegin(), raw.cend(), [](const QByteArray& l) {
        return std::any_of(l.cbegin(), l.cend(), [](char c) { return (c & 0x80) != 0; });
    });
    if (badLine && first != raw.cend() && !clean(*first, "GB18030") &&
        clean(*first, "BIG5-HKSCS")) {
        for (qsizetype i = first - raw.cbegin(); i < raw.size(); ++i)
            if (!clean(raw[i], "BIG5-HKSCS")) {
                *badLine = static_cast<int>(i + 1);
                break;
            }
        if (gb18030)
            *gb18030 = false;
        if (big5)
            *big5 = true;
        return text::fromCharset(body, "BIG5-HKSCS");
    }
    // A byte not valid in GB18030 comes out as "?"; no byte of a character of it is "?" or a line
    // end, so the first line with more of them than its bytes hold is the first such line. Text
    // that also gives characters no text holds is in no encoding known here.
    if (badLine && !gbExact && unreadableLine(gb) == 0) {
        const QStringList lines = gb.split(u'\n');
        for (qsizetype i = 0; i < raw.size() && i < lines.size(); ++i)
            if (lines[i].count(u'?') > raw[i].count('?')) {
                *badLine = static_cast<int>(i + 1);
                break;
            }
    }
    return gb;
}

int unreadableLine(const QString& text) {
    int line = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\n' || (c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')))
            ++line;
        else if ((c >= 0xE000 && c <= 0xF8FF) || c == 0xFFFD)
            return line;
    }
    return 0;
}

namespace {
// The text a value ="…" shows (its doubled quotes single); the value itself when it is not one.
QString textOfFormula(const QString& value) {
    if (value.size() < 3 || !value.startsWith(u"=\"") || !value.endsWith(u'"'))
        return value;
    QString out;
    for (qsizetype i = 2; i + 1 < value.size(); ++i) {
        if (value[i] == u'"') {
            if (i + 2 >= value.size() || value[i + 1] != u'"')
                return value;  // a lone quote: not one text
            ++i;
        }
        out += value[i];
    }
    return out;
}
}  // namespace

QList<QStringList> parseDelimited(const QByteArray& bytes, QString* error,
                                  const std::function<bool(int)>& keepGoing, QList<int>* rowNumbers,
                                  TextReading* how) {
    if (rowNumbers)
        rowNumbers->clear();
    TextReading defaults;
    TextReading& reading = how ? *how : defaults;
    reading.rowsLeft = false;
    if (error)
        error->clear();
    // The bytes and their text are held while the cells are read.
    qsizetype held = bytes.size();
    const auto tooMuch = [&] {
        if (error)
            *error = tooMuchToHold(reading.maxHeldBytes);
        if (rowNumbers)
            rowNumbers->clear();
        return QList<QStringList>();
    };
    if (held + 2 * bytes.size() > reading.maxHeldBytes)
        return tooMuch();
    int badLine = 0;
    bool gb18030 = false;
    bool big5 = false;
    QString text = decodeText(bytes, &badLine, &gb18030, &big5);
    // DOS programs end a text file with an end-of-file byte (Ctrl+Z): no value of the last row.
    if (text.endsWith(QChar(0x1A)))
        text.chop(1);
    if (badLine > 0) {
        if (error)
            *error =
                (big5 ? QStringLiteral("第%1行含有Big5编码中无效的字节，没有读取。"
                                       "请把整个文件保存为同一种编码后再导入。")
                 : gb18030 ? QStringLiteral("第%1行含有GB18030(GBK)编码中无效的字节，没有读取。"
                                            "请把整个文件保存为同一种编码后再导入。")
                           : QStringLiteral("第%1行不是UTF-8文字，与前面各行的编码不同，没有读取。"
                                            "请把整个文件保存为同一种编码后再导入。"))
                    .arg(badLine);
        return {};
    }

    if (const int unreadable = unreadableLine(text); unreadable > 0) {
        if (error)
            *error = QStringLiteral(
                         "编码无法识别：第%1行有不能识别的文字。请把文件另存为UTF-8编码后再导入。")
                         .arg(unreadable);
        return {};
    }

    // A line ends at LF, CR LF or a CR alone (older Mac files).
    const auto lineEnd = [&text](qsizetype from) {
        for (qsizetype i = from; i < text.size(); ++i)
            if (text[i] == u'\n' || text[i] == u'\r')
                return i;
        return text.size();
    };
    qsizetype start = 0;
    int line = 1;
    const QString firstLine = text.left(lineEnd(0));
    QChar delimiter = u',';
    // Excel's first line "sep=;" names the delimiter and is no row.
    const bool named = firstLine.size() == 5 && firstLine.startsWith(u"sep=", Qt::CaseInsensitive);
    if (named) {
        delimiter = firstLine[4];
        start = firstLine.size() + (text.mid(firstLine.size(), 2) == u"\r\n" ? 2 : 1);
        line = 2;
    }
    if (!named && !reading.delimiter.isNull())
        delimiter = reading.delimiter;
    // The first line that holds one tells it (a statement's note lines above its table hold
    // none): the one it holds most of. Where the lines above it hold another character as often
    // as it does, they are a header separated by that, and what it holds is inside a value.
    QList<QStringView> above;
    for (qsizetype at = start, n = 0;
         !named && reading.delimiter.isNull() && at < text.size() && n < 50; ++n) {
        const qsizetype end = lineEnd(at);
        const QStringView l = QStringView(text).sliced(at, end - at);
        qsizetype best = 0;
        for (QChar d : {QChar(u','), QChar(u';'), QChar(u'\t'), QChar(u'|')})
            if (l.count(d) > best) {
                best = l.count(d);
                delimiter = d;
            }
        if (best > 0) {
            for (const QChar c : otherSeparators()) {
                const qsizetype times = l.count(c);
                if (c != u' ' && times > 0 && !above.isEmpty() &&
                    std::all_of(above.cbegin(), above.cend(),
                                [&](QStringView a) { return a.count(c) == times; })) {
                    delimiter = c;
                    break;
                }
            }
            break;
        }
        if (!l.trimmed().isEmpty())
            above << l;
        at = end + (text.mid(end, 2) == u"\r\n" ? 2 : 1);
    }

    QList<QStringList> rows;
    QStringList row;
    QString value;
    bool inQuotes = false;
    bool textFormula = false;  // the open quote followed a lone "=" (="0001")
    bool any = false;
    int quoteLine = 0;   // where the open quote began
    int wideLine = 0;    // the first line of more columns than are read
    int rowLine = line;  // where the row being read began
    int record = 0;      // the row being read, blank ones counted
    held += 2 * text.size();
    const auto take = [&] {
        held += heldCellBytes(value.size());
        row << value;
    };
    const auto endRow = [&] {
        if (any || !value.isEmpty() || !row.isEmpty()) {
            if (rowNumbers)
                *rowNumbers << record;
            take();
            if (row.size() > kMaxImportColumns) {
                row = row.mid(0, kMaxImportColumns);
                if (wideLine == 0)
                    wideLine = rowLine;
            }
            rows << row;
        }
        row.clear();
        value.clear();
        any = false;
        rowLine = line;
        ++record;
    };
    qsizetype i = start;
    bool cancelled = false;
    for (; i < text.size() && rows.size() < reading.maxRows && held <= reading.maxHeldBytes; ++i) {
        if (keepGoing && i % (1 << 20) == 0 &&
            !keepGoing(static_cast<int>(i * 1000 / text.size()))) {
            cancelled = true;
            break;
        }
        const QChar ch = text[i];
        const bool crAlone = ch == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n');
        if (ch == u'\n' || crAlone)
            ++line;
        if (inQuotes) {
            if (ch == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    value += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                    // ="0001" is the text 0001, as spreadsheet programs show it (web shops write
                    // codes so); with more after it, the field is read as it stands.
                    const QChar next = i + 1 < text.size() ? text[i + 1] : QChar(u'\n');
                    const bool whole = next == delimiter || next == u'\r' || next == u'\n';
                    if (textFormula && !whole)
                        value.prepend(u'=');
                    // So is a quoted value that is wholly ="0001" ("=""0001""" in the file).
                    if (!textFormula && whole)
                        value = textOfFormula(value);
                    textFormula = false;
                }
            } else {
                value += ch;
            }
        } else if (ch == u'"' && (value.isEmpty() || value == u"=")) {
            // A quote opens a quoted value only at its start; inside a value it is a character.
            textFormula = value == u"=";
            if (textFormula)
                value.clear();
            inQuotes = true;
            quoteLine = line;
            any = true;
        } else if (ch == delimiter) {
            take();
            value.clear();
            any = true;
        } else if (ch == u'\n' || crAlone) {
            endRow();
        } else if (ch != u'\r') {
            value += ch;
        }
    }
    const bool cut =
        rows.size() >= reading.maxRows && !QStringView(text).sliced(i).trimmed().isEmpty();
    reading.rowsLeft = cut;
    if (!cut)
        endRow();
    if (held > reading.maxHeldBytes)
        return tooMuch();
    if (error) {
        if (cancelled)
            *error = QStringLiteral("读取已取消。");
        else if (inQuotes)
            *error =
                QStringLiteral("第%1行的引号没有结束，其后的内容都会被当作一个值。").arg(quoteLine);
        else if (cut)
            *error =
                QStringLiteral("超过%1行，没有读取。请分成几个文件导入。").arg(reading.maxRows);
        else if (wideLine > 0)
            *error = QStringLiteral("第%1行超过%2列，只能读到第%2列（%3列），没有读取。")
                         .arg(wideLine)
                         .arg(kMaxImportColumns)
                         .arg(columnLetters(kMaxImportColumns));
    }
    return rows;
}

bool readCsv(const QString& path, QList<QStringList>* rows, QString* error,
             const std::function<bool(int)>& keepGoing, QList<int>* rowNumbers, TextReading* how) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = fileError(path, QStringLiteral("不能打开。"));
        return false;
    }
    if (f.size() > kMaxTextBytes) {
        if (error)
            *error =
                fileError(path, QStringLiteral("太大（%1 MB），超过文本文件的上限%2 MB，没有读取。"
                                               "请分成几个文件导入。")
                                    .arg(f.size() / (1024 * 1024))
                                    .arg(kMaxTextBytes / (1024 * 1024)));
        return false;
    }
    QString why;
    *rows = parseDelimited(f.readAll(), &why, keepGoing, rowNumbers, how);
    if (!why.isEmpty()) {
        rows->clear();
        if (error)
            *error = fileError(path, why);
        return false;
    }
    return true;
}

}  // namespace office
