#include "components/data/KZDBTrans.h"

#include "components/data/KZDBGrid.h"
#include "components/data/TitleSort.h"
#include "platform/data/DataSetModel.h"
#include "platform/office/DbfFile.h"
#include "platform/office/TextTables.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

namespace gridexport {

QList<int> visibleColumns(const TKZCustomDBGrid* grid) {
    QList<int> out;
    for (int i = 0; i < grid->columns()->count(); ++i)
        if (grid->columns()->item(i)->visible())
            out << i;
    return out;
}

QString caption(const TKZCustomDBGrid* grid, int col) {
    const TKZColumn* c = grid->columns()->item(col);
    return c ? TitleSort::plainCaption(c->title()->caption()) : QString();
}

QString plainText(const TKZCustomDBGrid* grid, int row, int col) {
    const TKZColumn* c = grid->columns()->item(col);
    data::DataSet* ds = grid->dataSource();
    const int fi = c ? c->fieldIndex() : -1;
    if (!ds || fi < 0)
        return {};  // a column without a field exports an empty value
    const data::Field& f = ds->field(fi);
    if (f.isLookup())
        return grid->cellText(row, col);
    const QVariant v = ds->valueAt(row, fi);
    if (v.isNull() || !v.isValid())
        return {};
    switch (f.type) {
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::Double:
        case QMetaType::Float:
            return QString::number(v.toDouble(), 'g', 15);
        default:
            return v.toString();
    }
}

}  // namespace gridexport

namespace {
void requireActive(TKZCustomDBGrid* grid) {
    if (!grid)
        throw TKZDBToTextError(QStringLiteral("网格参数不存在"));
    if (!grid->dataSource() || !grid->dataSource()->isActive())
        throw TKZDBToTextError(QStringLiteral("Dataset is not active"));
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
    requireActive(grid);
    data::DataSet* ds = grid->dataSource();
    const QList<int> cols = gridexport::visibleColumns(grid);
    QStringList lines;
    QByteArray side;
    for (int r = 0; r < ds->recordCount(); ++r) {
        QStringList values;
        for (const int c : cols) {
            const int fi = grid->columns()->item(c)->fieldIndex();
            const QVariant v = fi >= 0 ? ds->valueAt(r, fi) : QVariant();
            if (v.typeId() == QMetaType::QByteArray) {
                const QByteArray bytes = v.toByteArray();
                side += bytes;
                values << QString::number(bytes.size());
            } else {
                values << gridexport::plainText(grid, r, c);
            }
        }
        lines << office::delimitedLine(values, Delimiter);
    }
    QString path = fileName;
    if (QFileInfo(fileName).suffix().isEmpty() && !fileName.endsWith(u'.'))
        path += QStringLiteral(".txt");
    QString error;
    if (!office::writeGbkLines(path, lines, &error))
        throw TKZDBToTextError(error);
    if (!side.isEmpty() && !office::writeBytes(sideFileName(path), side, &error))
        throw TKZDBToTextError(error);
    return path;
}

// ---- HTML

QStringList TKZDataSetToHTML::htmlLines(TKZCustomDBGrid* grid) const {
    requireActive(grid);
    data::DataSet* ds = grid->dataSource();
    const QList<int> cols = gridexport::visibleColumns(grid);
    QStringList lines;
    if (Header.isEmpty())
        lines << QStringLiteral("<html>")
              << QStringLiteral("<head> ") + office::htmlCharsetMeta() +
                     QStringLiteral(" <title> DataSet </title> </head>")
              << QStringLiteral("<body>");
    else
        lines << Header;
    lines << QStringLiteral("<table border = \"1\" rows = \"") +
                 QString::number(ds->recordCount()) +
                 QStringLiteral("\" bordercolor=\"#000000\" cellspacing=\"0\" cellpadding=\"2\">");
    auto fieldName = [&](int c) { return grid->columns()->item(c)->fieldName(); };
    // Cells other than numbers carry the text format, so that a reader never takes "=..." for a
    // formula, drops the leading zeros of a code or rewrites a date.
    const QString textFormat = QStringLiteral(" sdnum=\"2052;0;@\"");
    auto isText = [&](int c) {
        const data::Field* f = grid->columns()->item(c)->field();
        return !f || f->isLookup() ||
               !(f->type == QMetaType::Double || f->type == QMetaType::Float ||
                 f->type == QMetaType::Int || f->type == QMetaType::LongLong);
    };
    lines << QStringLiteral("<tr>");
    int n = 1;
    for (const int c : cols) {
        QString attrs;
        QString text = gridexport::caption(grid, c);
        if (OnFormatCell)
            OnFormatCell(1, n, fieldName(c), attrs, text);
        lines << QStringLiteral("<th") + textFormat + u' ' + attrs + QStringLiteral(" >") +
                     office::htmlEscaped(text) + QStringLiteral("</th>");
        ++n;
    }
    lines << QStringLiteral("</tr>");
    for (int r = 0; r < ds->recordCount(); ++r) {
        lines << QStringLiteral("<tr>");
        n = 1;
        for (const int c : cols) {
            QString attrs;
            QString text = gridexport::plainText(grid, r, c);
            if (OnFormatCell)
                OnFormatCell(r + 2, n, fieldName(c), attrs, text);
            lines << QStringLiteral("<td nowrap") + (isText(c) ? textFormat : QString()) + u' ' +
                         attrs + QStringLiteral(" >") + office::htmlEscaped(text) +
                         QStringLiteral("</td>");
            ++n;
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
    data::DataSet* ds = DataSet;
    if (!ds || !ds->isActive())
        throw TKZDBToTextError(QStringLiteral("Dataset is not active"));
    office::DbfTable t;
    for (const data::Field& f : ds->fields()) {
        office::DbfField d;
        d.name = f.name;
        if (f.isLookup()) {
            d.type = office::DbfField::Text;
        } else {
            switch (f.type) {
                case QMetaType::Double:
                case QMetaType::Float:
                    d.type = office::DbfField::Number;
                    d.decimals = 4;  // currency values are kept to 4 decimals
                    break;
                case QMetaType::Int:
                case QMetaType::LongLong:
                    d.type = office::DbfField::Number;
                    break;
                case QMetaType::QDate:
                case QMetaType::QDateTime:
                    d.type = office::DbfField::Date;
                    break;
                case QMetaType::Bool:
                    d.type = office::DbfField::Logical;
                    break;
                default:
                    d.type = office::DbfField::Text;
                    break;
            }
        }
        t.fields << d;
    }
    for (int r = 0; r < ds->recordCount(); ++r) {
        QVariantList row;
        for (int fi = 0; fi < ds->fieldCount(); ++fi) {
            const data::Field& f = ds->field(fi);
            QVariant v = ds->valueAt(r, fi);
            if (f.isLookup())
                v = data::DataSetModel::displayText(f, v);
            row << v;
        }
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
