#pragma once

#include "components/data/ExportFormat.h"

#include <QFont>
#include <QList>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;

// The file formats of the exports besides the workbook (components/data/XlsxFormat.h). Their
// settings carry the names of the system's exporters (KZDBTrans), which are these formats.
namespace data {

// Delimited text in GB18030, CR LF line ends, a caption row, every value quoted; binary values
// go to a side file ".mem" and the text holds their byte counts.
class TextFormat : public ExportFormat {
public:
    QChar Delimiter = u'\t';

    QString name() const override { return QStringLiteral("文本文件"); }
    QString extension() const override { return QStringLiteral(".txt"); }
    // A name without extension gets ".txt".
    ExportResult write(const GridCells& cells, const QString& path) const override;
    // The side file of a text file: its extension replaced by "mem".
    static QString sideFileName(const QString& fileName);
};

// An HTML table in UTF-8: captions in the title row, texts escaped, character set declared.
class HtmlFormat : public ExportFormat {
public:
    using FormatCell = std::function<void(int cellRow, int cellColumn, const QString& fieldName,
                                          QString& customAttrs, QString& cellData)>;
    // Lines written instead of the default opening and closing lines (HTML as given).
    QStringList Header;
    QStringList Footer;
    // May change the attributes and the cell's text (the text is escaped afterwards).
    FormatCell OnFormatCell;

    QString name() const override { return QStringLiteral("网页"); }
    QString extension() const override { return QStringLiteral(".html"); }
    ExportResult write(const GridCells& cells, const QString& path) const override;
    QStringList lines(const GridCells& cells) const;
};

// A dBase III table (GBK text, language driver 0x4D): each number field as wide and with as many
// decimals as its values need (fractional columns at least four where there is room).
class DbfFormat : public ExportFormat {
public:
    QString name() const override { return QStringLiteral("dBase表"); }
    QString extension() const override { return QStringLiteral(".dbf"); }
    // A column holding a number no dBase number field holds whole, named.
    QString refusal(const GridCells& cells) const override;
    ExportResult write(const GridCells& cells, const QString& path) const override;
};

// A Word (RTF) document of one table: the title, the captions, the rows as shown (Boolean
// values as 是 and 否), the footer.
class RtfFormat : public ExportFormat {
public:
    QString Title;
    QString Footer;

    QString name() const override { return QStringLiteral("Word文档"); }
    QString extension() const override { return QStringLiteral(".rtf"); }
    ExportResult write(const GridCells& cells, const QString& path) const override;
};

// The rows laid out on pages: header lines, title, bold captions, one line per row as shown,
// footer lines at the bottom of each page. Written to a file it is a PDF document.
class PageFormat : public ExportFormat {
public:
    PageFormat();

    QString Title;
    QStringList Header;
    QStringList Footer;
    int LeftMargin = 10;  // in character widths
    int TopMargin = 5;    // in line units
    QFont BodyFont;
    QFont TitleFont;
    // The columns' widths in device pixels, in the cells' order; those not given are as wide as
    // their caption and values need.
    QList<int> Widths;

    QString name() const override { return QStringLiteral("PDF文档"); }
    QString extension() const override { return QStringLiteral(".pdf"); }
    ExportResult write(const GridCells& cells, const QString& path) const override;
    // Returns the number of pages, 0 when nothing was laid out.
    int print(const GridCells& cells, QPagedPaintDevice* device) const;
};

}  // namespace data
