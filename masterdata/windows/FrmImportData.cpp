/*
 * Builds a three-page import wizard: a source page (file, kind, start row, estimated sizes), a
 * preview page whose DataSetModel shows m_import with an optional sheet chooser, and a field-map
 * page where each target column gets a source combo box, a lead code and a default. NextClick
 * drives the pages: leaving the first reads the file into m_import through readSource, then
 * sourcesRead refills the combo boxes and matches sources by name; on the last page runImport
 * hands m_import and FieldMap() to ImportRunner. InitForm loads the map from a per-window template
 * file or builds defaults from the list's grid captions. m_sheet is shared state: the template
 * restores it, readSource requests it and updates it, and only an Excel save stores it.
 */
#include "masterdata/windows/FrmImportData.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridColumns.h"
#include "components/data/TaskProgress.h"
#include "forms/FrmBaseD.h"
#include "platform/data/DataSetModel.h"
#include "platform/office/KZImport.h"
#include "platform/windows/DialogRunner.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Column indexes of FieldGrid; ColField holds the target field name and is hidden, while ColSource
// holds a QComboBox cell widget instead of an item.
enum MapColumn { ColField, ColCaption, ColPre, ColSource, ColDefault };

// The pattern allows zero to seven digits, so the edit may be left empty; the validator is
// parented to the edit and goes with it.
QLineEdit* DigitsEdit(const QString& name, const QString& value, QWidget* parent) {
    auto* e = new QLineEdit(value, parent);
    e->setObjectName(name);
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,7}")), e));
    e->setMaximumWidth(80);
    return e;
}

// Falls back when the text does not parse, e.g. a cleared EditRowCount gives the 30 passed by
// readSource.
int Number(const QLineEdit* e, int fallback) {
    bool ok = false;
    const int n = e->text().toInt(&ok);
    return ok ? n : fallback;
}
}  // namespace

// Pages are added in the order source, preview, map, and NextClick and PriorClick switch on
// exactly those indexes 0, 1 and 2.
TFrmImportData::TFrmImportData(QWidget* parent) : TFrmDlgBase(parent) {
    setObjectName(QStringLiteral("FrmImportData"));
    setWindowTitle(QStringLiteral("数据导入"));
    auto* body = new QVBoxLayout(Body);
    Pages = new QStackedWidget(Body);
    Pages->setObjectName(QStringLiteral("Pages"));
    body->addWidget(Pages, 1);

    // 1: the source.
    auto* typePage = new QWidget(Pages);
    typePage->setObjectName(QStringLiteral("ImportType"));
    auto* form = new QFormLayout(typePage);
    auto* fileRow = new QHBoxLayout;
    EditFile = new QLineEdit(typePage);
    EditFile->setObjectName(QStringLiteral("EditFile"));
    BtnFile = new QToolButton(typePage);
    BtnFile->setObjectName(QStringLiteral("BtnFile"));
    BtnFile->setText(QStringLiteral("…"));
    fileRow->addWidget(EditFile, 1);
    fileRow->addWidget(BtnFile);
    form->addRow(QStringLiteral("选择源文件:"), fileRow);
    auto* kinds = new QGroupBox(QStringLiteral("源文件类型"), typePage);
    auto* kindRow = new QHBoxLayout(kinds);
    RbExcel = new QRadioButton(QStringLiteral("Excel"), kinds);
    RbExcel->setObjectName(QStringLiteral("RbExcel"));
    RbExcel->setChecked(true);
    RbDbf = new QRadioButton(QStringLiteral("DBF"), kinds);
    RbDbf->setObjectName(QStringLiteral("RbDbf"));
    RbSystem = new QRadioButton(QStringLiteral("本系统格式"), kinds);
    RbSystem->setObjectName(QStringLiteral("RbSystem"));
    kindRow->addWidget(RbExcel);
    kindRow->addWidget(RbDbf);
    kindRow->addWidget(RbSystem);
    // These kinds are shown but disabled, so only Excel, DBF or the system format can be chosen.
    for (const char16_t* t : {u"Word", u"HTML", u"Txt"}) {
        auto* off = new QRadioButton(QString::fromUtf16(t), kinds);
        off->setEnabled(false);
        kindRow->addWidget(off);
    }
    form->addRow(kinds);
    // These defaults 1, 30, 1 and 20 match the fallbacks handed to Number where the edits are
    // read.
    EditStartRow = DigitsEdit(QStringLiteral("EditStartRow"), QStringLiteral("1"), typePage);
    EditRowCount = DigitsEdit(QStringLiteral("EditRowCount"), QStringLiteral("30"), typePage);
    EditStartCol = DigitsEdit(QStringLiteral("EditStartCol"), QStringLiteral("1"), typePage);
    EditColCount = DigitsEdit(QStringLiteral("EditColCount"), QStringLiteral("20"), typePage);
    form->addRow(QStringLiteral("开始行："), EditStartRow);
    form->addRow(QStringLiteral("估计行数:"), EditRowCount);
    form->addRow(QStringLiteral("开始列："), EditStartCol);
    form->addRow(QStringLiteral("估计列数："), EditColCount);
    form->addRow(new QLabel(QStringLiteral("支持 .xlsx、.xls、.csv(GBK、Big5或UTF-8) 和 .dbf 文件；"
                                           "表中多于估计行数的行也会读入。"),
                            typePage));
    Pages->addWidget(typePage);

    // 2: the rows read, and the sheet they come from when the book has several.
    auto* previewPage = new QWidget(Pages);
    auto* previewLayout = new QVBoxLayout(previewPage);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    auto* sheetRow = new QHBoxLayout;
    SheetLabel = new QLabel(QStringLiteral("工作表："), previewPage);
    CbSheet = new QComboBox(previewPage);
    CbSheet->setObjectName(QStringLiteral("CbSheet"));
    sheetRow->addWidget(SheetLabel);
    sheetRow->addWidget(CbSheet, 1);
    previewLayout->addLayout(sheetRow);
    PreviewGrid = new QTableView(previewPage);
    PreviewGrid->setObjectName(QStringLiteral("PreData"));
    // The model is given m_import's address, so the preview shows whatever readSource loads into
    // it.
    m_model = new data::DataSetModel(&m_import, PreviewGrid);
    PreviewGrid->setModel(m_model);
    previewLayout->addWidget(PreviewGrid, 1);
    Pages->addWidget(previewPage);
    // Hides the sheet chooser until a workbook with more than one visible sheet has been read.
    showSheets({});

    // 3: the field map.
    auto* mapPage = new QWidget(Pages);
    mapPage->setObjectName(QStringLiteral("SetField"));
    auto* mapLayout = new QVBoxLayout(mapPage);
    FieldGrid = new QTableWidget(0, 5, mapPage);
    FieldGrid->setObjectName(QStringLiteral("FieldGrid"));
    FieldGrid->setHorizontalHeaderLabels({QStringLiteral("字段名称"), QStringLiteral("字段描述"),
                                          QStringLiteral("前导码"), QStringLiteral("导入字段"),
                                          QStringLiteral("默认值")});
    // The hidden name column still drives SetSource's matching and the combo boxes' object names.
    FieldGrid->setColumnHidden(ColField, true);
    FieldGrid->horizontalHeader()->setSectionResizeMode(ColSource, QHeaderView::Stretch);
    FieldGrid->verticalHeader()->setDefaultSectionSize(24);
    mapLayout->addWidget(FieldGrid, 1);
    auto* mapButtons = new QHBoxLayout;
    BtnSaveTemplate =
        MakeButton(QStringLiteral("BtnSaveTemplate"), QStringLiteral("保存模板"), mapPage);
    BtnDeleteTemplate =
        MakeButton(QStringLiteral("BtnDeleteTemplate"), QStringLiteral("删除模板"), mapPage);
    ChkOverwrite = new QCheckBox(QStringLiteral("覆盖"), mapPage);
    ChkOverwrite->setObjectName(QStringLiteral("ChkOverwrite"));
    mapButtons->addWidget(BtnSaveTemplate);
    mapButtons->addWidget(BtnDeleteTemplate);
    mapButtons->addWidget(ChkOverwrite);
    mapButtons->addStretch();
    mapLayout->addLayout(mapButtons);
    Pages->addWidget(mapPage);

    auto* bottom = new QHBoxLayout;
    Progress = new QProgressBar(Body);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setValue(0);
    BtnPrior = MakeButton(QStringLiteral("BtnPrior"), QStringLiteral("<<上一步"), Body);
    BtnNext = MakeButton(QStringLiteral("BtnNext"), QStringLiteral("下一步>>"), Body);
    BtnCancel = MakeButton(QStringLiteral("BtnCancel"), QStringLiteral("取消"), Body);
    bottom->addWidget(Progress, 1);
    bottom->addWidget(BtnPrior);
    bottom->addWidget(BtnNext);
    bottom->addWidget(BtnCancel);
    body->addLayout(bottom);

    // activated fires only on a user's choice, so showSheets refilling the list and calling
    // setCurrentText does not trigger a re-read.
    connect(CbSheet, &QComboBox::activated, this, [this] { SheetChosen(CbSheet->currentText()); });
    connect(BtnNext, &QPushButton::clicked, this, &TFrmImportData::NextClick);
    connect(BtnPrior, &QPushButton::clicked, this, &TFrmImportData::PriorClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(BtnFile, &QToolButton::clicked, this, &TFrmImportData::FileClick);
    connect(BtnSaveTemplate, &QPushButton::clicked, this, &TFrmImportData::SaveTemplateClick);
    connect(BtnDeleteTemplate, &QPushButton::clicked, this, &TFrmImportData::DeleteTemplateClick);
    resize(640, 460);
}

// The template is keyed by the program directory, the list window's name and the grid's name
// ("DBGrid1" without a grid); a template that exists but fails to load falls back to the default
// map, and a successful load also restores m_sheet.
void TFrmImportData::InitForm() {
    Pages->setCurrentIndex(0);
    const QString grid = SourceGrid ? SourceGrid->objectName() : QStringLiteral("DBGrid1");
    TemplateFile = importmap::templateFile(Login().ExeDir, SourceWindow, grid);
    ImportFieldMap saved;
    if (QFile::exists(TemplateFile) && importmap::load(TemplateFile, &saved, &m_sheet))
        SetFieldMap(saved);
    else
        defaultMap();
}

// Only fields of SourceData that have a column in SourceGrid contribute, paired with that column's
// caption; without grid or data the defaults are built from an empty list.
void TFrmImportData::defaultMap() {
    QList<QPair<QString, QString>> columns;
    if (SourceGrid && SourceData)
        for (const data::Field& f : SourceData->fields())
            if (TKZColumn* c = SourceGrid->columnByFieldName(f.name))
                columns.append({f.name, c->title()->caption()});
    SetFieldMap(importmap::defaults(columns));
}

// Reads the map back from the grid: absent items give empty strings, and the source is the combo
// box's current text.
ImportFieldMap TFrmImportData::FieldMap() const {
    ImportFieldMap map;
    const auto cell = [this](int r, int c) {
        const QTableWidgetItem* i = FieldGrid->item(r, c);
        return i ? i->text() : QString();
    };
    for (int r = 0; r < FieldGrid->rowCount(); ++r) {
        const auto* box = qobject_cast<QComboBox*>(FieldGrid->cellWidget(r, ColSource));
        map.append({cell(r, ColField), cell(r, ColCaption), cell(r, ColPre),
                    box ? box->currentText() : QString(), cell(r, ColDefault)});
    }
    return map;
}

// Setting the row count to zero first drops the old items and cell widgets so every row is
// rebuilt; the combo starts with a blank entry plus the saved source so a template's choice shows
// before any file is read.
void TFrmImportData::SetFieldMap(const ImportFieldMap& map) {
    FieldGrid->setRowCount(0);
    FieldGrid->setRowCount(static_cast<int>(map.size()));
    for (int r = 0; r < map.size(); ++r) {
        const ImportMapRow& m = map[r];
        FieldGrid->setItem(r, ColField, new QTableWidgetItem(m.fieldName));
        auto* caption = new QTableWidgetItem(m.caption);
        caption->setFlags(caption->flags() & ~Qt::ItemIsEditable);
        FieldGrid->setItem(r, ColCaption, caption);
        FieldGrid->setItem(r, ColPre, new QTableWidgetItem(m.preValue));
        FieldGrid->setItem(r, ColDefault, new QTableWidgetItem(m.defaultValue));
        auto* box = new QComboBox(FieldGrid);
        box->setObjectName(QStringLiteral("Source_") + m.fieldName);
        box->setEditable(false);
        box->addItem(QString());
        if (!m.sourceField.isEmpty())
            box->addItem(m.sourceField);
        box->setCurrentText(m.sourceField);
        FieldGrid->setCellWidget(r, ColSource, box);
    }
    fillSourceChoices();
}

// Rows are left untouched while nothing has been read, keeping their saved source; otherwise e.g.
// a chosen "Price" with file columns Code and Name gives the items blank, Code, Name, Price with
// Price still selected.
void TFrmImportData::fillSourceChoices() {
    QStringList names;
    for (const data::Field& f : m_import.fields())
        names << f.name;
    for (int r = 0; r < FieldGrid->rowCount(); ++r) {
        auto* box = qobject_cast<QComboBox*>(FieldGrid->cellWidget(r, ColSource));
        if (!box || names.isEmpty())
            continue;
        const QString chosen = box->currentText();
        box->clear();
        box->addItem(QString());
        box->addItems(names);
        if (!chosen.isEmpty() && box->findText(chosen) < 0)
            box->addItem(chosen);  // a saved source this file lacks: kept, imports nothing
        box->setCurrentText(chosen);
    }
}

// Matches target names case-insensitively and updates every matching row; an empty sourceField
// finds the blank first entry, so it clears the choice without adding an item.
void TFrmImportData::SetSource(const QString& fieldName, const QString& sourceField) {
    for (int r = 0; r < FieldGrid->rowCount(); ++r)
        if (FieldGrid->item(r, ColField)->text().compare(fieldName, Qt::CaseInsensitive) == 0)
            if (auto* box = qobject_cast<QComboBox*>(FieldGrid->cellWidget(r, ColSource))) {
                if (box->findText(sourceField) < 0)
                    box->addItem(sourceField);
                box->setCurrentText(sourceField);
            }
}

// The filter follows the chosen kind and the dialog opens in the folder of the current path;
// picking a .dbf switches to DBF, but picking another file never switches back to Excel.
void TFrmImportData::FileClick() {
    const QString file = ui::DialogRunner::instance().openFileName(
        this, QStringLiteral("选择源文件"), QFileInfo(EditFile->text()).absolutePath(),
        RbDbf->isChecked() ? QStringLiteral("DBF文件 (*.dbf)")
                           : QStringLiteral("Excel或文本文件 (*.xlsx *.xls *.csv *.txt *.tsv)"));
    if (file.isEmpty())
        return;
    EditFile->setText(file);
    if (file.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive))
        RbDbf->setChecked(true);
}

// columns is the estimated column count; the DBF path ignores start row, row count and sheet,
// while the Excel path asks for m_sheet and the whole read shows a progress dialog.
bool TFrmImportData::readSource(int columns) {
    QString error;
    QStringList notes;  // what the reading left out
    bool ok = false;
    TaskProgress progress(this, QStringLiteral("正在读取文件..."));
    if (RbDbf->isChecked()) {
        ok = ImportDbfToMemTable(
            EditFile->text(), m_import, &error, &notes,
            [&progress](int permille) { return progress.step(permille, 1000); });
    } else {
        // Carries the requested sheet in; the reader fills in the sheet actually read and the
        // visible sheets.
        SheetChoice sheet{m_sheet, {}, {}};
        ok = ImportExcelToMemTable(
            EditFile->text(), Number(EditStartRow, 1), m_import, Number(EditRowCount, 30), columns,
            &error,
            [&progress](int permille) { return progress.step(permille, permille < 0 ? 0 : 1000); },
            &sheet, &notes);
        // m_sheet follows the sheet really read, so a later template save stores that one; a
        // failed read clears and hides the sheet chooser.
        if (ok)
            m_sheet = sheet.read;
        showSheets(ok ? sheet.visible : QStringList());
    }
    // Notes about left-out content are shown only after a successful read; a failure without
    // reader text gets the generic message.
    if (!ok)
        ShowInfo(error.isEmpty() ? QStringLiteral("没有发现Excel,或是设置有误!") : error);
    else if (!notes.isEmpty())
        ShowInfo(notes.join(u'\n'));
    return ok;
}

// setCurrentText selects m_sheet only when it is among the listed sheets.
void TFrmImportData::showSheets(const QStringList& visible) {
    CbSheet->clear();
    CbSheet->addItems(visible);
    CbSheet->setCurrentText(m_sheet);
    // One sheet leaves nothing to choose.
    CbSheet->setVisible(visible.size() > 1);
    SheetLabel->setVisible(visible.size() > 1);
}

// A blank choice or the sheet already read is ignored; a failed read restores the previous m_sheet
// so a saved template keeps the sheet last read successfully.
void TFrmImportData::SheetChosen(const QString& sheet) {
    if (sheet.isEmpty() || sheet == m_sheet)
        return;
    const QString before = m_sheet;
    m_sheet = sheet;
    if (!readSource(Number(EditColCount, 20))) {
        m_sheet = before;
        return;
    }
    sourcesRead();
}

// After the combo boxes get the new columns, matchSources fills sources by name, and each row is
// written back through SetSource whether or not its source changed.
void TFrmImportData::sourcesRead() {
    fillSourceChoices();
    // A map without sources yet takes the columns named like the target's.
    ImportFieldMap map = FieldMap();
    QStringList names;
    for (const data::Field& f : m_import.fields())
        names << f.name;
    importmap::matchSources(map, names);
    for (const ImportMapRow& m : map)
        SetSource(m.fieldName, m.sourceField);
    for (int c = 0; c < m_model->columnCount(); ++c)
        PreviewGrid->setColumnWidth(c, 130);
}

// Page 0 needs an existing file; with the system format chosen nothing is read and m_import keeps
// its earlier content. The last page runs the import instead of advancing.
void TFrmImportData::NextClick() {
    switch (Pages->currentIndex()) {
        case 0: {
            if (EditFile->text().isEmpty() || !QFileInfo(EditFile->text()).isFile())
                return;
            if (!RbSystem->isChecked() && !readSource(Number(EditColCount, 20)))
                return;
            sourcesRead();
            Pages->setCurrentIndex(1);
            break;
        }
        case 1:
            Pages->setCurrentIndex(2);
            break;
        default:
            runImport();
            break;
    }
}

// On the first page there is nothing before it, so the click does nothing.
void TFrmImportData::PriorClick() {
    switch (Pages->currentIndex()) {
        case 1:
            Pages->setCurrentIndex(0);
            break;
        case 2:
            Pages->setCurrentIndex(1);
            break;
        default:
            break;
    }
}

// The sheet is stored only for Excel sources, so a DBF template saves an empty sheet; an error is
// shown only when the save fails.
void TFrmImportData::SaveTemplateClick() {
    QString error;
    if (!importmap::save(TemplateFile, FieldMap(), &error,
                         RbExcel->isChecked() ? m_sheet : QString()))
        ShowInfo(error);
}

// After the file is removed the map is rebuilt from the list's grid as on a first opening.
void TFrmImportData::DeleteTemplateClick() {
    if (QFile::exists(TemplateFile))
        QFile::remove(TemplateFile);
    defaultMap();
}

// The callback resets the bar's maximum on each call but repaints only every 200 rows and at the
// last row, e.g. count 1000 updates at 0, 200, …, 1000; user input is excluded while events are
// pumped, and Next is disabled for the run.
void TFrmImportData::runImport() {
    ImportRunner runner(DMData().Conn(), TargetTable);
    Progress->setValue(0);
    runner.progress = [this](int row, int count) {
        Progress->setMaximum(count);
        if (row % 200 == 0 || row == count) {
            Progress->setValue(row);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
    // The runner asks through this callback whether to import the good rows; accepting
    // TFrmImportCheck returns true.
    runner.acceptGoodRows = [this](const ImportOutcome& checked) {
        TFrmImportCheck check(checked, this);
        return ui::DialogRunner::instance().exec(&check) == QDialog::Accepted;
    };
    BtnNext->setEnabled(false);
    m_outcome = runner.run(m_import, FieldMap(), ChkOverwrite->isChecked());
    BtnNext->setEnabled(true);
    // A runner error or an uncommitted import leaves the wizard open; only a committed import
    // reloads the list, reports the counts and closes.
    if (!m_outcome.error.isEmpty()) {
        ShowInfo(m_outcome.error);
        return;
    }
    if (!m_outcome.committed) {
        ShowInfo(QStringLiteral("没有导入任何记录（%1行有错误）。").arg(m_outcome.failures.size()));
        return;
    }
    if (Reload)
        Reload();
    ShowInfo(QStringLiteral("导入完成：新增%1条，覆盖%2条，跳过%3条，错误%4条。")
                 .arg(m_outcome.inserted)
                 .arg(m_outcome.updated)
                 .arg(m_outcome.skipped)
                 .arg(m_outcome.failures.size()));
    close();
}

// All inputs are set on the wizard before it is run through DialogRunner, with the list widget as
// its parent.
void ShowImportData(QWidget* list, TKZDBGrid* grid, data::DataSet* rows, const QString& mode,
                    const QString& table, std::function<void()> reload) {
    auto* w = new TFrmImportData(list);
    w->SourceWindow = list ? list->objectName() : QString();
    w->SourceGrid = grid;
    w->SourceData = rows;
    w->ImportMode = mode;
    w->TargetTable = table;
    w->Reload = std::move(reload);
    ui::DialogRunner::instance().exec(w);
}

// The label counts the refused rows and, as importable, the inserted plus updated rows; the table
// is read-only, BtnGood accepts and BtnNone rejects, which runImport's callback turns into
// importing the good rows or nothing.
TFrmImportCheck::TFrmImportCheck(const ImportOutcome& checked, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmImportCheck"));
    setWindowTitle(QStringLiteral("导入检查"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("以下%1行不能导入，其余%2行可以导入：")
                                     .arg(checked.failures.size())
                                     .arg(checked.inserted + checked.updated),
                                 this));
    Rows = new QTableWidget(static_cast<int>(checked.failures.size()), 3, this);
    Rows->setObjectName(QStringLiteral("Rows"));
    Rows->setHorizontalHeaderLabels(
        {QStringLiteral("行号"), QStringLiteral("列"), QStringLiteral("原因")});
    Rows->horizontalHeader()->setStretchLastSection(true);
    Rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < checked.failures.size(); ++r) {
        const ImportFailure& f = checked.failures[r];
        Rows->setItem(r, 0, new QTableWidgetItem(QString::number(f.row)));
        Rows->setItem(r, 1, new QTableWidgetItem(f.column));
        Rows->setItem(r, 2, new QTableWidgetItem(f.reason));
    }
    layout->addWidget(Rows, 1);
    BtnGood = MakeButton(QStringLiteral("BtnGood"), QStringLiteral("导入正确的行"), this);
    BtnNone = MakeButton(QStringLiteral("BtnNone"), QStringLiteral("全部不导入"), this);
    AddButtonRow(layout, {BtnGood, BtnNone});
    connect(BtnGood, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnNone, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 320);
}
