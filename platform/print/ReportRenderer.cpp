#include "platform/print/ReportRenderer.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/text/NumberFormat.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSet>
#include <cmath>

namespace print {

namespace {

constexpr double mmPerInch = 25.4;
constexpr double cellPadding = 0.8;  // mm between a cell's frame and its text

bool isNumeric(const data::Field& f) {
    return f.type == QMetaType::Double || f.type == QMetaType::Float || f.type == QMetaType::Int ||
           f.type == QMetaType::LongLong;
}

// Text widths in millimetres, measured on an image of 10 dots per millimetre.
double textWidthMm(const QFont& font, const QString& s) {
    static QImage ref = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(10000);
        img.setDotsPerMeterY(10000);
        return img;
    }();
    return QFontMetricsF(font, &ref).horizontalAdvance(s) / 10.0;
}

QPageLayout pageLayout(const PageSpec& page) {
    const bool landscape = page.width > page.height;
    const QSizeF portrait(std::min(page.width, page.height), std::max(page.width, page.height));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

}  // namespace

QFont reportFont(const FontSpec& wanted) {
    static const QSet<QString> installed = [] {
        const QStringList families = QFontDatabase::families();
        return QSet<QString>(families.begin(), families.end());
    }();
    QFont f(installed.contains(wanted.family) ? wanted.family
                                              : QStringLiteral("WenQuanYi Micro Hei"));
    f.setPointSizeF(wanted.size > 0 ? wanted.size : 10);
    f.setBold(wanted.bold);
    f.setItalic(wanted.italic);
    f.setUnderline(wanted.underline);
    return f;
}

void DataSources::add(const QString& name, const data::DataSet* dataSet) {
    m_list.push_back({name, dataSet});
}

const data::DataSet* DataSources::find(const QString& name) const {
    for (const auto& p : m_list) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    }
    return nullptr;
}

QStringList DataSources::names() const {
    QStringList out;
    for (const auto& p : m_list)
        out.push_back(p.first);
    return out;
}

// Fields as a band sees them: the report's dataset at the band's row, the others at their
// current row.
class RowContext : public EvalContext {
public:
    RowContext(const Report& report, int row, const PageState* page)
        : m_report(report), m_row(row), m_page(page) {}

    bool field(const QString& dataset, const QString& name, Value* out) const override {
        if (!dataset.isEmpty())
            return read(m_report.m_sources.find(dataset), name, out);
        if (read(m_report.m_main, name, out))
            return true;
        for (const QString& n : m_report.m_sources.names()) {
            if (read(m_report.m_sources.find(n), name, out))
                return true;
        }
        return false;
    }
    const PageState* page() const override { return m_page; }
    void forEachRow(const std::function<void(const EvalContext&)>& fn) const override {
        if (!m_report.m_main)
            return;
        for (int r = 0; r < m_report.m_main->recordCount(); ++r)
            fn(RowContext(m_report, r, m_page));
    }

private:
    bool read(const data::DataSet* ds, const QString& name, Value* out) const {
        if (!ds)
            return false;
        const int column = ds->fieldIndex(name);
        if (column < 0)
            return false;
        int row = ds == m_report.m_main && m_row >= 0 ? m_row : ds->currentRow();
        if (row < 0 && ds->recordCount() > 0)
            row = 0;
        *out = row < 0 ? Value() : Value::fromVariant(ds->valueAt(row, column));
        return true;
    }

    const Report& m_report;
    int m_row;
    const PageState* m_page;
};

Report::Report(ReportTemplate reportTemplate, DataSources sources, const FunctionLibrary& library)
    : m_template(std::move(reportTemplate)), m_sources(std::move(sources)), m_library(library) {
    m_main = m_template.dataset.isEmpty() ? m_sources.first() : m_sources.find(m_template.dataset);
    layout();
}

Report::~Report() = default;

void Report::layout() {
    const QRectF content = m_template.page.contentRect();
    double footerHeight = 0;
    for (const ReportBand& b : m_template.bands) {
        if (b.type == BandType::Footer)
            footerHeight += b.height;
    }
    const double bottom = content.bottom() - footerHeight;

    QList<Placed> page;
    double y = content.top();
    auto place = [&](int band, int row) {
        page.push_back({band, y, row});
        y += m_template.bands[band].height;
    };
    auto placeAll = [&](BandType type) {
        for (int i = 0; i < m_template.bands.size(); ++i) {
            if (m_template.bands[i].type == type)
                place(i, -1);
        }
    };
    auto finishPage = [&]() {
        double fy = bottom;
        for (int i = 0; i < m_template.bands.size(); ++i) {
            if (m_template.bands[i].type == BandType::Footer) {
                page.push_back({i, fy, -1});
                fy += m_template.bands[i].height;
            }
        }
        m_pages.push_back(page);
        page.clear();
        y = content.top();
    };
    // Starts a new page when the band does not fit, unless the page holds nothing but its
    // headers (a band taller than a page is then cut rather than looping).
    int headerCount = 0;
    auto ensureRoom = [&](double height) {
        if (y + height <= bottom + 1e-6 || page.size() <= headerCount)
            return;
        finishPage();
        placeAll(BandType::Header);
        headerCount = static_cast<int>(page.size());
    };

    placeAll(BandType::Title);
    placeAll(BandType::Header);
    headerCount = static_cast<int>(page.size());
    const int rows = m_main ? m_main->recordCount() : 0;
    for (int i = 0; i < m_template.bands.size(); ++i) {
        if (m_template.bands[i].type != BandType::Lines)
            continue;
        for (int r = 0; r < rows; ++r) {
            ensureRoom(m_template.bands[i].height);
            place(i, r);
        }
    }
    for (int i = 0; i < m_template.bands.size(); ++i) {
        if (m_template.bands[i].type == BandType::Summary) {
            ensureRoom(m_template.bands[i].height);
            place(i, -1);
        }
    }
    finishPage();
}

const data::DataSet* Report::datasetOf(const ReportItem& item) const {
    if (!item.dataset.isEmpty())
        return m_sources.find(item.dataset);
    return m_main;
}

const QList<Report::Column>& Report::columnsOf(const ReportItem& item) const {
    auto it = m_columns.find(&item);
    if (it != m_columns.end())
        return *it;
    QList<Column> cols;
    const data::DataSet* ds = datasetOf(item);
    if (ds) {
        QList<int> fields;
        if (item.fields.isEmpty()) {
            for (int i = 0; i < ds->fieldCount(); ++i) {
                if (ds->field(i).visible)
                    fields.push_back(i);
            }
        } else {
            for (const QString& name : item.fields) {
                const int i = ds->fieldIndex(name);
                if (i >= 0)
                    fields.push_back(i);
            }
        }
        // Natural widths from the titles and the values, then scaled to the item's width.
        const QFont font = reportFont(item.font);
        QFont bold = font;
        bold.setBold(true);
        QList<double> widths;
        double total = 0;
        for (int f : fields) {
            double w = textWidthMm(bold, ds->field(f).title());
            for (int r = 0; r < ds->recordCount(); ++r)
                w = std::max(w, textWidthMm(font, data::DataSetModel::displayText(
                                                      ds->field(f), ds->valueAt(r, f))));
            w = std::min(w, 80.0) + 2 * cellPadding;
            widths.push_back(w);
            total += w;
        }
        const double scale = total > 0 ? item.rect.width() / total : 1;
        double x = item.rect.x();
        for (int i = 0; i < fields.size(); ++i) {
            cols.push_back({fields[i], x, widths[i] * scale});
            x += widths[i] * scale;
        }
    }
    return *m_columns.insert(&item, cols);
}

QString Report::itemText(const ReportItem& item, int row, const PageState& page) const {
    const RowContext ctx(*this, row, &page);
    if (item.kind == ItemKind::Text) {
        auto it = m_texts.find(item.text);
        if (it == m_texts.end())
            it = m_texts.insert(item.text, TextTemplate::parse(item.text));
        return it->evaluate(ctx, m_library);
    }
    auto it = m_expressions.find(item.text);
    if (it == m_expressions.end())
        it = m_expressions.insert(item.text, Expression::parse(item.text));
    const Value v = it->evaluate(ctx, m_library);
    if (v.isNumber() && !item.format.isEmpty())
        return text::formatFloat(item.format, v.toDouble());
    return v.toText();
}

void Report::paintItem(QPainter& p, const ReportItem& item, BandType band, const QRectF& rect,
                       int row, const PageState& page, double sx, double sy) const {
    auto dev = [&](const QRectF& mm) {
        return QRectF(mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy);
    };
    QPen pen(Qt::black);
    pen.setWidthF(std::max(item.lineWidth * sx, 1.0));
    p.setPen(pen);
    auto drawFrame = [&](const QRectF& r) {
        const QRectF d = dev(r);
        if (item.frame.contains(u'l'))
            p.drawLine(d.topLeft(), d.bottomLeft());
        if (item.frame.contains(u't'))
            p.drawLine(d.topLeft(), d.topRight());
        if (item.frame.contains(u'r'))
            p.drawLine(d.topRight(), d.bottomRight());
        if (item.frame.contains(u'b'))
            p.drawLine(d.bottomLeft(), d.bottomRight());
    };
    auto drawText = [&](const QRectF& r, const QString& s, Qt::Alignment align) {
        const QRectF inner = dev(r.adjusted(cellPadding, 0, -cellPadding, 0));
        int flags = static_cast<int>(align);
        if (item.wordWrap)
            flags |= Qt::TextWordWrap;
        p.save();
        p.setClipRect(dev(r));
        p.drawText(inner, flags, s);
        p.restore();
    };
    p.setFont(reportFont(item.font));

    switch (item.kind) {
        case ItemKind::Line: {
            const QRectF d = dev(rect);
            p.drawLine(d.topLeft(), d.bottomRight());
            return;
        }
        case ItemKind::Text:
        case ItemKind::Field:
            drawText(rect, itemText(item, row, page), item.align);
            drawFrame(rect);
            return;
        case ItemKind::Columns: {
            const data::DataSet* ds = datasetOf(item);
            if (!ds || (band != BandType::Header && band != BandType::Lines))
                return;
            int dataRow = row;
            if (ds != m_main || dataRow < 0)
                dataRow = ds->currentRow();
            for (const Column& c : columnsOf(item)) {
                const QRectF cell(rect.x() + c.x - item.rect.x(), rect.y(), c.width, rect.height());
                const data::Field& f = ds->field(c.field);
                if (band == BandType::Header) {
                    drawText(cell, f.title(), item.align);
                } else if (dataRow >= 0) {
                    const QVariant v = ds->valueAt(dataRow, c.field);
                    QString s;
                    if (isNumeric(f) && f.displayFormat.isEmpty() && !item.format.isEmpty() &&
                        !v.isNull())
                        s = text::formatFloat(item.format, v.toDouble());
                    else
                        s = data::DataSetModel::displayText(f, v);
                    Qt::Alignment a = item.align;
                    if (isNumeric(f))
                        a = (a & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight;
                    drawText(cell, s, a);
                }
                drawFrame(cell);
            }
            return;
        }
    }
}

void Report::paintPage(QPainter& painter, int page, double dpiX, double dpiY) const {
    if (page < 0 || page >= m_pages.size())
        return;
    const double sx = dpiX / mmPerInch;
    const double sy = dpiY / mmPerInch;
    PageState state;
    state.pageNumber = page + 1;
    state.pageCount = pageCount();
    state.hasDataset = m_main != nullptr;
    const double left = m_template.page.left;
    for (const Placed& pl : m_pages[page]) {
        const ReportBand& band = m_template.bands[pl.band];
        for (const ReportItem& item : band.items) {
            const QRectF r = item.rect.translated(left, pl.y);
            paintItem(painter, item, band.type, r, pl.row, state, sx, sy);
        }
    }
}

QImage Report::pageImage(int page, double dpi) const {
    // A page image never takes more than about 200 MB, whatever the page and the zoom: a larger
    // one is drawn at a lower resolution.
    constexpr double kMaxPixels = 50e6;
    const double pixels =
        m_template.page.width * m_template.page.height * (dpi / mmPerInch) * (dpi / mmPerInch);
    if (!(pixels <= kMaxPixels))
        dpi = pixels > 0 ? dpi * std::sqrt(kMaxPixels / pixels) : 72;
    const QSize size(qRound(m_template.page.width * dpi / mmPerInch),
                     qRound(m_template.page.height * dpi / mmPerInch));
    QImage img(size, QImage::Format_RGB32);
    const int dpm = qRound(dpi / mmPerInch * 1000);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintPage(p, page, dpi, dpi);
    return img;
}

bool Report::writePdf(const QString& path, QString* error) const {
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageLayout(pageLayout(m_template.page));
    writer.setTitle(m_template.title);
    writer.setCreator(QStringLiteral("栖木进销存管理系统"));
    QPainter p;
    if (!p.begin(&writer)) {
        if (error)
            *error = QStringLiteral("无法写入文件 ") + path;
        return false;
    }
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        paintPage(p, i, writer.resolution(), writer.resolution());
    }
    return p.end();
}

void Report::setupPrinter(QPrinter& printer) const {
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(m_template.page));
    printer.setDocName(m_template.title);
}

void Report::print(QPrinter& printer) const {
    printer.setFullPage(true);
    int from = 1;
    int to = pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    QPainter p;
    if (!p.begin(&printer))
        return;
    for (int i = from; i <= to; ++i) {
        if (i > from)
            printer.newPage();
        paintPage(p, i - 1, printer.resolution(), printer.resolution());
    }
    p.end();
}

}  // namespace print
