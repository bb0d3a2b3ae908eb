#include "platform/office/XlsxReader.h"

#include <zip.h>
#include <QDate>
#include <QHash>
#include <QXmlStreamReader>
#include <cmath>

namespace office {

namespace {
// Bounds of what a file may ask for: Excel's own sheet size, and a cap on each part's
// uncompressed size so that a small hostile file cannot exhaust memory.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr qsizetype kMaxEntryBytes = 128 * 1024 * 1024;
constexpr double kMaxSerial = 2958465;  // 9999-12-31

// An entry's bytes; false when it is missing, unreadable or larger than the cap.
QByteArray readEntry(zip_t* z, const QString& name, bool* ok) {
    *ok = false;
    zip_file_t* f = zip_fopen(z, name.toUtf8().constData(), 0);
    if (!f)
        return {};
    QByteArray out;
    char buf[8192];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) {
        if (out.size() + n > kMaxEntryBytes) {
            zip_fclose(f);
            return {};
        }
        out.append(buf, static_cast<qsizetype>(n));
    }
    zip_fclose(f);
    *ok = n >= 0;
    return out;
}

bool isDateFormat(int id, const QString& code) {
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47))
        return true;
    QString plain;
    bool quoted = false;
    for (const QChar c : code) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted)
            plain += c.toLower();
    }
    return plain.contains(u'y') || plain.contains(u'd');
}

// A date serial as text; the caller checks the range (0 to kMaxSerial).
QString serialText(double serial) {
    const auto days = static_cast<qint64>(serial);
    const QString day = QDate(1899, 12, 30).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    const double frac = serial - static_cast<double>(days);
    if (frac < 1e-9)
        return day;
    const int secs = static_cast<int>(frac * 86400 + 0.5);
    return day + u' ' + QTime(0, 0).addSecs(secs).toString(QStringLiteral("HH:mm:ss"));
}

XlsxSheet readSheet(const QByteArray& xml, const QStringList& shared,
                    const QList<bool>& dateStyle) {
    XlsxSheet sheet;
    QXmlStreamReader x(xml);
    int row = 0, col = 0, style = 0;
    QString type;
    XlsxCell cell;
    while (!x.atEnd()) {
        const auto t = x.readNext();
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
            } else if (x.name() == u"c") {
                // A cell whose address is not a cell of a sheet is skipped.
                if (!parseCellRef(a.value(QStringLiteral("r")).toString(), &row, &col))
                    row = -1;
                type = a.value(QStringLiteral("t")).toString();
                style = a.value(QStringLiteral("s")).toInt();
                cell = XlsxCell();
            } else if (x.name() == u"f") {
                cell.kind = XlsxCell::Formula;
                cell.text = x.readElementText();
            } else if (x.name() == u"v" && cell.kind != XlsxCell::Formula) {
                const QString v = x.readElementText();
                bool numeric = false;
                const double number = v.toDouble(&numeric);
                numeric = numeric && std::isfinite(number);
                cell.text = v;
                cell.number = numeric ? number : 0;
                if (type == u"s") {
                    cell.kind = XlsxCell::Text;
                    cell.text = shared.value(v.toInt());
                } else if (type == u"b") {
                    cell.kind = XlsxCell::Boolean;
                } else if (type == u"str") {
                    cell.kind = XlsxCell::Text;
                } else if (!numeric) {
                    cell.kind = XlsxCell::Text;  // not a number: kept as it stands
                } else if (dateStyle.value(style) && number >= 0 && number <= kMaxSerial) {
                    cell.kind = XlsxCell::Date;
                    cell.text = serialText(cell.number);
                } else {
                    cell.kind = XlsxCell::Number;
                }
            } else if (x.name() == u"t" && type == u"inlineStr") {
                cell.kind = XlsxCell::Text;
                cell.text += x.readElementText();
            }
        } else if (t == QXmlStreamReader::EndElement && x.name() == u"c" &&
                   cell.kind != XlsxCell::Empty && row >= 0) {
            sheet.cells.insert({row, col}, cell);
            sheet.rowCount = std::max(sheet.rowCount, row + 1);
            sheet.columnCount = std::max(sheet.columnCount, col + 1);
        }
    }
    return sheet;
}
}  // namespace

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

bool XlsxReader::open(const QString& path) {
    m_sheets.clear();
    m_error.clear();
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
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* src = zip_source_buffer_create(bytes.constData(),
                                                 static_cast<zip_uint64_t>(bytes.size()), 0, &ze);
    zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY, &ze) : nullptr;
    zip_error_fini(&ze);
    if (!z) {
        if (src)
            zip_source_free(src);
        m_error = QStringLiteral("不是xlsx文件");
        return false;
    }
    return read(z);
}

bool XlsxReader::read(zip_t* z) {
    bool ok = false;
    QList<QPair<QString, QString>> sheets;  // name, relationship id
    QXmlStreamReader wb(readEntry(z, QStringLiteral("xl/workbook.xml"), &ok));
    while (!wb.atEnd())
        if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == u"sheet")
            sheets << qMakePair(wb.attributes().value(QStringLiteral("name")).toString(),
                                wb.attributes().value(QStringLiteral("r:id")).toString());
    QHash<QString, QString> targets;
    QXmlStreamReader rels(readEntry(z, QStringLiteral("xl/_rels/workbook.xml.rels"), &ok));
    while (!rels.atEnd())
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == u"Relationship")
            targets.insert(rels.attributes().value(QStringLiteral("Id")).toString(),
                           rels.attributes().value(QStringLiteral("Target")).toString());
    QStringList shared;
    QXmlStreamReader ss(readEntry(z, QStringLiteral("xl/sharedStrings.xml"), &ok));
    QString cur;
    while (!ss.atEnd()) {
        const auto t = ss.readNext();
        if (t == QXmlStreamReader::StartElement && ss.name() == u"si")
            cur.clear();
        else if (t == QXmlStreamReader::StartElement && ss.name() == u"t")
            cur += ss.readElementText();
        else if (t == QXmlStreamReader::EndElement && ss.name() == u"si")
            shared << cur;
    }
    QList<bool> dateStyle;
    QHash<int, QString> codes;
    bool inXfs = false;
    QXmlStreamReader st(readEntry(z, QStringLiteral("xl/styles.xml"), &ok));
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
                dateStyle << isDateFormat(id, codes.value(id));
            }
        } else if (t == QXmlStreamReader::EndElement && st.name() == u"cellXfs") {
            inXfs = false;
        }
    }
    for (const auto& [name, rid] : sheets) {
        QString target = targets.value(rid);
        target = target.startsWith(u'/') ? target.mid(1) : u"xl/" + target;
        const QByteArray xml = readEntry(z, target, &ok);
        if (!ok) {
            m_error = QStringLiteral("工作表缺失: ") + name;
            zip_close(z);
            return false;
        }
        XlsxSheet sheet = readSheet(xml, shared, dateStyle);
        sheet.name = name;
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
