#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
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

// The grid's captions and rows as delimited text in GB18030, CR LF line ends, every value
// quoted; binary values go to a side file ".mem" and the text holds their byte counts.
class TKZDatasetToText : public QObject {
    Q_OBJECT
public:
    explicit TKZDatasetToText(QObject* parent = nullptr) : QObject(parent) {}

    QChar Delimiter = u'\t';

    // Throws TKZDBToTextError ("网格参数不存在", "Dataset is not active", or a write failure).
    // Returns the file written (".txt" added to a name without extension).
    QString ExportGridToText(TKZCustomDBGrid* grid, const QString& fileName);
    // The side file of a text file: its extension replaced by "mem".
    static QString sideFileName(const QString& fileName);
};

// The grid's rows as an HTML table: captions in the title row, texts escaped, character set
// declared.
class TKZDataSetToHTML : public QObject {
    Q_OBJECT
public:
    using FormatCellEvent =
        std::function<void(int cellRow, int cellColumn, const QString& fieldName,
                           QString& customAttrs, QString& cellData)>;
    explicit TKZDataSetToHTML(QObject* parent = nullptr) : QObject(parent) {}

    // Lines written instead of the default opening and closing lines (HTML as given).
    QStringList Header;
    QStringList Footer;
    // May change the attributes and the cell's text (the text is escaped afterwards).
    FormatCellEvent OnFormatCell;

    // Throws TKZDBToTextError when the grid has no active data or the file cannot be written.
    void ExportGridToHTML(TKZCustomDBGrid* grid, const QString& fileName);
    // The lines of the page.
    QStringList htmlLines(TKZCustomDBGrid* grid) const;
};

// A whole data set, every field, into a dBase III table (GBK text, language driver 0x4D).
class TKZDataSetToDBF : public QObject {
    Q_OBJECT
public:
    explicit TKZDataSetToDBF(QObject* parent = nullptr) : QObject(parent) {}

    QPointer<data::DataSet> DataSet;
    // Throws TKZDBToTextError when there is no active data set or the file cannot be written.
    void ExportDataSetToDBF(const QString& fileName);
};

// A data set laid out on pages: header lines, title, bold captions, one line per record,
// footer lines at the bottom of each page.
class TKZDatasetToPrinter : public QObject {
    Q_OBJECT
public:
    explicit TKZDatasetToPrinter(QObject* parent = nullptr);

    QPointer<data::DataSet> DataSet;
    QString Title;
    QStringList Header;
    QStringList Footer;
    int LeftMargin = 10;  // in character widths
    int TopMargin = 5;    // in line units
    QFont BodyFont;
    QFont TitleFont;
    // The printed columns (field names and widths in device pixels); empty: every visible
    // field, as wide as its caption and values need.
    QList<QPair<QString, int>> Columns;

    // Lays the data out on the device; returns the number of pages, 0 when nothing was printed.
    int Print(QPagedPaintDevice* device);
};
