/*
 * Lays out a report template filled with dataset rows into pages, then paints those pages onto any
 * QPainter device, an image or a PDF. The Report constructor picks the main dataset and runs
 * layout(). Layout stacks title, header, one lines band per row, summary and footer bands into
 * m_pages, and grows header and lines bands where a columns cell's text must wrap. Column widths,
 * and the font scale at which they fit, come from fitColumns and are cached by columnsOf, so a
 * header and the lines under it share them. Painting turns millimetres into device units per page,
 * and text and field items are evaluated through RowContext. All measuring is done on a fixed
 * 10-dots-per-millimetre image, whatever the target device.
 */
#include "platform/print/ReportRenderer.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/text/NumberFormat.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <cmath>

namespace print {

namespace {

// Turns dpi into dots per millimetre: at 600 dpi a millimetre is 600 / 25.4 ≈ 23.62 dots.
constexpr double mmPerInch = 25.4;
constexpr double cellPadding = 0.8;  // mm between a cell's frame and its text

// Only these four metatypes count as figures; they are right-aligned, never wrapped and sized
// whole by fitColumns, and every other type is treated as text.
bool isNumeric(const data::Field& f) {
    return f.type == QMetaType::Double || f.type == QMetaType::Float || f.type == QMetaType::Int ||
           f.type == QMetaType::LongLong;
}

constexpr double cellPaddingY = 0.6;   // mm above and below a wrapped cell's text
constexpr double kMinFontScale = 0.3;  // the smallest a font is made to fit its place
// Columns shrink their font this far before text cells wrap.
constexpr double kWrapFontScale = 0.75;
// Multiplies the widest glyph of a column: with a widest glyph of 2.5 mm, a text column keeps at
// least 10 mm plus padding.
constexpr double kWrapChars = 4;  // the fewest characters a wrapped text cell holds a line

// One shared 1×1 image at 10000 dots per metre (10 per mm), built on first use, so font metrics
// give the same widths whatever device later paints.
const QImage& measureDevice() {
    static const QImage ref = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(10000);
        img.setDotsPerMeterY(10000);
        return img;
    }();
    return ref;
}

// Text widths in millimetres, measured on an image of 10 dots per millimetre, with a margin for
// devices whose hinting draws a little wider (a screen at 96 dpi).
double textWidthMm(const QFont& font, const QString& s) {
    // An empty text measures 0 rather than the 0.1 mm margin, so an empty cell does not widen its
    // column.
    if (s.isEmpty())
        return 0;
    double widest = 0;
    const QFontMetricsF fm(font, &measureDevice());
    // Each line is measured on its own and the widest wins; dividing the advance by 10 turns dots
    // into millimetres.
    for (const QString& line : s.split(u'\n'))
        widest = std::max(widest, fm.horizontalAdvance(line) / 10.0);
    // A line with an advance of 300 dots (30 mm) gives 30 × 1.04 + 0.1 = 31.3 mm.
    return widest * 1.04 + 0.1;
}

// The widest single character of a text: the narrowest a wrapped cell can be.
double widestCharMm(const QFont& font, const QString& s) {
    // An empty text gives 0.1 mm, the margin alone.
    double widest = 0;
    const QFontMetricsF fm(font, &measureDevice());
    for (QChar c : s)
        widest = std::max(widest, fm.horizontalAdvance(c) / 10.0);
    return widest * 1.04 + 0.1;
}

// Word wrapping, or wrapping anywhere when a single word is wider than the place.
int wrapFlags(const QFont& font, const QString& s, double widthMm) {
    // Words are split on spaces only; one word wider than the place switches to breaking anywhere,
    // so the word is split instead of running past the cell.
    for (const QString& word : s.split(u' ', Qt::SkipEmptyParts)) {
        if (textWidthMm(font, word) > widthMm)
            return Qt::TextWrapAnywhere;
    }
    return Qt::TextWordWrap;
}

// The height a text takes wrapped into the width, in millimetres.
double wrappedHeightMm(const QFont& font, const QString& s, double widthMm) {
    const QFontMetricsF fm(font, &measureDevice());
    // The width goes in as dots, with a height of 1e6 dots so nothing limits it, and the same wrap
    // flags as painting, so the measured height matches the drawn text.
    const QRectF r = fm.boundingRect(QRectF(0, 0, widthMm * 10, 1e6),
                                     wrapFlags(font, s, widthMm) | Qt::AlignLeft, s);
    return r.height() / 10.0;
}

QFont scaledFont(const QFont& f, double scale) {
    QFont out = f;
    // A floor of 1 point keeps a small scale from giving a zero or negative font size.
    out.setPointSizeF(std::max(f.pointSizeF() * scale, 1.0));
    return out;
}

QPageLayout pageLayoutOf(const PageSpec& page) {
    // A 297 × 210 page becomes a 210 × 297 portrait size with landscape orientation; a square page
    // stays portrait. The layout has no margins because the template's margins are applied while
    // painting.
    const bool landscape = page.width > page.height;
    const QSizeF portrait(std::min(page.width, page.height), std::max(page.width, page.height));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

}  // namespace

QFont reportFont(const FontSpec& wanted) {
    // The installed families are read once, on first call.
    static const QSet<QString> installed = [] {
        const QStringList families = QFontDatabase::families();
        return QSet<QString>(families.begin(), families.end());
    }();
    // A family that is not installed is replaced by one fixed fallback family.
    QFont f(installed.contains(wanted.family) ? wanted.family
                                              : QStringLiteral("WenQuanYi Micro Hei"));
    // A size of zero or less falls back to 10 points.
    f.setPointSizeF(wanted.size > 0 ? wanted.size : 10);
    f.setBold(wanted.bold);
    f.setItalic(wanted.italic);
    f.setUnderline(wanted.underline);
    return f;
}

void DataSources::add(const QString& name, const data::DataSet* dataSet) {
    // Duplicate names are kept; find() returns the first one added.
    m_list.push_back({name, dataSet, {}});
}

const data::DataSet* DataSources::find(const QString& name) const {
    for (const Source& s : m_list) {
        // Names match without regard to case, and the earliest source added wins.
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return s.ds;
    }
    return nullptr;
}

QStringList DataSources::names() const {
    QStringList out;
    for (const Source& s : m_list)
        out.push_back(s.name);
    return out;
}

// Every source with that name records the field; a name with no source records nothing.
void DataSources::withhold(const QString& name, const QString& field) {
    for (Source& s : m_list)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            s.withheld.push_back(field);
}

// Matched by dataset pointer, so a dataset added under two names counts as withheld when either
// name withholds the field.
bool DataSources::withheld(const data::DataSet* dataSet, const QString& field) const {
    for (const Source& s : m_list)
        if (s.ds == dataSet && s.withheld.contains(field, Qt::CaseInsensitive))
            return true;
    return false;
}

// Fields as a band sees them: the report's dataset at the band's row, the others at their
// current row.
class RowContext : public EvalContext {
public:
    // A row of -1 means the band has no row, and the main dataset is then read at its current row.
    RowContext(const Report& report, int row, const PageState* page)
        : m_report(report), m_row(row), m_page(page) {}

    bool field(const QString& dataset, const QString& name, Value* out) const override {
        return read(holder(dataset, name), name, out);
    }
    // A named dataset is checked even when it lacks the field; an unnamed one is checked through
    // the dataset holder() resolves.
    bool withheld(const QString& dataset, const QString& name) const override {
        const DataSources& sources = m_report.m_sources;
        if (!dataset.isEmpty())
            return sources.withheld(sources.find(dataset), name);
        const data::DataSet* ds = holder(dataset, name);
        return ds && sources.withheld(ds, name);
    }
    // Returns false when the field has no display format, leaving the caller to read the value
    // through field(); an empty dataset gives an empty text.
    bool fieldText(const QString& dataset, const QString& name, QString* out) const override {
        const data::DataSet* ds = holder(dataset, name);
        if (!ds)
            return false;
        const data::Field& f = ds->field(ds->fieldIndex(name));
        if (f.displayFormat.isEmpty())
            return false;
        const int row = rowOf(ds);
        *out = row < 0 ? QString()
                       : data::DataSetModel::displayText(f, ds->valueAt(row, ds->fieldIndex(name)));
        return true;
    }
    const PageState* page() const override { return m_page; }
    void forEachRow(const std::function<void(const EvalContext&)>& fn) const override {
        // Without a main dataset no row is visited; otherwise each row gets its own context
        // sharing the page.
        if (!m_report.m_main)
            return;
        for (int r = 0; r < m_report.m_main->recordCount(); ++r)
            fn(RowContext(m_report, r, m_page));
    }

private:
    // The dataset a field is read from, in the order field() searches.
    const data::DataSet* holder(const QString& dataset, const QString& name) const {
        const auto holds = [&](const data::DataSet* ds) { return ds && ds->fieldIndex(name) >= 0; };
        if (!dataset.isEmpty()) {
            const data::DataSet* ds = m_report.m_sources.find(dataset);
            return holds(ds) ? ds : nullptr;
        }
        // An unqualified field comes from the main dataset first, then from the sources in the
        // order they were added.
        if (holds(m_report.m_main))
            return m_report.m_main;
        for (const QString& n : m_report.m_sources.names())
            if (holds(m_report.m_sources.find(n)))
                return m_report.m_sources.find(n);
        return nullptr;
    }
    bool read(const data::DataSet* ds, const QString& name, Value* out) const {
        if (!ds)
            return false;
        const int column = ds->fieldIndex(name);
        if (column < 0)
            return false;
        const int row = rowOf(ds);
        *out = row < 0 ? Value() : Value::fromVariant(ds->valueAt(row, column));
        return true;
    }
    // The row a field of ds is read from: the report's row of its main dataset, else the
    // dataset's current row (its first when none is current).
    int rowOf(const data::DataSet* ds) const {
        // With m_row 5, the main dataset reads row 5; another dataset with current row -1 and
        // three records reads row 0.
        int row = ds == m_report.m_main && m_row >= 0 ? m_row : ds->currentRow();
        if (row < 0 && ds->recordCount() > 0)
            row = 0;
        return row;
    }

    const Report& m_report;
    int m_row;
    const PageState* m_page;
};

Report::Report(ReportTemplate reportTemplate, DataSources sources, const FunctionLibrary& library)
    : m_template(std::move(reportTemplate)), m_sources(std::move(sources)), m_library(library) {
    // A template naming an unknown dataset leaves m_main null, so lines bands get no rows. Pages
    // are laid out here, once, for the report's whole life.
    m_main = m_template.dataset.isEmpty() ? m_sources.first() : m_sources.find(m_template.dataset);
    layout();
}

Report::~Report() = default;

void Report::layout() {
    const QRectF content = m_template.page.contentRect();
    // Footers keep their template height and are reserved at the bottom of every page, so body
    // bands stop above them.
    double footerHeight = 0;
    for (const ReportBand& b : m_template.bands) {
        if (b.type == BandType::Footer)
            footerHeight += b.height;
    }
    const double bottom = content.bottom() - footerHeight;

    QList<Placed> page;
    double y = content.top();
    // Places a band at the running y with the height from bandHeight and moves y down by it;
    // non-lines bands pass row -1.
    auto place = [&](int band, int row) {
        const double h = bandHeight(band, row);
        page.push_back({band, y, row, h});
        y += h;
    };
    auto placeAll = [&](BandType type) {
        for (int i = 0; i < m_template.bands.size(); ++i) {
            if (m_template.bands[i].type == type)
                place(i, -1);
        }
    };
    // Stacks the footers downward from the reserved bottom, stores the page and resets y; the next
    // page's headers are placed by the caller.
    auto finishPage = [&]() {
        double fy = bottom;
        for (int i = 0; i < m_template.bands.size(); ++i) {
            if (m_template.bands[i].type == BandType::Footer) {
                page.push_back({i, fy, -1, m_template.bands[i].height});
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
        // The 1e-6 tolerance absorbs rounding. A page holding only its headers (on the first page,
        // title and headers) still takes the band, which may then run past the bottom.
        if (y + height <= bottom + 1e-6 || page.size() <= headerCount)
            return;
        finishPage();
        placeAll(BandType::Header);
        headerCount = static_cast<int>(page.size());
    };

    // Titles appear on the first page only, while headers repeat on every page.
    placeAll(BandType::Title);
    placeAll(BandType::Header);
    // On the first page headerCount also covers the title bands.
    headerCount = static_cast<int>(page.size());
    const int rows = m_main ? m_main->recordCount() : 0;
    // Each lines band runs through all rows before the next lines band begins; bands are not
    // interleaved row by row.
    for (int i = 0; i < m_template.bands.size(); ++i) {
        if (m_template.bands[i].type != BandType::Lines)
            continue;
        for (int r = 0; r < rows; ++r) {
            ensureRoom(bandHeight(i, r));
            place(i, r);
        }
    }
    for (int i = 0; i < m_template.bands.size(); ++i) {
        if (m_template.bands[i].type == BandType::Summary) {
            ensureRoom(bandHeight(i, -1));
            place(i, -1);
        }
    }
    // The last page is always stored, so an empty dataset still gives one page with titles,
    // headers, summaries and footers.
    finishPage();
}

double Report::bandHeight(int band, int row) const {
    const ReportBand& b = m_template.bands[band];
    // Only header and lines bands grow; every other band keeps its template height.
    if (b.type != BandType::Header && b.type != BandType::Lines)
        return b.height;
    double extra = 0;
    for (const ReportItem& item : b.items) {
        const data::DataSet* ds = datasetOf(item);
        if (item.kind != ItemKind::Columns || !ds)
            continue;
        const int dataRow = dataRowOf(item, row);
        // A lines item with no data row adds nothing; a header measures its titles even when there
        // are no rows.
        if (b.type == BandType::Lines && dataRow < 0)
            continue;
        const ColumnLayout& cl = columnsOf(item);
        QFont font = scaledFont(reportFont(item.font), cl.fontScale);
        for (const Column& c : cl.columns) {
            const data::Field& f = ds->field(c.field);
            // Figures get columns wide enough to hold them whole, so they never add height.
            if (b.type == BandType::Lines && c.numeric)
                continue;  // figures are never wrapped
            const QString s = b.type == BandType::Header
                                  ? f.title()
                                  : cellText(item, f, ds->valueAt(dataRow, c.field));
            const double inner = c.width - 2 * cellPadding;
            if (textWidthMm(font, s) <= inner)
                continue;
            const double need = wrappedHeightMm(font, s, inner) + 2 * cellPaddingY;
            // An item 5 mm tall whose text wraps to 8 mm needs 8 + 1.2 = 9.2 mm, so the band grows
            // by 4.2 mm; the largest need over all cells and items wins.
            extra = std::max(extra, need - item.rect.height());
        }
    }
    return b.height + extra;
}

const data::DataSet* Report::datasetOf(const ReportItem& item) const {
    if (!item.dataset.isEmpty())
        return m_sources.find(item.dataset);
    return m_main;
}

int Report::dataRowOf(const ReportItem& item, int row) const {
    const data::DataSet* ds = datasetOf(item);
    if (!ds)
        return -1;
    // Only the main dataset is indexed by the band's row; other datasets, and row -1, use the
    // current row, which can itself be -1.
    if (ds != m_main || row < 0)
        return ds->currentRow();
    return row;
}

QString Report::cellText(const ReportItem& item, const data::Field& f, const QVariant& v) {
    // Null and invalid values print as an empty cell.
    if (v.isNull() || !v.isValid())
        return {};
    // The item's number format is for fractional figures; a whole-number field (a line number)
    // prints as it is.
    const bool fractional = f.type == QMetaType::Double || f.type == QMetaType::Float;
    // A double field with no display format of its own and an item format goes through
    // formatFloat; integer fields ignore the item format.
    if (fractional && f.displayFormat.isEmpty() && !item.format.isEmpty())
        return text::formatFloat(item.format, v.toDouble());
    return data::DataSetModel::displayText(f, v);
}

const Report::ColumnLayout& Report::columnsOf(const ReportItem& item) const {
    const data::DataSet* ds = datasetOf(item);
    // A header's titles and the lines under them share one layout.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(reinterpret_cast<quintptr>(ds))
                            .arg(item.fields.join(u'\x1f'))
                            .arg(item.rect.x())
                            .arg(item.rect.width());
    auto it = m_columns.find(key);
    if (it != m_columns.end())
        return *it;
    ColumnLayout cl;
    if (ds) {
        // Measured with the lines' font when a lines band shows the same columns.
        const ReportItem* measured = &item;
        // The last matching lines item wins, and a header is measured with the lines' font so both
        // get the same widths.
        for (const ReportBand& b : m_template.bands) {
            if (b.type != BandType::Lines)
                continue;
            for (const ReportItem& other : b.items) {
                if (other.kind == ItemKind::Columns && datasetOf(other) == ds &&
                    other.fields == item.fields && other.rect.x() == item.rect.x() &&
                    other.rect.width() == item.rect.width())
                    measured = &other;
            }
        }
        cl = fitColumns(*measured, *ds);
    }
    // The layout is computed once per key and reused on every later call.
    return *m_columns.insert(key, cl);
}

Report::ColumnLayout Report::fitColumns(const ReportItem& item, const data::DataSet& ds) const {
    QList<int> fields;
    // With no field list, every visible, non-withheld field is taken in dataset order; a named
    // list keeps its own order and drops unknown or withheld names.
    if (item.fields.isEmpty()) {
        for (int i = 0; i < ds.fieldCount(); ++i) {
            if (ds.field(i).visible && !m_sources.withheld(&ds, ds.field(i).name))
                fields.push_back(i);
        }
    } else {
        for (const QString& name : item.fields) {
            const int i = ds.fieldIndex(name);
            if (i >= 0 && !m_sources.withheld(&ds, name))
                fields.push_back(i);
        }
    }
    const double available = item.rect.width();
    struct Measure {
        double natural = 0;  // everything on one line
        double least = 0;    // figures whole, titles and texts wrapped to a character
    };
    // Measures at a scale: cell values in regular weight, titles in bold.
    auto measure = [&](double scale) {
        QFont font = scaledFont(reportFont(item.font), scale);
        font.setBold(false);
        QFont bold = font;
        bold.setBold(true);
        QList<Measure> out;
        for (int f : fields) {
            const data::Field& field = ds.field(f);
            Measure m;
            double values = 0;
            // Titles wrap, so the widest bold title character sets a floor; text fields also take
            // their widest value character.
            double glyph = widestCharMm(bold, field.title());
            for (int r = 0; r < ds.recordCount(); ++r) {
                const QString s = cellText(item, field, ds.valueAt(r, f));
                values = std::max(values, textWidthMm(font, s));
                if (!isNumeric(field))
                    glyph = std::max(glyph, widestCharMm(font, s));
            }
            // Natural is the wider of bold title and widest value; text columns are capped at 80
            // mm.
            m.natural = std::max(textWidthMm(bold, field.title()), values);
            if (!isNumeric(field))
                m.natural = std::min(m.natural, 80.0);
            // A text column keeps room for a few characters a line; narrower, it would read as
            // a column of single characters.
            m.least = isNumeric(field) ? std::max(values, glyph)
                                       : std::min(m.natural, kWrapChars * glyph);
            // Raising natural to least keeps each column's slack (natural minus least)
            // non-negative when widths are shared out.
            m.natural = std::max(m.natural, m.least) + 2 * cellPadding;
            m.least += 2 * cellPadding;
            out.push_back(m);
        }
        return out;
    };
    // The member pointer selects which part to sum, natural or least.
    auto total = [](const QList<Measure>& ms, double Measure::*part) {
        double sum = 0;
        for (const Measure& m : ms)
            sum += m.*part;
        return sum;
    };
    ColumnLayout cl;
    QList<double> widths;
    // First the item's own font, then smaller ones, until every cell fits on one line; below
    // that the texts wrap, and only when even wrapped texts leave the figures too little room
    // does the font shrink further.
    QList<Measure> ms = measure(1);
    double scale = 1;
    double natural = total(ms, &Measure::natural);
    if (natural > available) {
        // With a natural total of 200 mm in 160 mm, the scale becomes max(0.8, 0.75) = 0.8. It is
        // measured again because widths do not shrink exactly in proportion, then lowered in steps
        // of 0.05 down to 0.75.
        scale = std::max(available / natural, kWrapFontScale);
        ms = measure(scale);
        natural = total(ms, &Measure::natural);
        while (natural > available && scale > kWrapFontScale) {
            scale = std::max(scale - 0.05, kWrapFontScale);
            ms = measure(scale);
            natural = total(ms, &Measure::natural);
        }
        // Below 0.75 the font shrinks only while even the least widths overflow. Each pass
        // multiplies the scale by available ÷ least, at most 0.95, so it falls at least 5% each
        // time, down to 0.3.
        while (natural > available && total(ms, &Measure::least) > available &&
               scale > kMinFontScale) {
            scale = std::max(scale * std::min(available / total(ms, &Measure::least), 0.95),
                             kMinFontScale);
            ms = measure(scale);
            natural = total(ms, &Measure::natural);
        }
    }
    if (natural <= available) {
        // One line each: the room left is shared out in proportion.
        const double k = natural > 0 ? available / natural : 1;
        for (const Measure& m : ms)
            widths.push_back(m.natural * k);
    } else {
        // Every cell its least width, and what is left towards its natural one.
        const double least = total(ms, &Measure::least);
        const double want = natural - least;
        const double left = std::max(available - least, 0.0);
        for (const Measure& m : ms)
            widths.push_back(m.least + (want > 0 ? (m.natural - m.least) * left / want : 0));
    }
    cl.fontScale = scale;
    // Column x is in template coordinates; painting subtracts item.rect.x() to move cells into the
    // painted rect.
    double x = item.rect.x();
    for (int i = 0; i < fields.size(); ++i) {
        cl.columns.push_back({fields[i], x, widths[i], isNumeric(ds.field(fields[i]))});
        x += widths[i];
    }
    return cl;
}

QString Report::itemText(const ReportItem& item, int row, const PageState& page) const {
    const RowContext ctx(*this, row, &page);
    if (item.kind == ItemKind::Text) {
        // Templates and expressions are parsed once per distinct source text and shared by every
        // item with that text.
        auto it = m_texts.find(item.text);
        if (it == m_texts.end())
            it = m_texts.insert(item.text, TextTemplate::parse(item.text));
        return it->evaluate(ctx, m_library);
    }
    auto it = m_expressions.find(item.text);
    if (it == m_expressions.end())
        it = m_expressions.insert(item.text, Expression::parse(item.text));
    // An expression that reads a withheld field prints nothing at all.
    if (it->readsWithheld(ctx))
        return {};
    const Value v = it->evaluate(ctx, m_library);
    // The item format applies only to numeric results.
    if (v.isNumber() && !item.format.isEmpty())
        return text::formatFloat(item.format, v.toDouble());
    return v.toText();
}

void Report::paintItem(QPainter& p, const ReportItem& item, BandType band, const QRectF& rect,
                       int row, const PageState& page, double sx, double sy) const {
    // At 600 dpi sx ≈ 23.62, so a 10 mm width becomes about 236 dots.
    auto dev = [&](const QRectF& mm) {
        return QRectF(mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy);
    };
    QPen pen(Qt::black);
    // At least 1 device unit, so thin lines stay visible at low resolution.
    pen.setWidthF(std::max(item.lineWidth * sx, 1.0));
    p.setPen(pen);
    // The letters l, t, r and b in the frame string each draw one side, in any combination.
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
    // wrap: a flag of Qt::TextFlag, or 0; clip: whether text may be cut at the place's edge.
    auto drawText = [&](const QRectF& r, const QString& s, Qt::Alignment align, int wrap,
                        bool clip) {
        // Padding is horizontal only; the vertical place of the text comes from the alignment
        // flags.
        const QRectF inner = dev(r.adjusted(cellPadding, 0, -cellPadding, 0));
        p.save();
        // The clip is set inside save/restore, so it does not carry over to the next item.
        if (clip)
            p.setClipRect(dev(r));
        p.drawText(inner, static_cast<int>(align) | wrap, s);
        p.restore();
    };
    const QFont font = reportFont(item.font);
    p.setFont(font);

    switch (item.kind) {
        case ItemKind::Line: {
            const QRectF d = dev(rect);
            // Runs from top-left to bottom-right of the rect, so a rect of zero height gives a
            // horizontal line; the frame is not drawn.
            p.drawLine(d.topLeft(), d.bottomRight());
            return;
        }
        case ItemKind::Text:
        case ItemKind::Field: {
            const QString s = itemText(item, row, page);
            const double inner = rect.width() - 2 * cellPadding;
            if (item.wordWrap) {
                drawText(rect, s, item.align, Qt::TextWordWrap, true);
            } else {
                // A text wider than its place is set smaller rather than cut.
                const double w = textWidthMm(font, s);
                // An inner width of 40 mm for a 50 mm text sets the font at 0.8 of its size; below
                // the 0.3 floor the text runs past the place, since it is not clipped.
                if (w > inner && inner > 0)
                    p.setFont(scaledFont(font, std::max(inner / w, kMinFontScale)));
                drawText(rect, s, item.align, 0, false);
            }
            drawFrame(rect);
            return;
        }
        case ItemKind::Columns: {
            const data::DataSet* ds = datasetOf(item);
            // Columns are painted only in header and lines bands; in other bands the item draws
            // nothing.
            if (!ds || (band != BandType::Header && band != BandType::Lines))
                return;
            const int dataRow = dataRowOf(item, row);
            const ColumnLayout& cl = columnsOf(item);
            const QFont cellFont = scaledFont(font, cl.fontScale);
            p.setFont(cellFont);
            for (const Column& c : cl.columns) {
                // The cell height includes the band's growth, which paintPage added to rect.
                const QRectF cell(rect.x() + c.x - item.rect.x(), rect.y(), c.width, rect.height());
                const double inner = c.width - 2 * cellPadding;
                const data::Field& f = ds->field(c.field);
                if (band == BandType::Header) {
                    const QString& title = f.title();
                    drawText(cell, title, item.align, wrapFlags(cellFont, title, inner), true);
                } else if (dataRow >= 0) {
                    const QString s = cellText(item, f, ds->valueAt(dataRow, c.field));
                    if (c.numeric) {
                        // Figures are laid out to fit whole; they are never cut.
                        const Qt::Alignment a =
                            (item.align & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight;
                        drawText(cell, s, a, 0, false);
                    } else {
                        drawText(cell, s, item.align, wrapFlags(cellFont, s, inner), true);
                    }
                }
                drawFrame(cell);
            }
            // Puts back the item's unscaled font.
            p.setFont(font);
            return;
        }
    }
}

void Report::paintPage(QPainter& painter, int page, double dpiX, double dpiY) const {
    // A page outside the laid-out range paints nothing.
    if (page < 0 || page >= m_pages.size())
        return;
    const double sx = dpiX / mmPerInch;
    const double sy = dpiY / mmPerInch;
    PageState state;
    // Page numbers are 1-based for expressions.
    state.pageNumber = page + 1;
    state.pageCount = pageCount();
    state.hasDataset = m_main != nullptr;
    const double left = m_template.page.left;
    for (const Placed& pl : m_pages[page]) {
        const ReportBand& band = m_template.bands[pl.band];
        // Cells whose text wraps make their row taller; the other items keep their places.
        const double grown = pl.height - band.height;
        for (const ReportItem& item : band.items) {
            // Item rects are relative to their band; the band's y already includes the top margin,
            // and only the left margin is added here.
            QRectF r = item.rect.translated(left, pl.y);
            if (item.kind == ItemKind::Columns)
                r.setHeight(r.height() + grown);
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
    // A4 (210 × 297 mm) at 600 dpi is about 34.8e6 pixels and is kept; at 800 dpi it is about
    // 61.9e6, so dpi becomes 800 × √(50 / 61.9) ≈ 719. A zero or negative page size gets 72 dpi.
    if (!(pixels <= kMaxPixels))
        dpi = pixels > 0 ? dpi * std::sqrt(kMaxPixels / pixels) : 72;
    const QSize size(qRound(m_template.page.width * dpi / mmPerInch),
                     qRound(m_template.page.height * dpi / mmPerInch));
    QImage img(size, QImage::Format_RGB32);
    // Setting the image's dots per metre to the dpi makes text measured on the image match its
    // pixels.
    const int dpm = qRound(dpi / mmPerInch * 1000);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The possibly lowered dpi is used for both axes.
    paintPage(p, page, dpi, dpi);
    return img;
}

bool Report::writePdf(const QString& path, QString* error) const {
    QPdfWriter writer(path);
    // Paints at the writer's own resolution, so millimetres map to the same device units the PDF
    // uses.
    writer.setResolution(600);
    writer.setPageLayout(pageLayoutOf(m_template.page));
    writer.setTitle(m_template.title);
    writer.setCreator(QStringLiteral("栖木进销存管理系统"));
    QPainter p;
    // When the file cannot be opened, the error names the path and nothing is painted.
    if (!p.begin(&writer)) {
        if (error)
            *error = QStringLiteral("无法写入文件 ") + path;
        return false;
    }
    for (int i = 0; i < pageCount(); ++i) {
        // Every page but the first starts with newPage().
        if (i > 0)
            writer.newPage();
        paintPage(p, i, writer.resolution(), writer.resolution());
    }
    // Success is whatever ending the painter reports.
    return p.end();
}

QPageLayout Report::pageLayout() const {
    return pageLayoutOf(m_template.page);
}

}  // namespace print
