/*
 * Builds the list window of one registered master table: a read-only grid over the window's data
 * set, a toolbar whose add, edit, delete, find and print commands each check a module right first,
 * and a print button whose drop-down offers preview, template design and Excel export. InitForm
 * writes the log entry, looks up the module's table and key column and builds the grid columns
 * from the layout; done closes the data and writes the log exit, so the two pair up. OpenData
 * keeps the query, its values and the first-thousand flag, and Find keeps the filter; delete and
 * printing reuse them. preparePrint must fill the print data before makeReport, preview or design
 * can use it.
 */
#include "forms/MDIBaseData.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "base/TemplateDesign.h"
#include "components/data/GridOutput.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZExcelExport.h"
#include "forms/FrmFindData.h"
#include "forms/FrmSetInterface.h"
#include "forms/GridSettingsSave.h"
#include "forms/MasterListLogic.h"
#include "forms/WindowBars.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/PreviewDialog.h"
#include "platform/windows/TemplateEditor.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QToolBar>
#include <QToolButton>

namespace {

// The print button: a click prints, its arrow opens the drop-down through the window (which
// checks the right first) instead of opening the menu directly.
class DropDownButton : public QToolButton {
public:
    // When this is unset, the arrow behaves as a plain QToolButton's arrow.
    std::function<void()> onArrow;

    explicit DropDownButton(QWidget* parent) : QToolButton(parent) {
        setPopupMode(QToolButton::MenuButtonPopup);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        // The arrow's rectangle comes from the style for the button's current options, so it
        // matches what is drawn.
        const QRect arrow =
            style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButtonMenu, this);
        // A left press inside the arrow calls onArrow and is consumed, so the base class does not
        // pop the menu for that press.
        if (e->button() == Qt::LeftButton && arrow.contains(e->position().toPoint()) && onArrow) {
            onArrow();
            return;
        }
        // Presses on the body, and arrow presses with no onArrow, keep QToolButton's handling, so
        // a click on the body emits clicked.
        QToolButton::mousePressEvent(e);
    }
};

}  // namespace

// Replaces the grid's columns with one per layout row, in the rows' order, inside beginUpdate and
// endUpdate.
void ApplyGridLayout(TKZDBGrid* grid, const QList<LayoutColumn>& rows) {
    TKZDBGridColumns* cols = grid->columns();
    cols->beginUpdate();
    cols->clear();
    for (const LayoutColumn& row : rows)
        cols->add()->setFieldName(row.code);
    for (int i = 0; i < cols->count(); ++i) {
        TKZColumn* c = cols->item(i);
        // Caption and width are looked up again by field name; when two rows share a code, both
        // columns take the row that findColumn returns.
        const LayoutColumn& source = rows[ColumnLayouts::findColumn(rows, c->fieldName())];
        c->title()->setCaption(source.caption);
        c->title()->setAlignment(Qt::AlignCenter);
        c->setWidth(source.width);
    }
    cols->endUpdate();
}

// Lays out, from top to bottom, Panel1, the title strip with 帮助 on the right, the grid taking all
// spare height (stretch 1), the 新增时编码自动增加 box and the toolbar.
TMDIBaseData::TMDIBaseData(const QString& moduleCode, QWidget* parent)
    : TFrmBaseD(parent), m_moduleCode(moduleCode) {
    setObjectName(moduleCode);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = MakePanel(QStringLiteral("Panel1"), this);
    layout->addWidget(Panel1);

    Panel2 = MakePanel(QStringLiteral("Panel2"), this);
    auto* title = new QHBoxLayout(Panel2);
    title->setContentsMargins(4, 2, 4, 2);
    title->addStretch();
    BtHelp = MakeButton(QStringLiteral("BtHelp"), QStringLiteral("帮助"), Panel2);
    BtHelp->setToolTip(QStringLiteral("当前帮助"));
    title->addWidget(BtHelp);
    layout->addWidget(Panel2);

    DBGrid1 = new TKZDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The title menu's exports print the list as 打印 does.
    SetGridOutputCheck(DBGrid1, [this] { return allowed(QStringLiteral("RPrint")); });
    // Rows are only viewed here; editing goes through 修改, which a double click also presses.
    DBGrid1->setReadOnly(true);
    DBGrid1->setFixedColor(colors::tan());
    DBGrid1->setDataSource(&m_data);
    layout->addWidget(DBGrid1, 1);

    Panel3 = MakePanel(QStringLiteral("Panel3"), this);
    auto* bottom = new QHBoxLayout(Panel3);
    bottom->setContentsMargins(6, 2, 6, 2);
    ChkAdd = new QCheckBox(QStringLiteral("新增时编码自动增加"), Panel3);
    ChkAdd->setObjectName(QStringLiteral("ChkAdd"));
    bottom->addWidget(ChkAdd);
    bottom->addStretch();
    layout->addWidget(Panel3);

    ToolBar1 = MakeToolBar(this);
    SetBackground(ToolBar1, colors::tan());
    layout->addWidget(ToolBar1);

    AddToolButtons(ToolBar1, {{&BtAdd, "BtAdd", "新增(&A)", "新增记录,快捷键[Alt+A]"},
                              {&BtEdit, "BtEdit", "修改(&M)", "修改当前记录,快捷键[Alt+M]"},
                              {&BtDelete, "BtDelete", "删除(&D)", "删除当前记录,快捷键[Alt+D]"},
                              {&BtFind, "BtFind", "查找(&F)", "查找符合条件的记录,快捷键[Alt+F]"}});
    // The print button is a DropDownButton so that its arrow goes through OpenPrintMenu, which
    // checks RPrint and prepares the print data before the menu shows.
    auto* print = new DropDownButton(ToolBar1);
    print->onArrow = [this] { OpenPrintMenu(); };
    BtPrint = print;
    BtPrint->setObjectName(QStringLiteral("BtPrint"));
    BtPrint->setText(QStringLiteral("打印(&P)"));
    BtPrint->setToolTip(QStringLiteral("打印当前资料,快捷键[Alt+P]"));
    ToolBar1->addWidget(BtPrint);
    AddToolButtons(ToolBar1, {{&BtInterface, "BtInterface", "界面(&I)",
                               "调整表格大小及显示控制,快捷键[Alt+I]"},
                              {&BtExit, "BtExit", "关闭(E)", "退出本窗口,快捷键[Alt+E]"}});
    // The text 关闭(E) has no ampersand, so Alt+E is set as a shortcut by hand.
    BtExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_E));

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(QStringLiteral("报表预览"), this, &TMDIBaseData::PreviewClick);
    PopupMenu2->addAction(QStringLiteral("报表设计"), this, &TMDIBaseData::DesignClick);
    PopupMenu2->addAction(QStringLiteral("导出Excel"), this, &TMDIBaseData::ExcelClick);
    // The menu only draws the arrow; the arrow opens it through OpenPrintMenu.
    BtPrint->setMenu(PopupMenu2);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("保存界面"), this, &TMDIBaseData::SaveLayoutClick);
    PopupMenu1->addAction(QStringLiteral("显示控制"), this, &TMDIBaseData::ShowControlClick);

    connect(BtAdd, &QToolButton::clicked, this, &TMDIBaseData::BtAddClick);
    connect(BtEdit, &QToolButton::clicked, this, &TMDIBaseData::BtEditClick);
    connect(BtDelete, &QToolButton::clicked, this, &TMDIBaseData::BtDeleteClick);
    connect(BtFind, &QToolButton::clicked, this, &TMDIBaseData::BtFindClick);
    connect(BtPrint, &QToolButton::clicked, this, &TMDIBaseData::BtPrintClick);
    connect(BtInterface, &QToolButton::released, this, &TMDIBaseData::BtInterfaceClick);
    // 关闭 goes through reject and so ends in done, which closes the data and writes the log exit.
    connect(BtExit, &QToolButton::clicked, this, &QDialog::reject);
    connect(BtHelp, &QPushButton::clicked, this, &OpenHelpFile);
    CloseOnEscape(DBGrid1, this);
    // A double click presses 修改, so it is subject to the REdit right like the button.
    connect(DBGrid1, &TKZDBGrid::dblClick, BtEdit, &QToolButton::click);
    connect(DBGrid1, &TKZDBGrid::titleClick, this, &TMDIBaseData::TitleClick);
    resize(640, 420);
}

TMDIBaseData::~TMDIBaseData() = default;

void TMDIBaseData::InitForm() {
    TFrmBaseD::InitForm();
    try {
        // Enter returns the registered module name; the title changes only when that name is
        // non-empty.
        if (const QString& name = m_log.Enter(m_moduleCode); !name.isEmpty())
            setWindowTitle(name);
        const ColumnLayouts layouts = Layouts();
        m_tableCode = layouts.moduleTable(m_moduleCode);
        if (m_tableCode.isEmpty())
            return;  // not registered: the window stays open without data
        // When this key column is empty, delete falls back to Id.
        m_keyColumn = layouts.keyColumn(m_tableCode);
        RebuildColumns();
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
    }
    // The list opens in its rows, never on a button (帮助) the next Enter would press.
    QWidget* focus = focusWidget();
    if (!focus || qobject_cast<QAbstractButton*>(focus))
        DBGrid1->setFocus();
}

// Closes the data and writes the log exit before the dialog ends, pairing with the entry written
// in InitForm.
void TMDIBaseData::done(int result) {
    m_data.close();
    m_log.Leave();
    TFrmBaseD::done(result);
}

// Every command asks here with its own right code (RAdd, REdit, RDelete, RBrow, RPrint) for this
// module.
bool TMDIBaseData::allowed(const QString& right) {
    return DMSystem().CheckRight(m_moduleCode, right, true);
}

bool TMDIBaseData::OpenData(const QString& sql, const QVariantList& values, bool firstThousand) {
    try {
        // On a load error nothing below runs, so m_sql, m_values and the flag keep the previous
        // query, which delete reuses.
        m_data.load(DMData().Conn(), sql, values);
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
        return false;
    }
    m_data.first();
    m_sql = sql;
    m_values = values;
    m_firstThousand = firstThousand;
    // A sort set by an earlier title click does not carry over to the new rows.
    m_sort.clear(DBGrid1);
    return true;
}

void TMDIBaseData::RebuildColumns() {
    // The sort is cleared first, because the column it was on may be missing from the new layout.
    m_sort.clear(DBGrid1);
    ApplyGridLayout(DBGrid1, Layouts().visibleColumns(m_tableCode));
}

// ---- commands

void TMDIBaseData::BtAddClick() {
    if (allowed(QStringLiteral("RAdd")))
        AddRecord();
}

void TMDIBaseData::BtEditClick() {
    if (allowed(QStringLiteral("REdit")))
        EditRecord();
}

void TMDIBaseData::BtDeleteClick() {
    // Both the RDelete right and the window's own CanDelete must pass before the user is asked.
    if (!allowed(QStringLiteral("RDelete")) || !CanDelete())
        return;
    if (!ui::askOkCancel(QStringLiteral("询问"), QStringLiteral("是否删除此记录？")))
        return;
    const QString key = m_keyColumn.isEmpty() ? QStringLiteral("Id") : m_keyColumn;
    bool deleted = false;
    try {
        // deleteCurrent gets the list's query and values so that it can read the list again after
        // deleting.
        deleted =
            MasterList::deleteCurrent(DMData().Conn(), m_data, m_tableCode, key, m_sql, m_values);
    } catch (const db::DbError&) {
        deleted = false;
    }
    if (!deleted) {
        ShowInfo(QStringLiteral("删除出错！"));
        return;
    }
    m_sort.clear(DBGrid1);  // the list was read again
}

void TMDIBaseData::BtFindClick() {
    if (!allowed(QStringLiteral("RBrow")))
        return;
    const std::optional<db::Condition> condition = FindData(m_tableCode, this);
    if (!condition)
        return;  // cancelled: rows and filter stay
    QString sql;
    try {
        sql = MasterList::listQuery(DMData().Conn(), m_tableCode, *condition);
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
        return;
    }
    // The filter is kept only when the rows loaded, so printing uses the filter of the rows shown.
    if (OpenData(sql, condition->values()))
        m_filter = *condition;
}

bool TMDIBaseData::preparePrint() {
    // Earlier print data is dropped first, so after any failure m_print stays empty and design
    // returns at once.
    m_print.reset();
    try {
        QList<MasterList::Column> columns;
        // Print columns come from the layout again, code and caption, not from the grid's current
        // columns.
        for (const LayoutColumn& c : Layouts().visibleColumns(m_tableCode))
            columns.append({c.code, c.caption});
        const QString sql = MasterList::printQuery(DMData().Conn(), m_tableCode, columns, m_filter,
                                                   m_firstThousand);
        // An empty query means that no column was left to print.
        if (sql.isEmpty()) {
            ShowInfo(QStringLiteral("没有要打印的列！"));
            return false;
        }
        auto printData = std::make_unique<ReportPrintData>();
        // The query is registered under the name RPrint with the filter's values; the title source
        // comes from the system connection with the account name.
        printData->Add(QStringLiteral("RPrint"), DMData().Conn(), {sql, m_filter.values()});
        printData->AddTitle(DMSystem().SysConn(), Login().AcctName);
        m_print = std::move(printData);
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
        return false;
    }
    return true;
}

std::unique_ptr<print::Report> TMDIBaseData::makeReport() {
    // Gives null when no print data was prepared; a template that fails to load shows its error
    // and also gives null.
    if (!m_print)
        return nullptr;
    QString error;
    auto report =
        MakeReport(AppPath(QStringLiteral("Report/") + ReportFile), m_print->Sources(), &error);
    if (!report)
        ShowInfo(error);
    return report;
}

void TMDIBaseData::BtPrintClick() {
    // The print data is rebuilt on every click, so it follows the current filter and layout.
    if (!allowed(QStringLiteral("RPrint")) || !preparePrint())
        return;
    if (auto report = makeReport())
        print::printReport(*report, this);
}

bool TMDIBaseData::OpenPrintMenu() {
    // The menu shows only after RPrint passes and the print data is ready, so its actions can use
    // m_print.
    if (!allowed(QStringLiteral("RPrint")) || !preparePrint())
        return false;
    PopupUnder(PopupMenu2, BtPrint);
    return true;
}

// Reached from the menu, which opens only after OpenPrintMenu has checked RPrint and prepared the
// data.
void TMDIBaseData::PreviewClick() {
    if (auto report = makeReport())
        print::previewReport(*report, this);
}

void TMDIBaseData::DesignClick() {
    // Design needs the prepared data and, in addition, the module's design right; the design is
    // logged only when designTemplate returns true.
    if (!m_print || !CheckDesignRight(m_moduleCode))
        return;
    EnsureReportFunctions();
    const QString file = AppPath(QStringLiteral("Report/") + ReportFile);
    if (print::designTemplate(file, m_print->Sources(), this))
        LogTemplateDesign(file);
}

void TMDIBaseData::ExcelClick() {
    TKZExcelExport excel;
    excel.Export(DBGrid1);
}

void TMDIBaseData::BtInterfaceClick() {
    PopupUnder(PopupMenu1, BtInterface);
}

void TMDIBaseData::SaveLayoutClick() {
    // Order, widths and hidden columns, as the grid's own 保存设置 stores them.
    SaveGridSettings(DBGrid1, m_tableCode);
}

void TMDIBaseData::ShowControlClick() {
    // The columns are rebuilt only when the settings dialog returns true.
    if (ShowSetInterface(m_moduleCode))
        RebuildColumns();
}

void TMDIBaseData::TitleClick(TKZColumn* column) {
    // The sort helper gets the grid, the data set and the clicked column.
    m_sort.click(DBGrid1, m_data, column);
}
