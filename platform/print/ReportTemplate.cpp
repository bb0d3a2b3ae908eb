/*
 * Converts report templates between the in-memory ReportTemplate and a JSON object, and between
 * that object and a file. toJson and fromJson share one set of keys and defaults, and many keys
 * are written only when they differ from what fromJson assumes for a missing key. fromJson checks
 * each page, band and item size against fixed bounds. It builds into a local copy, so a rejected
 * object leaves the target unchanged. load and save add file size, parse and atomic-write handling
 * around them, blank builds a starting template, and two lookup tables map band and item kinds to
 * file names and screen captions.
 */
#include "platform/print/ReportTemplate.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <cstddef>

namespace print {

namespace {

// Written as the "format" key by toJson; fromJson rejects any object whose "format" is not exactly
// this string.
const QString formatTag = QStringLiteral("jxc-report");
// Bounds of a template read from a file.
constexpr double kMaxPageMm = 2000;  // wider than any printer's roll
// At most this many bands per template, checked before any band is parsed.
constexpr qsizetype kMaxBands = 1000;
// At most this many items in each band; the limit is per band, not per template.
constexpr qsizetype kMaxItems = 10000;
// 16 MiB; load checks the size before reading, so a larger file is never read into memory.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// A band type or item kind with its name in the file and its caption on screen.
template <class T>
struct Named {
    T value;
    // Compared through QLatin1String and converted with fromLatin1, so it must stay Latin-1 text.
    const char* name;
    const char16_t* caption;
};
// Looked up by linear scan; a value left out of this table would be written as an empty name,
// which byName does not match, so the file would no longer load.
constexpr Named<BandType> bandNames[] = {
    {BandType::Title, "title", u"标题"},   {BandType::Header, "header", u"页眉"},
    {BandType::Lines, "lines", u"明细"},   {BandType::Summary, "summary", u"汇总"},
    {BandType::Footer, "footer", u"页脚"},
};

constexpr Named<ItemKind> kindNames[] = {
    {ItemKind::Text, "text", u"文本"},
    {ItemKind::Field, "field", u"字段"},
    {ItemKind::Line, "line", u"线条"},
    {ItemKind::Columns, "columns", u"表格列"},
};

// Linear search returning the first entry with this value, or nullptr when none has it.
template <class T, std::size_t N>
const Named<T>* byValue(const Named<T> (&names)[N], T value) {
    for (const Named<T>& n : names)
        if (n.value == value)
            return &n;
    return nullptr;
}

// Exact, case-sensitive match on the file name: "Title" does not find the "title" entry.
template <class T, std::size_t N>
const Named<T>* byName(const Named<T> (&names)[N], const QString& name) {
    for (const Named<T>& n : names)
        if (name == QLatin1String(n.name))
            return &n;
    return nullptr;
}

// Empty for a value with no entry.
template <class T, std::size_t N>
QString nameOf(const Named<T> (&names)[N], T value) {
    const Named<T>* n = byValue(names, value);
    return n ? QString::fromLatin1(n->name) : QString();
}

template <class T, std::size_t N>
QString captionOf(const Named<T> (&names)[N], T value) {
    const Named<T>* n = byValue(names, value);
    return n ? QString::fromUtf16(n->caption) : QString();
}

// Tests HCenter before Right, so only these two flags matter: AlignLeft, AlignJustify or no
// horizontal flag all give "left".
QString alignName(Qt::Alignment a) {
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

// Any vertical flag other than Top or Bottom, and no vertical flag at all, gives "center", which
// parseAlign reads back as AlignVCenter.
QString valignName(Qt::Alignment a) {
    if (a & Qt::AlignTop)
        return QStringLiteral("top");
    if (a & Qt::AlignBottom)
        return QStringLiteral("bottom");
    return QStringLiteral("center");
}

// Unknown or missing strings fall back to left and vertical centre, so a hand-edited "Right" is
// read as left.
Qt::Alignment parseAlign(const QString& h, const QString& v) {
    Qt::Alignment a = Qt::AlignLeft;
    if (h == u"center")
        a = Qt::AlignHCenter;
    else if (h == u"right")
        a = Qt::AlignRight;
    if (v == u"top")
        a |= Qt::AlignTop;
    else if (v == u"bottom")
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignVCenter;
    return a;
}

// Family and size are always written; the style flags only when set, since parseFont reads a
// missing flag as false.
QJsonObject fontJson(const FontSpec& f) {
    QJsonObject o{{QStringLiteral("family"), f.family}, {QStringLiteral("size"), f.size}};
    if (f.bold)
        o.insert(QStringLiteral("bold"), true);
    if (f.italic)
        o.insert(QStringLiteral("italic"), true);
    if (f.underline)
        o.insert(QStringLiteral("underline"), true);
    return o;
}

FontSpec parseFont(const QJsonObject& o) {
    FontSpec f;
    f.family = o.value(QStringLiteral("family")).toString(f.family);
    f.size = o.value(QStringLiteral("size")).toDouble(f.size);
    f.bold = o.value(QStringLiteral("bold")).toBool();
    f.italic = o.value(QStringLiteral("italic")).toBool();
    f.underline = o.value(QStringLiteral("underline")).toBool();
    return f;
}

}  // namespace

QString bandTypeName(BandType t) {
    return nameOf(bandNames, t);
}

QString bandTypeCaption(BandType t) {
    return captionOf(bandNames, t);
}

QString itemKindName(ItemKind k) {
    return nameOf(kindNames, k);
}

QString itemKindCaption(ItemKind k) {
    return captionOf(kindNames, k);
}

// Writes version 1, then the page with margins as a four-number array in left, top, right, bottom
// order, which fromJson reads back only when it has exactly four entries. Per item the rectangle
// is always written; most other keys are left out when they hold the value fromJson assumes for a
// missing key.
QJsonObject ReportTemplate::toJson() const {
    QJsonArray bandArray;
    for (const ReportBand& b : bands) {
        QJsonArray itemArray;
        for (const ReportItem& it : b.items) {
            QJsonObject o{{QStringLiteral("kind"), itemKindName(it.kind)},
                          {QStringLiteral("x"), it.rect.x()},
                          {QStringLiteral("y"), it.rect.y()},
                          {QStringLiteral("w"), it.rect.width()},
                          {QStringLiteral("h"), it.rect.height()}};
            if (!it.text.isEmpty())
                o.insert(QStringLiteral("text"), it.text);
            // Line items carry no font or alignment in the file; read back, they get the FontSpec
            // defaults and left, vertically centred alignment.
            if (it.kind != ItemKind::Line) {
                o.insert(QStringLiteral("font"), fontJson(it.font));
                o.insert(QStringLiteral("align"), alignName(it.align));
                o.insert(QStringLiteral("valign"), valignName(it.align));
            }
            if (!it.format.isEmpty())
                o.insert(QStringLiteral("format"), it.format);
            if (!it.frame.isEmpty())
                o.insert(QStringLiteral("frame"), it.frame);
            if (it.wordWrap)
                o.insert(QStringLiteral("wordWrap"), true);
            // Exact comparison with the default 0.2 that fromJson also assumes, so an unchanged
            // width is omitted and still round-trips.
            if (it.lineWidth != 0.2)
                o.insert(QStringLiteral("lineWidth"), it.lineWidth);
            if (!it.dataset.isEmpty())
                o.insert(QStringLiteral("dataset"), it.dataset);
            if (!it.fields.isEmpty())
                o.insert(QStringLiteral("fields"), QJsonArray::fromStringList(it.fields));
            itemArray.push_back(o);
        }
        bandArray.push_back(QJsonObject{{QStringLiteral("type"), bandTypeName(b.type)},
                                        {QStringLiteral("height"), b.height},
                                        {QStringLiteral("items"), itemArray}});
    }
    // fromJson never reads "version", and it ignores any keys beyond the ones written here.
    return QJsonObject{
        {QStringLiteral("format"), formatTag},
        {QStringLiteral("version"), 1},
        {QStringLiteral("title"), title},
        {QStringLiteral("dataset"), dataset},
        {QStringLiteral("page"),
         QJsonObject{{QStringLiteral("width"), page.width},
                     {QStringLiteral("height"), page.height},
                     {QStringLiteral("margins"),
                      QJsonArray{page.left, page.top, page.right, page.bottom}}}},
        {QStringLiteral("bands"), bandArray},
    };
}

// Checks in order: format tag, page size, margins, content area, band count, then each band and
// its items; the first failure returns false with its message. Everything is built in a local
// template and moved into *out only after every check passes, so load can pass this and keep the
// old template on failure. error may be null.
bool ReportTemplate::fromJson(const QJsonObject& o, ReportTemplate* out, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (o.value(QStringLiteral("format")).toString() != formatTag)
        return fail(QStringLiteral("不是报表模板文件"));
    ReportTemplate t;
    t.title = o.value(QStringLiteral("title")).toString();
    t.dataset = o.value(QStringLiteral("dataset")).toString();
    const QJsonObject page = o.value(QStringLiteral("page")).toObject();
    // A missing or non-numeric width or height falls back to portrait A4, 210 by 297 mm.
    t.page.width = page.value(QStringLiteral("width")).toDouble(210);
    t.page.height = page.value(QStringLiteral("height")).toDouble(297);
    const QJsonArray margins = page.value(QStringLiteral("margins")).toArray();
    // Any other count, including a missing array, keeps the PageSpec margins of 10 mm.
    if (margins.size() == 4) {
        t.page.left = margins[0].toDouble();
        t.page.top = margins[1].toDouble();
        t.page.right = margins[2].toDouble();
        t.page.bottom = margins[3].toDouble();
    }
    // Bounded, so that a page image or a layout can never ask for more than a printer could do.
    auto within = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
    // The bounds are inclusive: 20 and 2000 mm pass, 19.9 fails.
    if (!within(t.page.width, 20, kMaxPageMm) || !within(t.page.height, 20, kMaxPageMm))
        return fail(QStringLiteral("页面尺寸不正确(宽和高须在20至%1毫米之间)").arg(kMaxPageMm));
    for (double m : {t.page.left, t.page.top, t.page.right, t.page.bottom})
        if (!within(m, 0, kMaxPageMm))
            return fail(QStringLiteral("页面尺寸不正确"));
    // Margins must leave room: on a 210 mm wide page, left 100 and right 110 give a content width
    // of 0 and the template is rejected.
    if (t.page.contentRect().width() <= 0 || t.page.contentRect().height() <= 0)
        return fail(QStringLiteral("页面尺寸不正确"));
    const QJsonArray bands = o.value(QStringLiteral("bands")).toArray();
    if (bands.size() > kMaxBands)
        return fail(QStringLiteral("报表区域太多"));
    for (const QJsonValue& bv : bands) {
        const QJsonObject bo = bv.toObject();
        ReportBand b;
        const QString type = bo.value(QStringLiteral("type")).toString();
        // A missing type reads as an empty string, which matches no entry and fails with an empty
        // name in the message.
        const Named<BandType>* band = byName(bandNames, type);
        if (!band)
            return fail(QStringLiteral("未知的区域类型: ") + type);
        b.type = band->value;
        // A missing height defaults to 8 mm, the ReportBand default; zero or negative heights get
        // their own message, apart from over-large ones.
        b.height = bo.value(QStringLiteral("height")).toDouble(8);
        if (b.height <= 0)
            return fail(QStringLiteral("区域高度必须大于零"));
        if (!within(b.height, 0, kMaxPageMm))
            return fail(QStringLiteral("区域高度超出页面"));
        const QJsonArray items = bo.value(QStringLiteral("items")).toArray();
        if (items.size() > kMaxItems)
            return fail(QStringLiteral("报表项目太多"));
        for (const QJsonValue& iv : items) {
            const QJsonObject io = iv.toObject();
            ReportItem it;
            const QString kind = io.value(QStringLiteral("kind")).toString();
            const Named<ItemKind>* known = byName(kindNames, kind);
            if (!known)
                return fail(QStringLiteral("未知的项目类型: ") + kind);
            it.kind = known->value;
            // Missing coordinates read as 0. Below, x and y may be negative down to -2000 mm,
            // while width and height may be zero but not negative.
            it.rect = QRectF(
                io.value(QStringLiteral("x")).toDouble(), io.value(QStringLiteral("y")).toDouble(),
                io.value(QStringLiteral("w")).toDouble(), io.value(QStringLiteral("h")).toDouble());
            it.text = io.value(QStringLiteral("text")).toString();
            it.font = parseFont(io.value(QStringLiteral("font")).toObject());
            it.align = parseAlign(io.value(QStringLiteral("align")).toString(),
                                  io.value(QStringLiteral("valign")).toString());
            it.format = io.value(QStringLiteral("format")).toString();
            it.frame = io.value(QStringLiteral("frame")).toString();
            it.wordWrap = io.value(QStringLiteral("wordWrap")).toBool();
            it.lineWidth = io.value(QStringLiteral("lineWidth")).toDouble(0.2);
            const QRectF& r = it.rect;
            // The font size range of 1 to 200 pt also applies to Line items, which pass because a
            // missing font gives the default size 10.
            if (!within(r.x(), -kMaxPageMm, kMaxPageMm) ||
                !within(r.y(), -kMaxPageMm, kMaxPageMm) || !within(r.width(), 0, kMaxPageMm) ||
                !within(r.height(), 0, kMaxPageMm) || !within(it.lineWidth, 0, 20) ||
                !within(it.font.size, 1, 200))
                return fail(QStringLiteral("报表项目的位置、大小或字号超出范围"));
            it.dataset = io.value(QStringLiteral("dataset")).toString();
            // Entries that are not strings become empty field names rather than failing.
            for (const QJsonValue& f : io.value(QStringLiteral("fields")).toArray())
                it.fields.push_back(f.toString());
            b.items.push_back(it);
        }
        t.bands.push_back(b);
    }
    *out = std::move(t);
    return true;
}

// On any failure returns false and leaves this template as it was, because fromJson writes its
// output only on success. Every message names the path.
bool ReportTemplate::load(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开报表文件 ") + path;
        return false;
    }
    // Checked before readAll, so an oversized file is rejected without being read.
    if (f.size() > kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("报表文件太大: ") + path;
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    // A top-level array or scalar is rejected as well as malformed JSON.
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = QStringLiteral("报表文件格式错误: ") + path;
        return false;
    }
    // fromJson's own message is prefixed with the path, so the caller sees which file failed; when
    // error is null, no message is built.
    if (!fromJson(doc.object(), this, error)) {
        if (error)
            *error = QStringLiteral("报表文件 ") + path + QStringLiteral(": ") + *error;
        return false;
    }
    return true;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failure at
// open, write or commit leaves any existing file as it was.
bool ReportTemplate::save(const QString& path, QString* error) const {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(QJsonDocument(toJson()).toJson(QJsonDocument::Indented)) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("无法保存报表文件 ") + path;
        return false;
    }
    return true;
}

// On the default A4 page with 10 mm margins, the content width w is 210 - 10 - 10 = 190 mm. Builds
// three bands and no summary or footer: a 14 mm title with an empty, bold, 14 pt, centred text
// item 10 mm high; a 7 mm header with a bold, centred Columns item framed on all four sides; and a
// 6 mm lines band.
ReportTemplate ReportTemplate::blank(const QString& dataset) {
    ReportTemplate t;
    t.dataset = dataset;
    const double w = t.page.contentRect().width();
    ReportBand title{BandType::Title, 14, {}};
    ReportItem caption;
    caption.rect = QRectF(0, 0, w, 10);
    caption.font.size = 14;
    caption.font.bold = true;
    caption.align = Qt::AlignHCenter | Qt::AlignVCenter;
    title.items.push_back(caption);
    ReportBand header{BandType::Header, 7, {}};
    ReportItem titles;
    titles.kind = ItemKind::Columns;
    titles.rect = QRectF(0, 0, w, 7);
    titles.frame = QStringLiteral("ltrb");
    titles.align = Qt::AlignHCenter | Qt::AlignVCenter;
    titles.font.bold = true;
    header.items.push_back(titles);
    ReportBand lines{BandType::Lines, 6, {}};
    // Copied from the header item, so kind Columns, the frame and the full width carry over; only
    // height, weight and alignment change, and dataset and fields stay empty.
    ReportItem values = titles;
    values.rect.setHeight(6);
    values.font.bold = false;
    values.align = Qt::AlignLeft | Qt::AlignVCenter;
    lines.items.push_back(values);
    t.bands = {title, header, lines};
    return t;
}

}  // namespace print
