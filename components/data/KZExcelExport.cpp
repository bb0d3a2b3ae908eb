#include "components/data/KZExcelExport.h"

#include "components/controls/KZMsgDlg.h"
#include "components/data/ExportPath.h"
#include "components/data/KZFooterGrid.h"
#include "platform/data/DataSetModel.h"
#include "platform/office/XlsxWriter.h"
#include "platform/text/DateText.h"
#include "platform/ui/MessageService.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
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

std::function<void(const QString&)>& TKZExcelExport::opener() {
    static std::function<void(const QString&)> open = [](const QString& path) {
        // Where no program opens the workbook, the user still learns where it is.
        if (!desktopOpen() || !desktopOpen()(path))
            ShowMsg(TDefaultIcons::icInformation, QStringLiteral("提示"),
                    QStringLiteral("数据已导出到文件:\n%1\n\n没有找到可以打开此文件的程序，"
                                   "请用电子表格程序打开它。")
                        .arg(QDir::toNativeSeparators(path)));
    };
    return open;
}

void TKZExcelExport::Export(TKZDBGrid* grid) {
    exportGrid(grid);
}

void TKZExcelExport::Export(TKZFooterGrid* grid) {
    exportGrid(grid);
}

void TKZExcelExport::exportGrid(TKZCustomDBGrid* grid) {
    m_written.clear();
    data::DataSet* ds = grid ? grid->dataSource() : nullptr;
    if (!ds || !ds->isActive())
        return;
    QList<int> cols;  // visible grid columns, in order
    for (int i = 0; i < grid->columns()->count(); ++i)
        if (grid->columns()->item(i)->visible())
            cols << i;
    if (cols.size() > office::XlsxWriter::kMaxColumns) {
        ShowMsg(TDefaultIcons::icWarning, QStringLiteral("提示"),
                QStringLiteral("要导出的列数(%1)超过了工作表的最大列数(%2),不能导出!")
                    .arg(cols.size())
                    .arg(office::XlsxWriter::kMaxColumns));
        return;
    }
    if (ds->recordCount() + 1 > office::XlsxWriter::kMaxRows) {
        ShowMsg(TDefaultIcons::icWarning, QStringLiteral("提示"),
                QStringLiteral("要导出的行数(%1)超过了工作表的最大行数(%2),不能导出!")
                    .arg(ds->recordCount() + 1)
                    .arg(office::XlsxWriter::kMaxRows));
        return;
    }
    const QString sheet = WorksheetName.isEmpty() ? QStringLiteral("导出数据") : WorksheetName;
    QString path = FileName;
    if (path.isEmpty())
        path =
            data::exportFilePath(office::XlsxWriter::sheetNameOf(sheet), QStringLiteral(".xlsx"));
    office::XlsxWriter w;
    if (!w.open(path, sheet)) {
        ui::error(QStringLiteral("错误"), w.error());
        return;
    }
    QList<double> widths;
    for (int k = 0; k < cols.size(); ++k) {
        const QString caption = grid->columns()->item(cols[k])->title()->caption();
        w.writeText(0, k, caption);
        widths << office::XlsxWriter::textWidth(caption);
    }
    for (int r = 0; r < ds->recordCount(); ++r) {
        for (int k = 0; k < cols.size(); ++k) {
            const TKZColumn* c = grid->columns()->item(cols[k]);
            const int fi = c->fieldIndex();
            if (fi < 0)
                continue;
            const data::Field& f = ds->field(fi);
            const QVariant v = ds->valueAt(r, fi);
            const QString shown = grid->cellText(r, cols[k]);
            widths[k] = std::max(widths[k], office::XlsxWriter::textWidth(shown));
            if (f.isLookup()) {
                w.writeText(r + 1, k, shown);
                continue;
            }
            if (v.isNull() || !v.isValid())
                continue;
            switch (f.type) {
                case QMetaType::Double:
                case QMetaType::Float:
                case QMetaType::Int:
                case QMetaType::LongLong:
                    w.writeNumber(r + 1, k, v.toDouble());
                    break;
                case QMetaType::Bool:
                    w.writeBool(r + 1, k, v.toBool());
                    break;
                case QMetaType::QDate: {
                    const QDate d = text::parseDate(v.toString());
                    d.isValid() ? w.writeDate(r + 1, k, d) : w.writeText(r + 1, k, v.toString());
                    break;
                }
                case QMetaType::QDateTime: {
                    const QDateTime t = v.typeId() == QMetaType::QDateTime
                                            ? v.toDateTime()
                                            : text::parseDateTime(v.toString());
                    t.isValid() ? w.writeDateTime(r + 1, k, t)
                                : w.writeText(r + 1, k, v.toString());
                    break;
                }
                default:
                    w.writeText(r + 1, k, v.toString());
                    break;
            }
        }
    }
    for (int k = 0; k < cols.size(); ++k)
        w.setColumnWidth(k, std::max(widths[k] + 2, 4.0));
    if (!w.close()) {
        ui::error(QStringLiteral("错误"), w.error());
        return;
    }
    m_written = path;
    if (ExcelVisible && opener())
        opener()(path);
}
