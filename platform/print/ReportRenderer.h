#pragma once

#include "platform/print/Expression.h"
#include "platform/print/ReportTemplate.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPair>
#include <QSizeF>
#include <QString>

class QPainter;
namespace data {
class DataSet;
struct Field;
}  // namespace data

namespace print {

// The datasets a report reads, by name (looked up without regard to case). The first one added is
// the report's dataset when the template names none.
class DataSources {
public:
    void add(const QString& name, const data::DataSet* dataSet);
    const data::DataSet* find(const QString& name) const;
    QStringList names() const;
    const data::DataSet* first() const { return m_list.isEmpty() ? nullptr : m_list[0].ds; }
    // A field of a dataset the printout may not show: a columns item leaves it out and an
    // expression reading it prints nothing.
    void withhold(const QString& name, const QString& field);
    bool withheld(const data::DataSet* dataSet, const QString& field) const;

private:
    struct Source {
        QString name;
        const data::DataSet* ds;
        QStringList withheld;
    };
    QList<Source> m_list;
};

// A template filled with data: laid out into pages once, then painted on any device (the preview,
// a printer, a PDF file). The datasets must outlive the report; their current rows are not moved.
class Report {
public:
    Report(ReportTemplate reportTemplate, DataSources sources,
           const FunctionLibrary& library = FunctionLibrary::standard());
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const ReportTemplate& reportTemplate() const { return m_template; }
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    QSizeF pageSizeMm() const { return {m_template.page.width, m_template.page.height}; }

    // Paints page (0-based) with its top-left corner at the painter's origin.
    void paintPage(QPainter& painter, int page, double dpiX, double dpiY) const;
    // The page as a white image at the given resolution.
    QImage pageImage(int page, double dpi) const;
    bool writePdf(const QString& path, QString* error = nullptr) const;
    // The template's page size and orientation, without margins (a printer's or a PDF's page).
    QPageLayout pageLayout() const;

private:
    friend class RowContext;
    struct Placed {
        int band;
        double y;       // mm from the page top
        int row;        // row of the report's dataset for a lines band, else -1
        double height;  // the band's height, grown where a cell's text wraps
    };
    struct Column {
        int field;
        double x;
        double width;
        bool numeric;
    };
    // The cells of a columns item: widths that hold every figure whole, and the font size
    // (a factor of the item's) at which they do.
    struct ColumnLayout {
        QList<Column> columns;
        double fontScale = 1;
    };

    void layout();
    double bandHeight(int band, int row) const;
    void paintItem(QPainter& p, const ReportItem& item, BandType band, const QRectF& rect, int row,
                   const PageState& page, double sx, double sy) const;
    const ColumnLayout& columnsOf(const ReportItem& item) const;
    ColumnLayout fitColumns(const ReportItem& item, const data::DataSet& ds) const;
    const data::DataSet* datasetOf(const ReportItem& item) const;
    int dataRowOf(const ReportItem& item, int row) const;
    // What a cell of a columns item prints for a value.
    static QString cellText(const ReportItem& item, const data::Field& f, const QVariant& v);
    QString itemText(const ReportItem& item, int row, const PageState& page) const;

    ReportTemplate m_template;
    DataSources m_sources;
    const FunctionLibrary& m_library;
    const data::DataSet* m_main = nullptr;
    QList<QList<Placed>> m_pages;
    mutable QHash<QString, ColumnLayout> m_columns;
    mutable QHash<QString, TextTemplate> m_texts;
    mutable QHash<QString, Expression> m_expressions;
};

// The font a template names, with the old Chinese font names mapped to an installed font.
QFont reportFont(const FontSpec& wanted);

}  // namespace print
