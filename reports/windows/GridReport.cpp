/*
 * Turns a report grid into a print template. The header band carries the title, report name and
 * period, then the column titles. The lines band holds one framed field per shown column, read
 * from the RGrid data set. The summary band holds the grid's footer texts when the footer shows,
 * and the footer band holds the operator line. Column widths are converted from pixels to
 * millimetres and scaled down together when they exceed the printable width. The rows are copied
 * once into m_rows, which the report reads through the RGrid source, so the GridReport must live
 * as long as report() is in use.
 */
#include "reports/windows/GridReport.h"

#include "components/data/GridCells.h"
#include "components/data/KZFooterGrid.h"

namespace reports {

namespace {

constexpr double kMargin = 3.8;      // mm on every side
constexpr double kMmPerPx = 0.2646;  // at 96 dots per inch

// Text items read "[...]" as expressions; a literal text keeps its brackets.
QString literal(const QString& text) {
    QString out = text;
    // Each '[' is doubled and ']' is kept, so "[A]" becomes "[[A]".
    return out.replace(u'[', QStringLiteral("[["));
}

print::ReportItem textItem(const QRectF& rect, const QString& text, double size, bool bold,
                           Qt::Alignment align, const QString& frame = {}) {
    print::ReportItem item;
    item.kind = print::ItemKind::Text;
    item.rect = rect;
    item.text = literal(text);
    item.font.family = QStringLiteral("楷体_GB2312");
    item.font.size = size;
    item.font.bold = bold;
    // Vertical centring is added to whatever horizontal alignment is given.
    item.align = align | Qt::AlignVCenter;
    item.frame = frame;
    return item;
}

}  // namespace

GridReport::GridReport(const TKZFooterGrid* grid, const GridPrintHead& head) {
    const GridCells cells(grid);
    QList<double> widths;
    double total = 0;
    for (const OutColumn& c : cells.columns()) {
        // A column narrower than 8 pixels prints as if 8 wide; for example, 100 px gives 26.46 mm.
        widths << std::max(c.width, 8) * kMmPerPx;
        total += widths.last();
    }
    m_columns = static_cast<int>(widths.size());
    print::ReportTemplate t;
    t.page.left = t.page.top = t.page.right = t.page.bottom = kMargin;
    // The printable width is the page width less one margin on each side.
    const double width = t.page.width - 2 * kMargin;
    // For example, 250 mm of columns on a 200 mm printable width scale by 0.8; narrower grids keep
    // their sizes and are not stretched.
    const double scale = total > width ? width / total : 1.0;

    // One text column per shown grid column, filled with what the grid shows.
    cells.copyShownText(m_rows);
    t.dataset = QStringLiteral("RGrid");

    print::ReportBand header;
    header.type = print::BandType::Header;
    double y = 0;
    // Header lines stack down the page: the title takes 7 mm, the name 6 mm, an empty 5 mm and the
    // period 5 mm. The column titles therefore start at y 23, and the header is 29 mm high.
    header.items.append(textItem({0, y, width, 7}, head.title, 12, true, Qt::AlignHCenter));
    y += 7;
    header.items.append(textItem({0, y, width, 6}, head.reportName, 11, false, Qt::AlignHCenter));
    y += 6 + 5;  // and an empty line
    header.items.append(textItem({0, y, width, 5}, head.period, 9, false, Qt::AlignLeft));
    y += 5;
    print::ReportBand lines;
    lines.type = print::BandType::Lines;
    lines.height = 5.5;
    print::ReportBand summary;
    summary.type = print::BandType::Summary;
    summary.height = 6;
    double x = 0;
    for (int i = 0; i < m_columns; ++i) {
        const OutColumn& c = cells.columns()[i];
        const double w = widths[i] * scale;
        const Qt::Alignment align = c.kind == CellKind::Number ? Qt::AlignRight : Qt::AlignLeft;
        // The title as the title row shows it; titles of several levels ("入库_数量") print on
        // one line.
        QString title = grid->columns()->item(c.gridColumn)->title()->caption();
        title.replace(u'_', u' ');
        header.items.append(
            textItem({x, y, w, 6}, title, 9, true, Qt::AlignHCenter, QStringLiteral("ltrb")));
        print::ReportItem cell;
        cell.kind = print::ItemKind::Field;
        // Field rects are relative to their band, so each line's cells start at y 0 and take the
        // band's height.
        cell.rect = {x, 0, w, lines.height};
        // Field i reads column c<i> of RGrid; for example, the third shown column reads RGrid.c2.
        cell.text = QStringLiteral("RGrid.c%1").arg(i);
        cell.font.size = 9;
        cell.align = align | Qt::AlignVCenter;
        cell.frame = QStringLiteral("ltrb");
        lines.items.append(cell);
        // The footer text is printed as the grid shows it, so the report prints the grid's totals
        // rather than adding the rows again.
        summary.items.append(textItem({x, 0, w, summary.height}, grid->footerText(c.gridColumn), 9,
                                      false, align, QStringLiteral("ltrb")));
        x += w;
    }
    header.height = y + 6;
    print::ReportBand footer;
    footer.type = print::BandType::Footer;
    footer.height = 7;
    footer.items.append(textItem({0, 1, width, 6}, head.footer, 11, false, Qt::AlignRight));

    t.bands = {header, lines};
    // A hidden grid footer leaves the summary band out entirely.
    if (grid->footerVisible())
        t.bands.append(summary);
    t.bands.append(footer);
    t.title = head.reportName;
    print::DataSources sources;
    sources.add(QStringLiteral("RGrid"), &m_rows);
    m_report = std::make_unique<print::Report>(t, sources);
}

GridReport::~GridReport() = default;

}  // namespace reports
