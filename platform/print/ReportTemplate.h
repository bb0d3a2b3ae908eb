#pragma once

#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace print {

// Report templates are JSON files ("*.rmf"): a page, bands and the items on them. Positions and
// sizes are millimetres; fonts are in points.

struct FontSpec {
    QString family = QStringLiteral("宋体");
    double size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class ItemKind {
    Text,     // literal text with [expression] parts
    Field,    // one expression, its value formatted with format
    Line,     // a line from the top-left to the bottom-right corner of its rectangle
    Columns,  // one cell per field of a dataset: titles in a header band, values in a lines band
};

struct ReportItem {
    ItemKind kind = ItemKind::Text;
    QRectF rect;   // within the band
    QString text;  // Text: the text; Field: the expression
    FontSpec font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    QString format;  // number format ("0.00", "#,##0.00") for numeric values
    QString frame;   // sides with a line: any of "l", "t", "r", "b"
    bool wordWrap = false;
    double lineWidth = 0.2;  // mm, for frames and lines
    // Columns only: the dataset (empty: the band's, then the report's), and the fields to show
    // (empty: every visible field) in that order.
    QString dataset;
    QStringList fields;
};

enum class BandType {
    Title,    // once, at the top of the first page
    Header,   // at the top of every page, after the title
    Lines,    // once per row of the report's dataset
    Summary,  // once, after the last line
    Footer,   // at the bottom of every page
};

struct ReportBand {
    BandType type = BandType::Lines;
    double height = 8;
    QList<ReportItem> items;
};

struct PageSpec {
    double width = 210;  // mm, portrait A4
    double height = 297;
    double left = 10;
    double top = 10;
    double right = 10;
    double bottom = 10;
    QRectF contentRect() const { return {left, top, width - left - right, height - top - bottom}; }
};

struct ReportTemplate {
    QString title;
    PageSpec page;
    QString dataset;  // the dataset whose rows the lines band repeats over
    QList<ReportBand> bands;

    QJsonObject toJson() const;
    // Throws nothing: a malformed object gives false and the reason.
    static bool fromJson(const QJsonObject& o, ReportTemplate* out, QString* error);

    bool load(const QString& path, QString* error);
    // Writes the file atomically.
    bool save(const QString& path, QString* error) const;

    // An empty template: an A4 page with a title band and a lines band of all columns.
    static ReportTemplate blank(const QString& dataset);
};

QString bandTypeName(BandType t);     // "title", "header", ...
QString bandTypeCaption(BandType t);  // "标题", "页眉", ...
QString itemKindName(ItemKind k);
QString itemKindCaption(ItemKind k);

}  // namespace print
