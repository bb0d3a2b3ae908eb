#include "components/data/KZDBTrans.h"

#include "components/data/GridCells.h"
#include "platform/data/DataSetModel.h"
#include "platform/office/DbfFile.h"
#include "platform/office/TextTables.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {
// The grid's visible cells; throws when there is no grid or no open data.
GridCells activeCells(const TKZCustomDBGrid* grid) {
    if (!grid)
        throw TKZDBToTextError(QStringLiteral("网格参数不存在"));
    GridCells cells(grid);
    if (!cells.active())
        throw TKZDBToTextError(QStringLiteral("Dataset is not active"));
    return cells;
}
}  // namespace

// ---- text

QString TKZDatasetToText::sideFileName(const QString& fileName) {
    const int slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const int dot = fileName.lastIndexOf(u'.');
    const QString base = dot > slash ? fileName.left(dot) : fileName;
    return base + QStringLiteral(".mem");
}

QString TKZDatasetToText::ExportGridToText(TKZCustomDBGrid* grid, const QString& fileName) {
    const GridCells cells = activeCells(grid);
    const int columns = static_cast<int>(cells.columns().size());
    QStringList captions;
    for (const OutColumn& c : cells.columns())
        captions << c.caption;
    // The captions first, so that whoever reads the file knows its columns.
    QStringList lines = {office::delimitedLine(captions, Delimiter)};
    QByteArray side;
    for (int r = 0; r < cells.rowCount(); ++r) {
        QStringList values;
        for (int k = 0; k < columns; ++k) {
            const QVariant v = cells.value(r, k);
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
    if (QFileInfo(fileName).suffix().isEmpty() && !fileName.endsWith(u'.'))
        path += QStringLiteral(".txt");
    QString error;
    if (!office::writeGb18030Lines(path, lines, &error))
        throw TKZDBToTextError(error);
    if (!side.isEmpty() && !office::writeBytes(sideFileName(path), side, &error))
        throw TKZDBToTextError(error);
    return path;
}

// ---- HTML

QStringList TKZDataSetToHTML::htmlLines(TKZCustomDBGrid* grid) const {
    const GridCells cells = activeCells(grid);
    const QList<OutColumn>& cols = cells.columns();
    QStringList lines;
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
        if (OnFormatCell)
            OnFormatCell(1, k + 1, cols[k].fieldName, attrs, text);
        lines << QStringLiteral("<th") + textFormat + u' ' + attrs + QStringLiteral(" >") +
                     office::htmlEscaped(text) + QStringLiteral("</th>");
    }
    lines << QStringLiteral("</tr>");
    for (int r = 0; r < cells.rowCount(); ++r) {
        lines << QStringLiteral("<tr>");
        for (int k = 0; k < cols.size(); ++k) {
            QString attrs;
            QString text = cells.plainText(r, k);
            if (OnFormatCell)
                OnFormatCell(r + 2, k + 1, cols[k].fieldName, attrs, text);
            lines << QStringLiteral("<td nowrap") +
                         (cols[k].kind == CellKind::Number ? QString() : textFormat) + u' ' +
                         attrs + QStringLiteral(" >") + office::htmlEscaped(text) +
                         QStringLiteral("</td>");
        }
        lines << QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>");
    if (Footer.isEmpty())
        lines << QStringLiteral("</body>") << QStringLiteral("</html>");
    else
        lines << Footer;
    return lines;
}

void TKZDataSetToHTML::ExportGridToHTML(TKZCustomDBGrid* grid, const QString& fileName) {
    const QStringList lines = htmlLines(grid);
    QString error;
    if (!office::writeUtf8Lines(fileName, lines, &error))
        throw TKZDBToTextError(error);
}

// ---- DBF

void TKZDataSetToDBF::ExportDataSetToDBF(const QString& fileName) {
    const GridCells cells(DataSet.data());
    if (!cells.active())
        throw TKZDBToTextError(QStringLiteral("Dataset is not active"));
    office::DbfTable t;
    for (const OutColumn& c : cells.columns()) {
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
        t.fields << d;
    }
    const int columns = static_cast<int>(t.fields.size());
    for (int r = 0; r < cells.rowCount(); ++r) {
        QVariantList row;
        for (int k = 0; k < columns; ++k)
            row << cells.value(r, k);
        t.rows << row;
    }
    QString error;
    if (!office::writeDbf(fileName, t, &error))
        throw TKZDBToTextError(error);
}

// ---- printer

TKZDatasetToPrinter::TKZDatasetToPrinter(QObject* parent) : QObject(parent) {
    BodyFont = QFont(QStringLiteral("Arial"));
    BodyFont.setPointSize(10);
    TitleFont = QFont(QStringLiteral("Arial"));
    TitleFont.setPointSize(16);
    TitleFont.setBold(true);
}

int TKZDatasetToPrinter::Print(QPagedPaintDevice* device) {
    data::DataSet* ds = DataSet;
    if (!device || !ds || !ds->isActive())
        return 0;
    QPainter p(device);
    if (!p.isActive())
        return 0;
    QFont body(BodyFont, device);
    QFont title(TitleFont, device);
    QFont bold(body);
    bold.setBold(true);
    const QFontMetrics fm(body, device);
    const int charW = fm.horizontalAdvance(u'0');
    const int lineH = fm.height();
    const int pageW = device->width();
    const int pageH = device->height();
    const int bottomMargin = lineH * 2;
    QList<QPair<int, int>> cols;  // field index, width
    if (Columns.isEmpty()) {
        for (int fi = 0; fi < ds->fieldCount(); ++fi) {
            const data::Field& f = ds->field(fi);
            if (!f.visible)
                continue;
            int w = QFontMetrics(bold, device).horizontalAdvance(f.title());
            for (int r = 0; r < ds->recordCount(); ++r)
                w = std::max(w, fm.horizontalAdvance(
                                    data::DataSetModel::displayText(f, ds->valueAt(r, fi))));
            cols.append({fi, w + charW * 2});
        }
    } else {
        for (const auto& c : Columns)
            if (const int fi = ds->fieldIndex(c.first); fi >= 0)
                cols.append({fi, c.second});
    }
    const int left = LeftMargin * charW;
    int y = 0;
    auto centred = [&](const QString& s, const QFont& f) {
        p.setFont(f);
        const QFontMetrics m(f, device);
        p.drawText((pageW - m.horizontalAdvance(s)) / 2, y + m.ascent(), s);
    };
    auto pageHead = [&] {
        y = TopMargin * lineH / 2;
        for (const QString& l : Header) {
            centred(l, body);
            y += lineH;
        }
        y += 2 * lineH;
        if (!Title.isEmpty()) {
            centred(Title, title);
            y += 2 * lineH;
        }
        p.setFont(bold);
        int x = left;
        for (const auto& c : cols) {
            p.drawText(x, y + fm.ascent(), ds->field(c.first).title());
            x += c.second;
        }
        y += lineH;
        p.setFont(body);
    };
    auto pageFoot = [&] {
        y = pageH - bottomMargin - 10;
        for (const QString& l : Footer) {
            centred(l, body);
            y += lineH;
        }
        p.setFont(body);
    };
    int pages = 1;
    pageHead();
    for (int r = 0; r < ds->recordCount(); ++r) {
        int x = left;
        for (const auto& c : cols) {
            p.drawText(
                x, y + fm.ascent(),
                data::DataSetModel::displayText(ds->field(c.first), ds->valueAt(r, c.first)));
            x += c.second;
        }
        y += lineH;
        if (pageH - bottomMargin < y + lineH && r + 1 < ds->recordCount()) {
            pageFoot();
            device->newPage();
            ++pages;
            pageHead();
        }
    }
    pageFoot();
    return pages;
}
