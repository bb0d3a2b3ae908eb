/*
 * Provides the report-printing dialog. A toolbar sits above a grid of the report templates of
 * ReportClass, which are held in an in-memory data set that is filled from the ReportTemplates
 * store. On first show, Open creates the store, loads the rows and opens the bill data that
 * reports print from. Each post of a row by the user runs StoreRow, which adds or renames the
 * template in the store. Preview, print and design first commit the typed cell and post, then
 * build or edit the current template, offering to restore a damaged one to its default.
 */
#include "forms/FrmReportSet.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "base/TemplateDesign.h"
#include "platform/data/DataSetModel.h"
#include "platform/print/ReportTemplate.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/PreviewDialog.h"
#include "platform/windows/TemplateEditor.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The background of the dialog and of its bottom key-help line.
const QColor dialogColor(255, 242, 222);

// Gives the reason a template file is unusable, or an empty text when there is none; every caller
// treats an empty text as usable.
QString damage(const QString& file) {
    return ReportTemplates::Damage(file);
}

// The grid, able to hand a cell still being typed to the rows before a command runs.
class TemplateGrid : public QTableView {
public:
    using QTableView::QTableView;
    // Writes an open cell editor's text into the model and closes the editor, so a command sees
    // the typed name. Nothing happens when there is no valid current cell or no editor.
    void commitEditor() {
        const QModelIndex cur = currentIndex();
        if (QWidget* editor = cur.isValid() ? indexWidget(cur) : nullptr) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

}  // namespace

TFrmReport::TFrmReport(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("报表打印"));
    resize(440, 360);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, dialogColor);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(QStringLiteral("新增"), this, [this] { BtAddClick(); });
    bar->addAction(QStringLiteral("修改"), this, [this] { BtEditClick(); });
    bar->addAction(QStringLiteral("删除"), this, [this] { BtDeleteClick(); });
    bar->addAction(QStringLiteral("报表预览"), this, [this] { BtPreviewClick(); });
    bar->addAction(QStringLiteral("报表打印"), this, [this] { BtPrintClick(); });
    bar->addAction(QStringLiteral("报表设计"), this, [this] { BtDesignClick(); });
    bar->addAction(QStringLiteral("退出"), this, [this] { reject(); });

    m_rows.setFields({
        data::Field(QStringLiteral("OrderId"), QStringLiteral("序号"), QMetaType::Int),
        data::Field(QStringLiteral("ReportName"), QStringLiteral("报表名称")),
        data::Field(QStringLiteral("ReportClass")),
        data::Field(QStringLiteral("ReportCode")),
    });
    // The number column cannot be typed into, and class and code are hidden: they are filled from
    // the store, not by the user.
    m_rows.field(0).readOnly = true;
    m_rows.field(2).visible = false;
    m_rows.field(3).visible = false;
    m_rows.open();
    // Each post of a row calls StoreRow with the data set, which writes the row's name to the
    // template store.
    m_rows.beforePost = [this](data::DataSet& rows) { return StoreRow(rows); };

    m_model = new data::DataSetModel(&m_rows, this);
    m_grid = new TemplateGrid(this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Besides double click and the edit key, any typed key starts editing the current cell.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->setColumnWidth(0, 38);
    m_grid->setColumnWidth(1, 324);
    m_grid->installEventFilter(this);
    // Leaving a row stores it, as a data-aware grid does.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                // While CancelRow runs, the row change the data set announces is ignored.
                if (m_cancelling)
                    return;
                // Moving to another grid row moves the data set too. If moveTo returns false, the
                // grid goes back to the name cell of the data set's current row, so grid and data
                // set stay on the same row.
                if (cur.isValid() && cur.row() != m_rows.currentRow() && !m_rows.moveTo(cur.row()))
                    m_grid->setCurrentIndex(m_model->index(m_rows.currentRow(), 1));
            });

    auto* bottom = new QLabel(QStringLiteral("[ESC]退出  [F9]报表预览  [F10]报表打印"), this);
    bottom->setAutoFillBackground(true);
    bottom->setPalette(pal);
    bottom->setContentsMargins(6, 4, 6, 4);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(bottom);
}

TFrmReport::~TFrmReport() = default;

void TFrmReport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Open is called on every show but acts only the first time.
    Open();
}

void TFrmReport::Open() {
    if (m_opened)
        return;
    m_opened = true;
    // The template store is made only here, so the commands rely on the dialog having been shown
    // first.
    m_templates =
        std::make_unique<ReportTemplates>(DMData().Conn(), ReportTemplates::DefaultReportDir());
    LoadRows();
    try {
        // A failure to open the bill data is reported, and the template list stays loaded.
        m_data.OpenBill(DMData().Conn(), DMSystem().SysConn(), MasterSql, DetailSql,
                        Login().AcctName);
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
    }
    m_grid->setFocus();
}

void TFrmReport::CancelRow() {
    // The data set announces the removed row while it still inserts; the grid's move to
    // another row must not store it.
    m_cancelling = true;
    m_rows.cancel();
    m_cancelling = false;
}

void TFrmReport::LoadRows(const QString& keepCode) {
    // Controls are detached while the rows are rebuilt, and a row in insert or edit is dropped
    // before the list is cleared.
    m_rows.disableControls();
    CancelRow();
    m_rows.clearRows();
    try {
        for (const ReportTemplateRow& r : m_templates->List(ReportClass)) {
            m_rows.append();
            m_rows.setValue(0, r.OrderId);
            m_rows.setValue(1, r.ReportName);
            m_rows.setValue(2, r.ReportClass);
            m_rows.setValue(3, r.ReportCode);
            // Rows read from the table are stored already.
            auto guard = std::exchange(m_rows.beforePost, nullptr);
            m_rows.post();
            // The hook is set back after each row, so later posts by the user call StoreRow again.
            m_rows.beforePost = std::move(guard);
        }
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
    }
    m_rows.first();
    // After a reload, the row with keepCode is located when a code is given; otherwise the first
    // row stays current.
    if (!keepCode.isEmpty())
        m_rows.locate(QStringLiteral("ReportCode"), {keepCode});
    m_rows.enableControls();
    // With no rows the current row is negative, and the grid is left without a current cell.
    if (m_rows.currentRow() >= 0)
        m_grid->setCurrentIndex(m_model->index(m_rows.currentRow(), 1));
}

bool TFrmReport::StoreRow(data::DataSet& rows) {
    const QString name = rows.text(QStringLiteral("ReportName"));
    try {
        // A new row is added to the store, which returns the number, class and code that are
        // written back into the row. An existing row is renamed by its code. A database error
        // shows its message and returns false.
        if (rows.state() == data::DataSetState::Insert) {
            const ReportTemplateRow r = m_templates->Add(ReportClass, name);
            rows.setValue(0, r.OrderId);
            rows.setValue(2, r.ReportClass);
            rows.setValue(3, r.ReportCode);
        } else {
            m_templates->Rename(ReportClass, rows.text(QStringLiteral("ReportCode")), name);
        }
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
        return false;
    }
    return true;
}

void TFrmReport::CommitEditor() {
    static_cast<TemplateGrid*>(m_grid)->commitEditor();
}

void TFrmReport::FocusName() {
    // Puts the grid on the current row's name cell and opens its editor, so the user can type the
    // name right away.
    const QModelIndex idx = m_model->index(m_rows.currentRow(), 1);
    m_grid->setCurrentIndex(idx);
    m_grid->setFocus();
    m_grid->edit(idx);
}

void TFrmReport::BtAddClick() {
    CommitEditor();
    // A pending row is posted first; if that fails, no second row is started.
    if (!m_rows.post())
        return;
    m_rows.append();
    FocusName();
}

void TFrmReport::BtEditClick() {
    CommitEditor();
    if (m_rows.isEmpty())
        return;
    m_rows.edit();
    FocusName();
}

void TFrmReport::BtDeleteClick() {
    CommitEditor();
    if (m_rows.isEmpty())
        return;
    // Deleting an unsaved new row just drops it, and nothing reaches the store.
    if (m_rows.state() == data::DataSetState::Insert) {  // a new row not stored yet
        CancelRow();
        return;
    }
    CancelRow();
    // Template number 1 is never deleted. If its file is damaged the default is offered instead;
    // otherwise an error says it cannot be deleted.
    if (m_rows.value(QStringLiteral("OrderId")).toInt() == 1) {
        // The first template stays; a damaged one can be put back to the default instead.
        ReportTemplateRow row;
        if (CurrentRow(&row)) {
            if (const QString why = damage(m_templates->PrintFile(row)); !why.isEmpty()) {
                OfferDefault(row, why);
                return;
            }
        }
        ui::error(QGuiApplication::applicationDisplayName(), QStringLiteral("此报表不能删除"));
        return;
    }
    if (!ui::askOkCancel(QStringLiteral("提示！"), QStringLiteral("是否确定删除此报表？"), false))
        return;
    // The position is kept for after the reload, clamped to the last row. For example, deleting
    // index 4 of 5 rows leaves 4 rows and moves to min(4, 3) = 3.
    const int row = m_rows.currentRow();
    try {
        m_templates->Delete(ReportClass, m_rows.text(QStringLiteral("ReportCode")));
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
        return;
    }
    LoadRows();
    m_rows.moveTo(std::min(row, m_rows.recordCount() - 1));
    if (m_rows.currentRow() >= 0)
        m_grid->setCurrentIndex(m_model->index(m_rows.currentRow(), 1));
}

// Commits the typed cell and posts before reading. Returns false when the post fails, when there
// are no rows, or when the row has no code yet.
bool TFrmReport::CurrentRow(ReportTemplateRow* row) {
    CommitEditor();
    if (!m_rows.post() || m_rows.isEmpty() || m_rows.currentRow() < 0)
        return false;
    row->OrderId = m_rows.value(QStringLiteral("OrderId")).toInt();
    row->ReportName = m_rows.text(QStringLiteral("ReportName"));
    row->ReportClass = m_rows.text(QStringLiteral("ReportClass"));
    row->ReportCode = m_rows.text(QStringLiteral("ReportCode"));
    return !row->ReportCode.isEmpty();
}

// On a build failure with a damaged file, the default is offered once. After a restore the build
// is retried with offerDefault false, so a second failure only shows the error.
std::unique_ptr<print::Report> TFrmReport::CurrentReport(bool offerDefault) {
    ReportTemplateRow row;
    if (!CurrentRow(&row))
        return nullptr;
    QString error;
    std::unique_ptr<print::Report> report;
    try {
        report = MakeReport(m_templates->PrintFile(row), m_data.Sources(), &error);
    } catch (const db::DbError& e) {
        error = e.message();
    }
    if (report)
        return report;
    // A declined or failed restore returns no report without showing the build error.
    if (const QString why = damage(m_templates->PrintFile(row)); !why.isEmpty() && offerDefault) {
        if (OfferDefault(row, why))
            return CurrentReport(false);
        return nullptr;
    }
    // A failure with an undamaged file, or with offerDefault false, shows the build error.
    ShowInfo(error);
    return nullptr;
}

bool TFrmReport::OfferDefault(const ReportTemplateRow& row, const QString& error) {
    // Only a yes answer restores; the store's message lists what was put back, and nothing is
    // shown when the list is empty.
    if (!ui::askYesNo(QStringLiteral("提示！"), ReportTemplates::RestoreQuestion(error), true))
        return false;
    try {
        // Said only for what was put back.
        if (const QStringList aside = m_templates->RestoreDefault(row); !aside.isEmpty())
            ShowInfo(ReportTemplates::RestoredText(aside));
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
        return false;
    }
    return true;
}

void TFrmReport::BtPreviewClick() {
    // Nothing happens when CurrentReport gives no report.
    if (auto report = CurrentReport())
        print::previewReport(*report, this);
}

void TFrmReport::BtPrintClick() {
    if (auto report = CurrentReport())
        print::printReport(*report, this);
}

void TFrmReport::BtDesignClick() {
    // Without design rights for ModuleCode the command stops here.
    if (!CheckDesignRight(ModuleCode))
        return;
    ReportTemplateRow row;
    if (!CurrentRow(&row))
        return;
    EnsureReportFunctions();
    try {
        // A damaged template is put back to the default first (when the user agrees), then
        // designed: looked at before a damaged starting template is copied to start from.
        if (const QString why = damage(m_templates->PrintFile(row));
            !why.isEmpty() && !OfferDefault(row, why))
            return;
        const QString file = m_templates->PrepareDesign(row);
        // The design is logged only when designTemplate returns true.
        if (print::designTemplate(file, m_data.Sources(), this))
            LogTemplateDesign(file);
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
    }
}

bool TFrmReport::eventFilter(QObject* watched, QEvent* event) {
    // F9, F10 and Esc are handled only on the grid; other keys reach the grid, for example to
    // start typing a name.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_F9:
                BtPreviewClick();
                return true;
            case Qt::Key_F10:
                BtPrintClick();
                return true;
            case Qt::Key_Escape:
                reject();
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Every close, by 退出, Esc or accept, runs through done, so a row left in insert or edit is never
// posted to the store.
void TFrmReport::done(int result) {
    // A row still being edited is dropped.
    CancelRow();
    QDialog::done(result);
}
