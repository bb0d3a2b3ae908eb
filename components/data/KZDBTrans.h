#pragma once

#include "components/data/ExportFormats.h"

#include <QObject>
#include <QPointer>
#include <stdexcept>

class QPagedPaintDevice;
class TKZCustomDBGrid;
namespace data {
class DataSet;
}

// A failed export; its text is the message the user sees.
class TKZDBToTextError : public std::runtime_error {
public:
    explicit TKZDBToTextError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The system's named exporters are the formats of components/data/ExportFormats.h with their
// settings; their operations raise a failure as TKZDBToTextError.

// The grid's rows as data::TextFormat writes them.
class TKZDatasetToText : public QObject, public data::TextFormat {
    Q_OBJECT
public:
    explicit TKZDatasetToText(QObject* parent = nullptr) : QObject(parent) {}

    // Throws TKZDBToTextError ("网格参数不存在", "Dataset is not active", or a write failure).
    // Returns the file written (".txt" added to a name without extension).
    QString ExportGridToText(TKZCustomDBGrid* grid, const QString& fileName);
};

// The grid's rows as data::HtmlFormat writes them.
class TKZDataSetToHTML : public QObject, public data::HtmlFormat {
    Q_OBJECT
public:
    using FormatCellEvent = FormatCell;
    explicit TKZDataSetToHTML(QObject* parent = nullptr) : QObject(parent) {}

    // Throws TKZDBToTextError when the grid has no active data or the file cannot be written.
    void ExportGridToHTML(TKZCustomDBGrid* grid, const QString& fileName);
    // The lines of the page.
    QStringList htmlLines(TKZCustomDBGrid* grid) const;
};

// The grid's rows as data::DbfFormat writes them: the columns the grid shows, as every other
// format, never the fields behind them that the grid leaves out.
class TKZDataSetToDBF : public QObject, public data::DbfFormat {
    Q_OBJECT
public:
    explicit TKZDataSetToDBF(QObject* parent = nullptr) : QObject(parent) {}

    // Throws TKZDBToTextError ("网格参数不存在", "Dataset is not active", a refusal or a write
    // failure). Returns the file written.
    QString ExportGridToDBF(TKZCustomDBGrid* grid, const QString& fileName);
};

// A data set's shown fields laid out on pages as data::PageFormat does.
class TKZDatasetToPrinter : public QObject, public data::PageFormat {
    Q_OBJECT
public:
    explicit TKZDatasetToPrinter(QObject* parent = nullptr) : QObject(parent) {}

    QPointer<data::DataSet> DataSet;
    // The printed columns (field names and widths in device pixels); empty: every visible
    // field, as wide as its caption and values need.
    QList<QPair<QString, int>> Columns;

    // Lays the data out on the device; returns the number of pages, 0 when nothing was printed.
    int Print(QPagedPaintDevice* device);
};
