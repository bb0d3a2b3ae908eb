/*
 * Turns a grid's shown cells into a report template and a report over them. Column widths go from
 * grid pixels to millimetres, the page turns landscape or the columns shrink to fit, and bands for
 * title, captions, one line per row and closing text are laid out from the left. The rows are
 * copied into m_rows, which the report reads as data source "Sheet"; m_rows is declared before
 * m_report, so it is destroyed after it.
 */
#include "components/data/SheetPrintout.h"

#include "components/data/ExportPath.h"
#include "components/data/GridCells.h"
#include "components/data/KZDBGrid.h"
#include "platform/windows/PreviewDialog.h"

#include <algorithm>
#include <utility>

namespace data {

namespace {

constexpr double kMargin = 10;       // mm on every side
constexpr double kMmPerPx = 0.2646;  // at 96 dots per inch
// Millimetres for the caption row, each data line and each line of closing text.
constexpr double kRowHeight = 6;

// Text items read "[...]" as expressions; a cell's text keeps its brackets.
QString literal(QString text) {
    // Doubling every "[" keeps cell text from being read as an expression, e.g. "a[1]" becomes
    // "a[[1]". Field items are left alone because their text is the field reference.
    return text.replace(u'[', QStringLiteral("[["));
}

print::ReportItem cellItem(print::ItemKind kind, const QRectF& rect, const QString& text,
                           double size, bool bold, Qt::Alignment align, bool framed) {
    print::ReportItem item;
    item.kind = kind;
    item.rect = rect;
    item.text = kind == print::ItemKind::Text ? literal(text) : text;
    item.font.size = size;
    item.font.bold = bold;
    item.align = align | Qt::AlignVCenter;
    if (framed)
        item.frame = QStringLiteral("ltrb");
    return item;
}

}  // namespace

SheetPrintout::SheetPrintout(const GridCells& cells, const QString& title,
                             const QString& closingText) {
    const QList<OutColumn>& columns = cells.columns();
    QList<double> widths;
    double total = 0;
    for (const OutColumn& c : columns) {
        // A column without a width counts as 64 px, and none as less than 8 px: 0 gives 64 ×
        // 0.2646 ≈ 16.9 mm, 5 gives 8 × 0.2646 ≈ 2.1 mm.
        widths << std::max(c.width > 0 ? c.width : 64, 8) * kMmPerPx;
        total += widths.last();
    }
    print::ReportTemplate t;
    t.page.left = t.page.top = t.page.right = t.page.bottom = kMargin;
    // Columns wider than the portrait text area turn the page; whatever still exceeds the
    // landscape width is scaled below.
    if (total > t.page.width - 2 * kMargin)
        std::swap(t.page.width, t.page.height);
    const double width = t.page.width - 2 * kMargin;
    // Example: with 277 mm across and columns totalling 400 mm, every column is drawn at 0.6925 of
    // its width, so the row ends at the right margin.
    const double scale = total > width ? width / total : 1.0;
    // Title and closing span only the columns when these are narrower than the page.
    const double across = std::min(total, width);

    // The cells as the sheet shows them, one text field per column.
    cells.copyShownText(m_rows);
    t.dataset = QStringLiteral("Sheet");

    print::ReportBand titleBand;
    titleBand.type = print::BandType::Title;
    titleBand.height = 12;
    titleBand.items.append(cellItem(print::ItemKind::Text, {0, 0, across, titleBand.height}, title,
                                    18, true, Qt::AlignHCenter, false));
    print::ReportBand captions;
    captions.type = print::BandType::Header;
    captions.height = kRowHeight;
    print::ReportBand lines;
    lines.type = print::BandType::Lines;
    lines.height = kRowHeight;
    double x = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const double w = widths[i] * scale;
        captions.items.append(cellItem(print::ItemKind::Text, {x, 0, w, kRowHeight},
                                       columns[i].caption, 10, true, Qt::AlignHCenter, true));
        const Qt::Alignment align =
            columns[i].kind == CellKind::Number ? Qt::AlignRight : Qt::AlignLeft;
        lines.items.append(cellItem(print::ItemKind::Field, {x, 0, w, kRowHeight},
                                    QStringLiteral("Sheet.c%1").arg(i), 10, false, align, true));
        x += w;
    }
    print::ReportBand closing;
    closing.type = print::BandType::Summary;
    // One row height per line of the closing text: "a\nb" is two lines, so 12 mm.
    closing.height = kRowHeight * std::max<qsizetype>(1, closingText.count(u'\n') + 1);
    print::ReportItem closingItem = cellItem(print::ItemKind::Text, {0, 0, across, closing.height},
                                             closingText, 10, false, Qt::AlignLeft, false);
    closingItem.wordWrap = true;
    closing.items.append(closingItem);

    if (!title.isEmpty())
        t.bands.append(titleBand);
    t.bands.append(captions);
    t.bands.append(lines);
    if (!closingText.isEmpty())
        t.bands.append(closing);
    t.title = title;
    print::DataSources sources;
    sources.add(QStringLiteral("Sheet"), &m_rows);
    m_report = std::make_unique<print::Report>(t, sources);
}

SheetPrintout::~SheetPrintout() = default;

void previewExport(TKZCustomDBGrid* grid, const QString& title, const QString& closingText,
                   const QString& file, const QString& openCaption) {
    const SheetPrintout printout(GridCells(grid), title, closingText);
    // The extra button closes the preview before handing the file on; nothing is opened when no
    // fileOpener is set.
    print::previewReport(printout.report(), grid->window(),
                         {{openCaption, [file](QDialog* preview) {
                               preview->accept();
                               if (fileOpener())
                                   fileOpener()(file);
                           }}});
}

}  // namespace data
