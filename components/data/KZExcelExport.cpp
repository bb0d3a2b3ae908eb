#include "components/data/KZExcelExport.h"

#include "components/controls/KZMsgDlg.h"
#include "components/data/ExportPath.h"
#include "components/data/FrmTranOut.h"
#include "components/data/GridCells.h"
#include "components/data/KZFooterGrid.h"
#include "components/data/TaskProgress.h"
#include "platform/office/ColumnLetters.h"
#include "platform/office/XlsxWriter.h"
#include "platform/text/DateText.h"
#include "platform/ui/MessageService.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

TKZExcelExport::TKZExcelExport(QObject* parent) : QObject(parent) {}

QString TKZExcelExport::ColumnLetters(int number) {
    return office::columnLetters(number);
}

std::function<bool(const QString&)>& TKZExcelExport::desktopOpen() {
    static std::function<bool(const QString&)> open = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return open;
}

QString TKZExcelExport::programFor(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"rtf" || suffix == u"doc" || suffix == u"docx"
               ? QStringLiteral("文字处理程序(如Word、WPS文字或LibreOffice Writer)")
               : QStringLiteral("电子表格程序(如Excel、WPS表格或LibreOffice Calc)");
}

std::function<void(const QString&)>& TKZExcelExport::opener() {
    static std::function<void(const QString&)> open = [](const QString& path) {
        // Where no program opens the file, the user still learns where it is.
        if (!desktopOpen() || !desktopOpen()(path))
            ShowMsg(TDefaultIcons::icInformation, QStringLiteral("提示"),
                    QStringLiteral("数据已导出到文件:\n%1\n\n没有找到可以打开此文件的程序，"
                                   "请用%2打开它。")
                        .arg(QDir::toNativeSeparators(path), programFor(path)));
    };
    return open;
}

void TKZExcelExport::Export(TKZDBGrid* grid) {
    exportGrid(grid);
}

void TKZExcelExport::Export(TKZFooterGrid* grid) {
    exportGrid(grid);
}

namespace {
// Excel's colour index 15 (title cells), 40 and 5 (rows marked 3 by CorvaneID).
const QColor kTitleGrey(0xC0, 0xC0, 0xC0);
const QColor kMarkedFill(0xFF, 0xCC, 0x99);
const QColor kMarkedFont(0x00, 0x00, 0xFF);

// A column's cell styles, made when first used.
struct ColumnStyles {
    QString numberFormat;
    int styles[3] = {-1, -1, -1};  // plain, bold, marked
};

// The grid's display format as the sheet's number format.
QString numberFormatOf(const OutColumn& c) {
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
}  // namespace

void TKZExcelExport::exportGrid(TKZCustomDBGrid* grid) {
    m_written.clear();
    const GridCells cells(grid);
    if (!cells.active())
        return;
    const QList<OutColumn>& cols = cells.columns();
    const int rowCount = cells.rowCount();
    const int firstDataRow = Title.isEmpty() ? 1 : 2;
    if (cols.size() > office::XlsxWriter::kMaxColumns) {
        ShowMsg(TDefaultIcons::icWarning, QStringLiteral("提示"),
                QStringLiteral("要导出的列数(%1)超过了工作表的最大列数(%2),不能导出!")
                    .arg(cols.size())
                    .arg(office::XlsxWriter::kMaxColumns));
        return;
    }
    if (rowCount + firstDataRow + (ClosingText.isEmpty() ? 0 : 1) > office::XlsxWriter::kMaxRows) {
        ShowMsg(TDefaultIcons::icWarning, QStringLiteral("提示"),
                QStringLiteral("要导出的行数(%1)超过了工作表的最大行数(%2),不能导出!")
                    .arg(rowCount + firstDataRow)
                    .arg(office::XlsxWriter::kMaxRows));
        return;
    }
    const QString sheet = WorksheetName.isEmpty() ? QStringLiteral("导出数据") : WorksheetName;
    QString path = FileName;
    if (path.isEmpty())
        path = data::askExportFile(grid, QStringLiteral(".xlsx"),
                                   QStringLiteral("Excel工作簿 (*.xlsx)"));
    if (path.isEmpty())
        return;
    office::XlsxWriter w;
    if (!w.open(path, sheet)) {
        ui::error(QStringLiteral("错误"), w.error());
        return;
    }
    const int last = std::max(0, static_cast<int>(cols.size()) - 1);
    if (!Title.isEmpty()) {
        office::XlsxCellStyle title;
        title.bold = title.centred = title.bottom = true;
        title.fontSize = 18;
        // A merged cell's row is not fitted to its font by every program (LibreOffice keeps the
        // sheet's default height and cuts the title): its height is set.
        w.setRowHeight(0, title.fontSize * 1.4);
        w.writeMerged(0, 0, last, Title, w.addStyle(title));
    }
    office::XlsxCellStyle head;
    head.bold = head.centred = head.border = true;
    head.fill = kTitleGrey;
    const int headStyle = w.addStyle(head);
    QList<ColumnStyles> styles(cols.size());
    for (int k = 0; k < cols.size(); ++k) {
        const OutColumn& c = cols[k];
        styles[k].numberFormat = numberFormatOf(c);
        w.writeText(firstDataRow - 1, k, c.caption, headStyle);
        // The grid's width in pixels, at about six pixels to a character as Excel counts.
        w.setColumnWidth(
            k, c.width > 0 ? c.width / 6.0 : office::XlsxWriter::textWidth(c.caption) + 2);
    }
    // Rows marked by CorvaneID: above 2 bold, 3 also coloured.
    const data::DataSet* ds = cells.dataSet();
    const int mark = ds->fieldIndex(QStringLiteral("CorvaneID"));
    const auto styleOf = [&w](ColumnStyles& o, int variant) {
        if (o.styles[variant] < 0) {
            office::XlsxCellStyle st;
            st.numberFormat = o.numberFormat;
            st.border = true;
            st.bold = variant > 0;
            if (variant == 2) {
                st.fill = kMarkedFill;
                st.fontColor = kMarkedFont;
            }
            o.styles[variant] = w.addStyle(st);
        }
        return o.styles[variant];
    };
    TaskProgress shown(grid->window(), QStringLiteral("正在导出到Excel..."), ProgressDelayMs);
    const auto keepGoing = [&](int done) {
        return progress ? progress(done, rowCount) : shown.step(done, rowCount);
    };
    bool cancelled = false;
    for (int r = 0; r < rowCount && !cancelled; ++r) {
        if (r % 256 == 0 && !keepGoing(r)) {
            cancelled = true;
            break;
        }
        const int sheetRow = r + firstDataRow;
        int variant = 0;
        if (mark >= 0) {
            const int m = ds->valueAt(r, mark).toInt();
            variant = m == 3 ? 2 : m > 2 ? 1 : 0;
        }
        for (int k = 0; k < cols.size(); ++k) {
            const CellKind kind = cols[k].kind;
            const int style = styleOf(styles[k], variant);
            const QVariant v = cells.value(r, k);
            if (kind == CellKind::Lookup) {
                w.writeText(sheetRow, k, v.toString(), style);
                continue;
            }
            if (v.isNull() || !v.isValid()) {
                w.writeBlank(sheetRow, k, style);
                continue;
            }
            switch (kind) {
                case CellKind::Number:
                    w.writeNumber(sheetRow, k, v.toDouble(), style);
                    break;
                case CellKind::Bool:
                    w.writeBool(sheetRow, k, v.toBool(), style);
                    break;
                case CellKind::Date: {
                    const QDate d =
                        v.typeId() == QMetaType::QDate ? v.toDate() : text::parseDate(v.toString());
                    d.isValid() ? w.writeDate(sheetRow, k, d, style)
                                : w.writeText(sheetRow, k, v.toString(), style);
                    break;
                }
                case CellKind::DateTime: {
                    const QDateTime t = v.typeId() == QMetaType::QDateTime
                                            ? v.toDateTime()
                                            : text::parseDateTime(v.toString());
                    t.isValid() ? w.writeDateTime(sheetRow, k, t, style)
                                : w.writeText(sheetRow, k, v.toString(), style);
                    break;
                }
                default:
                    w.writeText(sheetRow, k, v.toString(), style);
                    break;
            }
        }
    }
    if (!cancelled && !ClosingText.isEmpty()) {
        const int row = rowCount + firstDataRow;
        w.setRowHeight(row, 14.0 * CountTextLines(ClosingText));
        w.writeMerged(row, 0, last, ClosingText);
    }
    if (!w.close() || cancelled) {
        if (!cancelled)
            ui::error(QStringLiteral("错误"), w.error());
        QFile::remove(path);
        return;
    }
    m_written = path;
    if (ExcelVisible && opener())
        opener()(path);
}
