/*
 * Turns a grid's cells into export files: delimited text with a side file for binary values, an
 * HTML table, a dBase table, an RTF document, and pages drawn with QPainter. Every format's write
 * reads the same GridCells, taking each column's caption, field name and kind and each row's
 * values, plain text and shown text. It hands the built lines, table or document to an
 * office-layer writer and returns an ExportResult that is written, failed or (for dBase) refused.
 * The dBase write calls refusal first and builds nothing when it names a misfit. PageFormat::write
 * goes through print and reports zero pages as a failure.
 */
#include "components/data/ExportFormats.h"

#include "components/data/GridCells.h"
#include "platform/office/DbfFile.h"
#include "platform/office/TextTables.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

namespace data {

namespace {
// Captions in column order, so entry k matches column k of the cells; the text file and the RTF
// document use them as their caption row.
QStringList captionsOf(const GridCells& cells) {
    QStringList captions;
    for (const OutColumn& c : cells.columns())
        captions << c.caption;
    return captions;
}
}  // namespace

// ---- text

QString TextFormat::sideFileName(const QString& fileName) {
    // The last separator of either kind bounds the search for an extension, and lastIndexOf gives
    // -1 when there is none, so with no separator any dot counts.
    const int slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const int dot = fileName.lastIndexOf(u'.');
    // A dot counts only after the last separator: "out/data.txt" becomes "out/data.mem", while
    // "C:\\out.d\\data" keeps its whole name and becomes "C:\\out.d\\data.mem".
    const QString base = dot > slash ? fileName.left(dot) : fileName;
    return base + QStringLiteral(".mem");
}

ExportResult TextFormat::write(const GridCells& cells, const QString& fileName) const {
    const int columns = static_cast<int>(cells.columns().size());
    // The captions first, so that whoever reads the file knows its columns.
    QStringList lines = {office::delimitedLine(captionsOf(cells), Delimiter)};
    // Binary values of all rows and columns are appended back to back in row-then-column order,
    // and the text keeps only each value's byte count. A reader finds a value by summing the
    // counts before it: blobs of 3 and 5 bytes give cells "3" and "5" and an 8-byte side file.
    QByteArray side;
    for (int r = 0; r < cells.rowCount(); ++r) {
        QStringList values;
        for (int k = 0; k < columns; ++k) {
            const QVariant v = cells.value(r, k);
            // The choice rests on the variant's type id: only QByteArray values go to the side
            // file, and every other value is written as its plain text.
            if (v.typeId() == QMetaType::QByteArray) {
                const QByteArray bytes = v.toByteArray();
                side += bytes;
                values << QString::number(bytes.size());
            } else {
                values << cells.plainText(r, k);
            }
        }
        lines << office::delimitedLine(values, Delimiter);
    }
    QString path = fileName;
    // The extension is added only when the name has none and does not end in a dot: "report"
    // becomes "report.txt", while "report." and "report.csv" stay as given.
    if (QFileInfo(fileName).suffix().isEmpty() && !fileName.endsWith(u'.'))
        path += extension();
    QString error;
    // The side file is written only when some binary value was seen, and only after the text file
    // succeeded. Its name comes from the final path, so "report" gives "report.txt" and
    // "report.mem". The first failing writer's message becomes the result.
    if (!office::writeGb18030Lines(path, lines, &error) ||
        (!side.isEmpty() && !office::writeBytes(sideFileName(path), side, &error)))
        return ExportResult::failed(error);
    return ExportResult::written(path);
}

// ---- HTML

QStringList HtmlFormat::lines(const GridCells& cells) const {
    // The whole document is built as lines in this order: the opening lines, the table tag
    // carrying the row count, the caption row, one row per record, the table's end, and the
    // closing lines.
    const QList<OutColumn>& cols = cells.columns();
    QStringList lines;
    // A non-empty Header replaces all of the default opening lines, the charset declaration and
    // body tag included.
    if (Header.isEmpty())
        lines << QStringLiteral("<html>")
              << QStringLiteral("<head> ") + office::htmlCharsetMeta() +
                     QStringLiteral(" <title> DataSet </title> </head>")
              << QStringLiteral("<body>");
    else
        lines << Header;
    lines << QStringLiteral("<table border = \"1\" rows = \"") + QString::number(cells.rowCount()) +
                 QStringLiteral("\" bordercolor=\"#000000\" cellspacing=\"0\" cellpadding=\"2\">");
    // Cells other than numbers carry the text format, so that a reader never takes "=..." for a
    // formula, drops the leading zeros of a code or rewrites a date.
    const QString textFormat = QStringLiteral(" sdnum=\"2052;0;@\"");
    lines << QStringLiteral("<tr>");
    for (int k = 0; k < cols.size(); ++k) {
        QString attrs;
        QString text = cols[k].caption;
        // OnFormatCell gets 1-based cell coordinates: the caption row is row 1 and column k is k +
        // 1, so data row r is passed as r + 2. The style and escaped text are derived from the
        // text it leaves behind.
        if (OnFormatCell)
            OnFormatCell(1, k + 1, cols[k].fieldName, attrs, text);
        // Caption cells carry the text format whatever their column's kind.
        lines << QStringLiteral("<th") + textFormat + u' ' + office::htmlCellStyle(text) + u' ' +
                     attrs + QStringLiteral(" >") + office::htmlCellText(text) +
                     QStringLiteral("</th>");
    }
    lines << QStringLiteral("</tr>");
    for (int r = 0; r < cells.rowCount(); ++r) {
        lines << QStringLiteral("<tr>");
        for (int k = 0; k < cols.size(); ++k) {
            QString attrs;
            QString text = cells.plainText(r, k);
            if (OnFormatCell)
                OnFormatCell(r + 2, k + 1, cols[k].fieldName, attrs, text);
            // Number columns leave out the text format, so a reader keeps their cells numeric.
            lines << QStringLiteral("<td ") + office::htmlCellStyle(text) +
                         (cols[k].kind == CellKind::Number ? QString() : textFormat) + u' ' +
                         attrs + QStringLiteral(" >") + office::htmlCellText(text) +
                         QStringLiteral("</td>");
        }
        lines << QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>");
    // A non-empty Footer likewise replaces both default closing lines.
    if (Footer.isEmpty())
        lines << QStringLiteral("</body>") << QStringLiteral("</html>");
    else
        lines << Footer;
    return lines;
}

ExportResult HtmlFormat::write(const GridCells& cells, const QString& path) const {
    QString error;
    // The path is used as given; unlike the text format, no extension is added here.
    if (!office::writeUtf8Lines(path, lines(cells), &error))
        return ExportResult::failed(error);
    return ExportResult::written(path);
}

// ---- dBase

namespace {
// Number columns become numeric fields, with 4 decimals when the column's type is double or float
// and 0 otherwise. Dates and date-times become date fields, Booleans logical fields, and every
// other kind a text field.
office::DbfField dbfFieldOf(const OutColumn& c) {
    office::DbfField d;
    d.name = c.fieldName;
    switch (c.kind) {
        case CellKind::Number:
            d.type = office::DbfField::Number;
            // currency values are kept to 4 decimals
            d.decimals = c.type == QMetaType::Double || c.type == QMetaType::Float ? 4 : 0;
            break;
        case CellKind::Date:
        case CellKind::DateTime:
            d.type = office::DbfField::Date;
            break;
        case CellKind::Bool:
            d.type = office::DbfField::Logical;
            break;
        default:
            d.type = office::DbfField::Text;
            break;
    }
    return d;
}
}  // namespace

// Only Number columns are checked, in column order, and the first one whose numbers fitDbfNumbers
// rejects is named; an empty string means every number column fits. Values that do not convert to
// a number, or that are NaN or infinite, are left out of the check.
QString DbfFormat::refusal(const GridCells& cells) const {
    const QList<OutColumn>& cols = cells.columns();
    for (int k = 0; k < cols.size(); ++k) {
        if (cols[k].kind != CellKind::Number)
            continue;
        QList<double> numbers;
        for (int r = 0; r < cells.rowCount(); ++r) {
            bool isNum = false;
            const double d = cells.value(r, k).toDouble(&isNum);
            if (isNum && std::isfinite(d))
                numbers << d;
        }
        office::DbfField field = dbfFieldOf(cols[k]);
        double misfit = 0;
        if (office::fitDbfNumbers(field, numbers, &misfit))
            continue;
        // The rows are searched again for the first value equal to the misfit fitDbfNumbers
        // reported, so that cell's shown text can go into the message. If none compares equal, the
        // message names only the column and the number.
        for (int r = 0; r < cells.rowCount(); ++r)
            if (cells.value(r, k).toDouble() == misfit)
                return office::dbfNumberRefusal(cols[k].caption, misfit, cells.shownText(r, k));
        return office::dbfNumberRefusal(cols[k].caption, misfit);
    }
    return {};
}

ExportResult DbfFormat::write(const GridCells& cells, const QString& path) const {
    // The refusal comes before any table is built, so a refused export leaves no file behind.
    if (const QString why = refusal(cells); !why.isEmpty())
        return ExportResult::refused(why);
    office::DbfTable t;
    for (const OutColumn& c : cells.columns())
        t.fields << dbfFieldOf(c);
    const int columns = static_cast<int>(t.fields.size());
    for (int r = 0; r < cells.rowCount(); ++r) {
        QVariantList row;
        for (int k = 0; k < columns; ++k)
            row << cells.value(r, k);
        t.rows << row;
    }
    QString error;
    if (!office::writeDbf(path, t, &error))
        return ExportResult::failed(error);
    return ExportResult::written(path);
}

// ---- Word

ExportResult RtfFormat::write(const GridCells& cells, const QString& path) const {
    // The title, footer and caption row are set before any row is added.
    office::RtfDocument doc;
    doc.setTitle(Title);
    doc.setFooter(Footer);
    doc.setHeader(captionsOf(cells));
    const QList<OutColumn>& cols = cells.columns();
    for (int r = 0; r < cells.rowCount(); ++r) {
        QStringList row;
        for (int k = 0; k < cols.size(); ++k)
            if (cols[k].kind == CellKind::Bool) {
                // An empty yes/no is neither: left blank.
                const QVariant v = cells.value(r, k);
                // A null or invalid value stays blank; any other value is converted with toBool
                // and written as one of the two words.
                row << (v.isNull() || !v.isValid() ? QString()
                        : v.toBool()               ? QStringLiteral("是")
                                                   : QStringLiteral("否"));
            } else {
                row << cells.shownText(r, k);
            }
        doc.addRow(row);
    }
    QString error;
    if (!doc.save(path, &error))
        return ExportResult::failed(error);
    return ExportResult::written(path);
}

// ---- pages

PageFormat::PageFormat() {
    // Sizes are in points; print rebinds both fonts to the device, so they scale with its
    // resolution.
    BodyFont = QFont(QStringLiteral("Arial"));
    BodyFont.setPointSize(10);
    TitleFont = QFont(QStringLiteral("Arial"));
    TitleFont.setPointSize(16);
    TitleFont.setBold(true);
}

ExportResult PageFormat::write(const GridCells& cells, const QString& path) const {
    QPdfWriter pdf(path);
    // Zero pages covers two cases, a painter that could not start on the file and cells that are
    // not active, and both are reported as a file that could not be created.
    if (print(cells, &pdf) == 0)
        return ExportResult::failed(QStringLiteral("无法创建文件 ") + path);
    return ExportResult::written(path);
}

int PageFormat::print(const GridCells& cells, QPagedPaintDevice* device) const {
    // Nothing is drawn without a device or with inactive cells, and the 0 tells the caller that no
    // page exists.
    if (!device || !cells.active())
        return 0;
    QPainter p(device);
    if (!p.isActive())
        return 0;
    // Rebound to the device, the fonts measure in device pixels, and so do every width and height
    // below.
    const QFont body(BodyFont, device);
    const QFont big(TitleFont, device);
    QFont bold(body);
    bold.setBold(true);
    const QFontMetrics fm(body, device);
    const int charW = fm.horizontalAdvance(u'0');
    const int lineH = fm.height();
    const int pageW = device->width();
    const int pageH = device->height();
    const int bottomMargin = lineH * 2;
    const QList<OutColumn>& cols = cells.columns();
    const int rows = cells.rowCount();
    // The entries of Widths are used as they stand for the first columns. Each further column is
    // as wide as the widest of its bold caption and its shown texts, plus two digit widths of gap.
    // With Widths = {200} and three columns, only columns 1 and 2 are measured.
    QList<int> colW = Widths;
    for (int k = static_cast<int>(colW.size()); k < cols.size(); ++k) {
        int w = QFontMetrics(bold, device).horizontalAdvance(cols[k].caption);
        for (int r = 0; r < rows; ++r)
            w = std::max(w, fm.horizontalAdvance(cells.shownText(r, k)));
        colW << w + charW * 2;
    }
    // LeftMargin counts widths of the digit '0', so the default 10 indents ten digit widths.
    const int left = LeftMargin * charW;
    int y = 0;
    // Draws at the current y with the baseline at y plus the ascent, centred on the page width; it
    // does not move y.
    auto centred = [&](const QString& s, const QFont& f) {
        p.setFont(f);
        const QFontMetrics m(f, device);
        p.drawText((pageW - m.horizontalAdvance(s)) / 2, y + m.ascent(), s);
    };
    // TopMargin counts half lines, so the default 5 starts the header 2.5 line heights down. Two
    // blank lines follow the header lines, then the optional title with two lines below it, then
    // the bold captions at the column positions. It leaves y under the caption row with the body
    // font selected.
    auto pageHead = [&] {
        y = TopMargin * lineH / 2;
        for (const QString& l : Header) {
            centred(l, body);
            y += lineH;
        }
        y += 2 * lineH;
        if (!Title.isEmpty()) {
            centred(Title, big);
            y += 2 * lineH;
        }
        p.setFont(bold);
        int x = left;
        for (int k = 0; k < cols.size(); ++k) {
            p.drawText(x, y + fm.ascent(), cols[k].caption);
            x += colW[k];
        }
        y += lineH;
        p.setFont(body);
    };
    auto pageFoot = [&] {
        // The footer starts 10 pixels above the bottom margin, at pageH - 2 * lineH - 10, and each
        // further line goes downward from there.
        y = pageH - bottomMargin - 10;
        for (const QString& l : Footer) {
            centred(l, body);
            y += lineH;
        }
        p.setFont(body);
    };
    int pages = 1;
    pageHead();
    for (int r = 0; r < rows; ++r) {
        int x = left;
        for (int k = 0; k < cols.size(); ++k) {
            p.drawText(x, y + fm.ascent(), cells.shownText(r, k));
            x += colW[k];
        }
        y += lineH;
        // A page breaks when the next row would end below pageH - bottomMargin, and only while
        // rows remain, so no empty page follows the last row. With lineH 20 and pageH 1000, the
        // break comes once y passes 940.
        if (pageH - bottomMargin < y + lineH && r + 1 < rows) {
            pageFoot();
            device->newPage();
            ++pages;
            pageHead();
        }
    }
    // The last page gets its footer too, and the count is 1 even with no rows.
    pageFoot();
    return pages;
}

}  // namespace data
