/*
 * Holds the data export window. The user picks one of five formats and, for text, HTML and dBase,
 * a file name; OK runs the matching entry of a table of format records. Word and Excel choose
 * their own files, so the name field is disabled for them. The window closes through reject even
 * after a successful export, keeping the written file in m_written. ExportGridToExcel and
 * ExportGridToWord also serve callers outside the window.
 */
#include "components/data/FrmTranOut.h"

#include "components/controls/KZEdits.h"
#include "components/controls/KZMsgDlg.h"
#include "components/controls/KZStdCtrls.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridParts.h"
#include "components/data/KZDBTrans.h"
#include "components/data/KZExcelExport.h"
#include "components/data/KZFooterGrid.h"
#include "components/data/SheetPrintout.h"
#include "platform/windows/DialogRunner.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <iterator>

namespace {

// What an export that names its file wrote: the file, or empty after the message said why.
QString written(const data::ExportResult& result) {
    // The result goes to showExportResult whatever its outcome; only an ok result yields its file.
    data::showExportResult(result);
    return result.ok() ? result.file : QString();
}

// The window's formats in the order of TFrmTranOut::Format: the caption, whether the user names
// the file (Word and Excel ask where to save it themselves), and the export, which gives the
// file it wrote.
struct TranOutFormat {
    const char16_t* caption;
    bool namesFile;
    QString (*run)(TFrmTranOut& w, TKZCustomDBGrid* grid, const QString& file);
};
// The table's order matches the Format enum and the radio buttons' ids, so chosen, formatOf and
// RGPButtons all index the same entry; all three have to stay in step.
const TranOutFormat kFormats[] = {
    {u"Word     OFFICE的Word格式", false,
     [](TFrmTranOut&, TKZCustomDBGrid* grid, const QString&) {
         QString file;
         // The typed file is ignored; the result is whatever file the export reports, empty when
         // nothing was written.
         ExportGridToWord(QString(), QString(), grid, &file);
         return file;
     }},
    {u"Excel    OFFICE的Excel格式", false,
     [](TFrmTranOut&, TKZCustomDBGrid* grid, const QString&) {
         QString file;
         ExportGridToExcel(QString(), QString(), grid, &file);
         return file;
     }},
    {u"Txt      本文格式", true,
     [](TFrmTranOut& w, TKZCustomDBGrid* grid, const QString& file) {
         return written(data::writeGrid(grid, *w.Text, file));
     }},
    {u"Html     网页格式", true,
     [](TFrmTranOut& w, TKZCustomDBGrid* grid, const QString& file) {
         return written(data::writeGrid(grid, *w.Html, file));
     }},
    {u"DBF      文件数据库格式", true,
     [](TFrmTranOut& w, TKZCustomDBGrid* grid, const QString& file) {
         return written(data::writeGrid(grid, *w.dbf, file));
     }},
};

const TranOutFormat* formatOf(TFrmTranOut::Format f) {
    // Anything out of range, including the -1 that checkedId gives when no button is checked,
    // yields null.
    return f >= 0 && f < static_cast<int>(std::size(kFormats)) ? &kFormats[f] : nullptr;
}

}  // namespace

TFrmTranOut::TFrmTranOut(TKZCustomDBGrid* grid, QWidget* parent) : QDialog(parent), m_grid(grid) {
    setObjectName(QStringLiteral("FrmTranOut"));
    setWindowTitle(QStringLiteral("数据导出窗口"));
    auto* root = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new TKZLabel(QStringLiteral("导出文件名："), this));
    EdtFileName = new TKZEdit(this);
    EdtFileName->setObjectName(QStringLiteral("EdtFileName"));
    EdtFileName->Button().setGlyph(kzpix::glyph(QStringLiteral("KZBUTTONBMP")));
    EdtFileName->Button().setVisible(true);
    EdtFileName->Button().Cursor = Qt::PointingHandCursor;
    EdtFileName->Button().Hint = QStringLiteral("请点击此按钮选定或设定数据...");
    EdtFileName->OnButtonClick = [this] { chooseFile(); };
    fileRow->addWidget(EdtFileName, 1);
    root->addLayout(fileRow);

    RGPSelect = new QGroupBox(QStringLiteral("导出格式"), this);
    RGPSelect->setObjectName(QStringLiteral("RGPSelect"));
    RGPButtons = new QButtonGroup(this);
    auto* grid2 = new QGridLayout(RGPSelect);
    for (int i = 0; i < static_cast<int>(std::size(kFormats)); ++i) {
        auto* b = new QRadioButton(QString::fromUtf16(kFormats[i].caption), RGPSelect);
        b->setObjectName(QStringLiteral("RGPSelect%1").arg(i));
        RGPButtons->addButton(b, i);
        // Two buttons per row, in the table's order.
        grid2->addWidget(b, i / 2, i % 2);
    }
    root->addWidget(RGPSelect);
    connect(RGPButtons, &QButtonGroup::idClicked, this, &TFrmTranOut::applyChoiceRule);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOK = new TKZBitBtn(QStringLiteral("确定"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = new TKZBitBtn(QStringLiteral("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    root->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmTranOut::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    Html = new TKZDataSetToHTML(this);
    Text = new TKZDatasetToText(this);
    Printer = new TKZDatasetToPrinter(this);
    dbf = new TKZDataSetToDBF(this);
    // No button is checked yet, so checkedId is -1 and the name field keeps its state until choose
    // or a click sets a format.
    applyChoiceRule();
    resize(440, 200);
}

TFrmTranOut::Format TFrmTranOut::chosen() const {
    return static_cast<Format>(RGPButtons->checkedId());
}

void TFrmTranOut::choose(Format f) {
    if (QAbstractButton* b = RGPButtons->button(f))
        b->setChecked(true);
    applyChoiceRule();
}

void TFrmTranOut::applyChoiceRule() {
    if (const TranOutFormat* f = formatOf(chosen()))
        EdtFileName->setEnabled(f->namesFile);
}

void TFrmTranOut::chooseFile() {
    const QString path = ui::DialogRunner::instance().saveFileName(
        this, QStringLiteral("导出文件名"), EdtFileName->text(), QString());
    if (!path.isEmpty())
        EdtFileName->setText(path);
}

void TFrmTranOut::BtnOKClick() {
    if (const TranOutFormat* f = formatOf(chosen())) {
        const QString file = EdtFileName->text().trimmed();
        // An empty name stops only the formats that name their file.
        if (f->namesFile && file.isEmpty()) {
            ShowMsg(TDefaultIcons::icNone, QString(), QStringLiteral("文件名不能为空"));
            return;
        }
        const QString done = f->run(*this, m_grid, file);
        // A file the user named and that was not written leaves the window open for another try.
        if (f->namesFile && done.isEmpty())
            return;
        // m_written changes only when a file was written.
        if (!done.isEmpty())
            m_written = done;
    }
    // Also reached with no format chosen, which closes the window without exporting.
    reject();
}

void ShowTranOut(TKZCustomDBGrid* grid) {
    TFrmTranOut w(grid, grid ? grid->window() : nullptr);
    ui::DialogRunner::instance().exec(&w);
}

bool ExportGridToExcel(const QString& title, const QString& closingText, TKZCustomDBGrid* grid,
                       QString* written) {
    TKZExcelExport excel;
    excel.Title = title;
    excel.ClosingText = closingText;
    // A footer grid is tried first; a grid of neither kind returns false and leaves written
    // untouched.
    if (auto* footer = qobject_cast<TKZFooterGrid*>(grid))
        excel.Export(footer);
    else if (auto* plain = qobject_cast<TKZDBGrid*>(grid))
        excel.Export(plain);
    else
        return false;
    if (written)
        *written = excel.writtenFile();
    // Success means the exporter reports a written file.
    return !excel.writtenFile().isEmpty();
}

bool ExportGridToWord(const QString& title, const QString& footer, TKZCustomDBGrid* grid,
                      QString* written) {
    data::RtfFormat doc;
    doc.Title = title;
    doc.Footer = footer;
    const QString file = data::exportGridToFile(grid, doc, QString());
    // An empty file means nothing was written: no preview follows and written is left unchanged.
    if (file.isEmpty())
        return false;
    if (written)
        *written = file;
    // The preview is offered with the word-processor caption, so the open action names the right
    // kind of program.
    data::previewExport(grid, title, footer, file, WordOpenCaption());
    return true;
}

QString WordOpenCaption() {
    return QStringLiteral("用文字处理程序打开(&O)");
}
