/*
 * Writes a grid's cells to an .xlsx sheet through office::XlsxWriter. refusal first checks the
 * sheet's column and row limits. Sheet then writes an optional merged title in row 0, the captions
 * in the row above firstDataRow(), one row per grid row from there on, and an optional merged
 * closing text below. Cell styles are made when first needed and reused per column and row
 * variant. The progress callback may cancel between blocks of rows; a cancelled writer is not
 * closed, and a failed close removes the file.
 */
#include "components/data/XlsxFormat.h"

#include "components/data/GridCells.h"
#include "platform/office/ColumnLetters.h"
#include "platform/office/XlsxWriter.h"
#include "platform/text/DateText.h"

#include <QDateTime>
#include <QFile>

QString ExcelColumnName(int number) {
    // Only 1 to 156 are passed to columnLetters; 0, negatives and larger numbers give an empty
    // name.
    return number >= 1 && number <= 156 ? office::columnLetters(number) : QString();
}

// Lines are counted after \r\n and lone \r become \n, and a final line break adds no line:
// "a\r\nb" is 2, "a\n" is 1, "" is 0.
int CountTextLines(const QString& text) {
    if (text.isEmpty())
        return 0;
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    int n = static_cast<int>(t.count(u'\n'));
    if (!t.endsWith(u'\n'))
        ++n;
    return n;
}

namespace data {

namespace {
// Excel's colour index 15 (title cells), 40 and 5 (rows marked 3 by CorvaneID).
const QColor kTitleGrey(0xC0, 0xC0, 0xC0);
const QColor kMarkedFill(0xFF, 0xCC, 0x99);
const QColor kMarkedFont(0x00, 0x00, 0xFF);

// The grid's display format as the sheet's number format.
QString numberFormatOf(const OutColumn& c) {
    // Text and lookup columns get the text format "@", so the sheet keeps what is written as text;
    // kinds not listed, such as Bool, get no number format.
    switch (c.kind) {
        case CellKind::Number:
            return c.displayFormat;
        case CellKind::Text:
        case CellKind::Lookup:
            return QStringLiteral("@");
        case CellKind::Date:
            return QStringLiteral("yyyy-mm-dd");
        case CellKind::DateTime:
            return QStringLiteral("yyyy-mm-dd hh:mm:ss");
        default:
            return {};
    }
}

// One export's sheet: the cells, where their rows start and the columns' styles, made when
// first used.
class Sheet {
public:
    enum Variant { Plain, Bold, Marked };

    Sheet(office::XlsxWriter& w, const GridCells& cells, int firstDataRow)
        : m_w(w),
          m_cells(cells),
          m_firstDataRow(firstDataRow),
          m_last(std::max(0, static_cast<int>(cells.columns().size()) - 1)),
          m_styles(cells.columns().size()) {
        for (int k = 0; k < m_styles.size(); ++k)
            m_styles[k].numberFormat = numberFormatOf(cells.columns()[k]);
    }

    void title(const QString& text) {
        office::XlsxCellStyle style;
        style.bold = style.centred = style.bottom = true;
        style.fontSize = 18;
        // A merged cell's row is not fitted to its font by every program (LibreOffice keeps the
        // sheet's default height and cuts the title): its height is set.
        m_w.setRowHeight(0, style.fontSize * 1.4);
        m_w.writeMerged(0, 0, m_last, text, m_w.addStyle(style));
    }

    void captions() {
        office::XlsxCellStyle head;
        head.bold = head.centred = head.border = true;
        head.fill = kTitleGrey;
        const int style = m_w.addStyle(head);
        const QList<OutColumn>& cols = m_cells.columns();
        for (int k = 0; k < cols.size(); ++k) {
            // Width example: a 120 px grid column becomes 20 characters; a column without a width
            // gets its caption's text width plus 2.
            m_w.writeText(m_firstDataRow - 1, k, cols[k].caption, style);
            // The grid's width in pixels, at about six pixels to a character as Excel counts.
            m_w.setColumnWidth(k, cols[k].width > 0
                                      ? cols[k].width / 6.0
                                      : office::XlsxWriter::textWidth(cols[k].caption) + 2);
        }
    }

    // False when cancelled.
    bool rows(const std::function<bool(int done, int total)>& keepGoing) {
        const int count = m_cells.rowCount();
        const int mark = m_cells.fieldIndex(QStringLiteral("CorvaneID"));
        for (int r = 0; r < count; ++r) {
            // keepGoing is asked at rows 0, 256, 512, … with the rows done so far, so a cancel
            // takes effect within 256 rows; without a callback the rows always run to the end.
            if (r % 256 == 0 && keepGoing && !keepGoing(r, count))
                return false;
            // Without a CorvaneID field every row is plain; with one, its value picks the variant,
            // e.g. 3 Marked, 4 Bold, 2 Plain.
            const Variant variant =
                mark >= 0 ? variantOf(m_cells.fieldValue(r, mark).toInt()) : Plain;
            for (int k = 0; k < m_styles.size(); ++k)
                cell(r + m_firstDataRow, r, k, styleOf(k, variant));
        }
        return true;
    }

    void closing(const QString& text) {
        const int row = m_cells.rowCount() + m_firstDataRow;
        // Fourteen per line of the text: three lines give 42.
        m_w.setRowHeight(row, 14.0 * CountTextLines(text));
        m_w.writeMerged(row, 0, m_last, text);
    }

private:
    struct ColumnStyles {
        QString numberFormat;
        int styles[3] = {-1, -1, -1};
    };

    // Rows marked above 2 are bold, 3 also coloured.
    static Variant variantOf(int mark) { return mark == 3 ? Marked : mark > 2 ? Bold : Plain; }

    // Each column makes at most three styles, one per variant, the first time a cell needs it; -1
    // marks one not yet added, so a long sheet does not add a style per cell.
    int styleOf(int col, Variant variant) {
        int& style = m_styles[col].styles[variant];
        if (style < 0) {
            office::XlsxCellStyle st;
            st.numberFormat = m_styles[col].numberFormat;
            st.border = true;
            st.bold = variant != Plain;
            if (variant == Marked) {
                st.fill = kMarkedFill;
                st.fontColor = kMarkedFont;
            }
            style = m_w.addStyle(st);
        }
        return style;
    }

    // One typed cell; a date or time that does not read as one stays text.
    void cell(int sheetRow, int r, int k, int style) {
        const CellKind kind = m_cells.columns()[k].kind;
        const QVariant v = m_cells.value(r, k);
        // Lookup cells are always written as text, even when empty, before the null check below.
        if (kind == CellKind::Lookup) {
            m_w.writeText(sheetRow, k, v.toString(), style);
            return;
        }
        // An empty cell is still written, blank, so it keeps its border and fill.
        if (v.isNull() || !v.isValid()) {
            m_w.writeBlank(sheetRow, k, style);
            return;
        }
        switch (kind) {
            case CellKind::Number:
                m_w.writeNumber(sheetRow, k, v.toDouble(), style);
                break;
            case CellKind::Bool:
                m_w.writeBool(sheetRow, k, v.toBool(), style);
                break;
            case CellKind::Date: {
                const QDate d =
                    v.typeId() == QMetaType::QDate ? v.toDate() : text::parseDate(v.toString());
                d.isValid() ? m_w.writeDate(sheetRow, k, d, style)
                            : m_w.writeText(sheetRow, k, v.toString(), style);
                break;
            }
            case CellKind::DateTime: {
                const QDateTime t = v.typeId() == QMetaType::QDateTime
                                        ? v.toDateTime()
                                        : text::parseDateTime(v.toString());
                t.isValid() ? m_w.writeDateTime(sheetRow, k, t, style)
                            : m_w.writeText(sheetRow, k, v.toString(), style);
                break;
            }
            default:
                m_w.writeText(sheetRow, k, v.toString(), style);
                break;
        }
    }

    office::XlsxWriter& m_w;
    const GridCells& m_cells;
    const int m_firstDataRow;
    const int m_last;  // the last column, where merged texts end
    QList<ColumnStyles> m_styles;
};
}  // namespace

QString XlsxFormat::refusal(const GridCells& cells) const {
    const auto columns = cells.columns().size();
    if (columns > office::XlsxWriter::kMaxColumns)
        return QStringLiteral("要导出的列数(%1)超过了工作表的最大列数(%2),不能导出!")
            .arg(columns)
            .arg(office::XlsxWriter::kMaxColumns);
    // The count includes the rows above the data: 1000 rows with firstDataRow() 2 make 1002, and a
    // closing text needs one more to fit, though the message shows 1002.
    const int rows = cells.rowCount() + firstDataRow();
    if (rows + (ClosingText.isEmpty() ? 0 : 1) > office::XlsxWriter::kMaxRows)
        return QStringLiteral("要导出的行数(%1)超过了工作表的最大行数(%2),不能导出!")
            .arg(rows)
            .arg(office::XlsxWriter::kMaxRows);
    return {};
}

ExportResult XlsxFormat::write(const GridCells& cells, const QString& path) const {
    if (const QString why = refusal(cells); !why.isEmpty())
        return ExportResult::refused(why);
    office::XlsxWriter w;
    // An empty WorksheetName names the sheet 导出数据.
    if (!w.open(path, WorksheetName.isEmpty() ? QStringLiteral("导出数据") : WorksheetName))
        return ExportResult::failed(w.error());
    Sheet sheet(w, cells, firstDataRow());
    if (!Title.isEmpty())
        sheet.title(Title);
    sheet.captions();
    const bool done = sheet.rows(progress);
    if (done && !ClosingText.isEmpty())
        sheet.closing(ClosingText);
    // Not closed when cancelled: the writer leaves no file.
    if (!done)
        return ExportResult::cancelled();
    // A failed close removes whatever was written at path before the writer's error is returned.
    if (!w.close()) {
        QFile::remove(path);
        return ExportResult::failed(w.error());
    }
    return ExportResult::written(path);
}

}  // namespace data
