#pragma once

#include <QString>
#include <QStringList>

// Writers of a table of texts: delimited text in GB18030, an HTML page and a Word (RTF) document.
namespace office {

// A value between double quotes, each quote inside doubled: "" for an empty value.
QString quoted(const QString& value);
// The quoted values joined by the delimiter.
QString delimitedLine(const QStringList& values, QChar delimiter);
// Writes the lines in GB18030 (GBK where GBK has the character, so GBK programs read the same),
// each ended by CR LF; false with *error set when the file cannot be written.
bool writeGb18030Lines(const QString& path, const QStringList& lines, QString* error = nullptr);
// Writes bytes as they are.
bool writeBytes(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Text made safe for an HTML page: & < > " ' escaped; an empty text stays empty.
QString htmlEscaped(const QString& text);
// A table cell's text: escaped, each line break a line feed (&#10;), spaces as they are; in a
// cell of htmlCellStyle() a page shows both and a spreadsheet program keeps the row whole.
QString htmlCellText(const QString& text);
// A code, a number, a date or a time: a text with no place to break (no Chinese, and no
// letters where it holds a space).
bool unbrokenText(const QString& text);
// The style attribute of a cell that keeps its line breaks and spaces on a page, wrapping its
// lines where the page is narrower, as a table's cells wrap; one of an unbroken text (a date, a
// number) never wraps, not even at a hyphen.
QString htmlCellStyle(const QString& text = {});
// Writes the lines in UTF-8, each ended by CR LF.
bool writeUtf8Lines(const QString& path, const QStringList& lines, QString* error = nullptr);
// The meta line that declares the page's character set.
QString htmlCharsetMeta();

// A Word document of one table: an optional title paragraph, a row of captions, the rows, an
// optional closing paragraph. Any character is written as an RTF escape, so Chinese survives
// whatever the reader's code page.
class RtfDocument {
public:
    void setTitle(const QString& t) { m_title = t; }
    void setFooter(const QString& t) { m_footer = t; }
    void setHeader(const QStringList& captions) { m_header = captions; }
    void addRow(const QStringList& cells) { m_rows << cells; }
    // A4 paper; each column as wide as its texts, the page turned when they do not fit upright
    // and the columns narrowed (their text wrapping) when they fit across neither. A column
    // holding codes, numbers or dates stays as wide as the longest; where those do not fit
    // across, the table's font is made smaller.
    QByteArray toRtf() const;
    // The right edges of the columns from the left margin, in twips; *landscape when turned,
    // *halfPoints (when given) the table's font size.
    QList<int> columnRights(bool* landscape, int* halfPoints = nullptr) const;

    static constexpr int kPageShort = 11906;  // A4, in twips
    static constexpr int kPageLong = 16838;
    static constexpr int kMargin = 1134;
    static constexpr int kGap = 60;  // twips each side of a cell's text
    static constexpr int kBodyHalfPoints = 21;
    static constexpr int kMinHalfPoints = 10;
    bool save(const QString& path, QString* error = nullptr) const;

    static QByteArray escaped(const QString& text);

private:
    QString m_title;
    QString m_footer;
    QStringList m_header;
    QList<QStringList> m_rows;
};

}  // namespace office
