/*
 * Implements the base window of the grid reports: a toolbar, a conditions panel with its caption
 * line, a read-only footer grid over m_data, a load panel, and the print and layout menus.
 * InitForm runs once, at the first show: it logs the module in, builds the columns from the
 * module's table layout, declares decimals and calls InitReport. A query passes through Find and
 * BtFindClick to the report's FindClick, which loads rows with RunQuery or RunSavedQuery. RunQuery
 * shows the first rows, then reads the rest in timed parts while the window stays live; the part
 * reader, cancel, clear, output and close share m_loading, m_fetch, m_cancelled and m_loadError.
 */
#include "reports/windows/MDIBaseQuery.h"

#include "base/ColumnLayout.h"
#include "base/CostColumns.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/controls/KZCalculator.h"
#include "components/data/GridOutput.h"
#include "components/data/KZExcelExport.h"
#include "components/data/KZFooterGrid.h"
#include "forms/FrmSetInterface.h"
#include "forms/FrmShowMess.h"
#include "forms/TitleSort.h"
#include "forms/WindowBars.h"
#include "platform/data/DataSetFetch.h"
#include "platform/text/DateText.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/PreviewDialog.h"
#include "reports/ReportRows.h"
#include "reports/windows/GridReport.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolBar>
#include <QToolButton>

namespace {

// Fields whose columns get a sum footer (compared with case).
bool SumsByRule(const QString& field) {
    static const QStringList fields = {QStringLiteral("Quantity"), QStringLiteral("BeQuantity"),
                                       QStringLiteral("sums"),     QStringLiteral("Sums"),
                                       QStringLiteral("TaxSums"),  QStringLiteral("BackSum"),
                                       QStringLiteral("BackQty")};
    return fields.contains(field);
}

// Two and None both give 2 decimals; InitForm skips None before calling this.
int decimalsOf(reports::Decimals d) {
    switch (d) {
        case reports::Decimals::Quantity:
            return Login().QuantDeci;
        case reports::Decimals::Price:
            return Login().PriceDeci;
        case reports::Decimals::Sum:
            return Login().SumDeci;
        case reports::Decimals::Two:
        case reports::Decimals::None:
            break;
    }
    return 2;
}

}  // namespace

TMDIBaseQuery::TMDIBaseQuery(const QString& moduleCode, QWidget* parent)
    : TFrmBaseD(parent), m_moduleCode(moduleCode), m_row(reports::reportRow(moduleCode)) {
    setObjectName(moduleCode);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = MakeToolBar(this);
    layout->addWidget(ToolBar1);
    AddToolButtons(ToolBar1,
                   {{&BtExit, "BtExit", "关闭(&E)", "关闭本窗口,快捷键[Alt+E]"},
                    {&BtFind, "BtFind", " 查询(&F)", "按条件进行查询,,快捷键[Alt+F]"},
                    {&BtPrint, "BtPrint", "打印(&P)", "打印表格数据,快捷键[Alt+P]"},
                    {&BtInterface, "BtInterface", "界面(&I)", "界面显示控制及保存,,快捷键[Alt+I]"},
                    {&BtHelp, "BtHelp", "帮助(&H)", "显示当前帮助,快捷键[Alt+H]"}});

    Panel1 = MakePanel(QStringLiteral("Panel1"), this);
    auto* top = new QVBoxLayout(Panel1);
    top->setContentsMargins(6, 3, 6, 3);
    ConditionBar = new QHBoxLayout;
    top->addLayout(ConditionBar);
    // The caption starts as 日期：, SetPeriodCaption replaces it, and BtClearClick puts 日期: back.
    LbCaption = new QLabel(QStringLiteral("日期："), Panel1);
    LbCaption->setObjectName(QStringLiteral("LbCaption"));
    top->addWidget(LbCaption);
    layout->addWidget(Panel1);

    DBGridEh1 = new TKZFooterGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setFixedColor(colors::tan());
    // The grid and its footer sums both read m_data, so each load or close of m_data is followed
    // by a recalc of the sums.
    DBGridEh1->setDataSource(&m_data);
    DBGridEh1->sumList()->setDataSet(&m_data);
    layout->addWidget(DBGridEh1, 1);

    LoadPanel = MakePanel(QStringLiteral("LoadPanel"), this);
    auto* load = new QHBoxLayout(LoadPanel);
    load->setContentsMargins(6, 2, 6, 2);
    load->addWidget(new QLabel(QStringLiteral("正在读取数据..."), LoadPanel));
    LoadProgress = new QProgressBar(LoadPanel);
    LoadProgress->setObjectName(QStringLiteral("LoadProgress"));
    LoadProgress->setRange(0, 0);  // busy: the rows are not counted beforehand
    load->addWidget(LoadProgress, 1);
    LbLoaded = new QLabel(LoadPanel);
    LbLoaded->setObjectName(QStringLiteral("LbLoaded"));
    load->addWidget(LbLoaded);
    BtCancelLoad = MakeButton(QStringLiteral("BtCancelLoad"), QStringLiteral("取消"), LoadPanel);
    load->addWidget(BtCancelLoad);
    connect(BtCancelLoad, &QPushButton::clicked, this, &TMDIBaseQuery::CancelLoad);
    // Stays hidden until a part-wise read has taken ProgressDelayMs; setLoading(false) hides it
    // again.
    LoadPanel->hide();
    layout->addWidget(LoadPanel);

    Panel2 = MakePanel(QStringLiteral("Panel2"), this);
    Panel2->setFixedHeight(8);
    layout->addWidget(Panel2);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(QStringLiteral("打印报表"), this, &TMDIBaseQuery::N1Click);
    PopupMenu2->addAction(QStringLiteral("打印预览"), this, &TMDIBaseQuery::N4Click);
    PopupMenu2->addAction(QStringLiteral("导出Excel"), this, &TMDIBaseQuery::N7Click);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("界面保存"), this, &TMDIBaseQuery::N2Click);
    PopupMenu1->addAction(QStringLiteral("界面控制"), this, &TMDIBaseQuery::N3Click);

    // Closing goes through reject and so through done, which stops a load and closes the rows.
    connect(BtExit, &QToolButton::clicked, this, &QDialog::reject);
    connect(BtFind, &QToolButton::clicked, this, &TMDIBaseQuery::Find);
    connect(BtPrint, &QToolButton::clicked, this, &TMDIBaseQuery::BtPrintClick);
    connect(BtInterface, &QToolButton::clicked, this,
            [this] { PopupUnder(PopupMenu1, BtInterface); });
    connect(BtHelp, &QToolButton::clicked, this, &OpenHelpFile);
    connect(DBGridEh1, &TKZFooterGrid::titleClick, this, &TMDIBaseQuery::TitleClick);
    // Output from the grid itself passes the same check as the print menu: the print right, then
    // the whole result.
    SetGridOutputCheck(DBGridEh1, [this] { return outputAllowed(); });
    CloseOnEscape(DBGridEh1, this);
    // The look button, and with it the grid's double click, exists only when the report row names
    // a look text.
    if (!m_row.look.isEmpty())
        BtLook = AddLookButton(m_row.look, [this] { BtLookClick(); });
    if (!m_row.hint.isEmpty())
        DBGridEh1->setToolTip(m_row.hint);
    resize(760, 480);
}

const QString& TMDIBaseQuery::WindowClass() const {
    return m_row.windowClass;
}

// Only stores the condition and the caption; nothing is queried here.
void TMDIBaseQuery::OpenWith(const db::Condition& condition, const QString& periodCaption) {
    ConditionText = condition;
    SetPeriodCaption(periodCaption);
}

TMDIBaseQuery::~TMDIBaseQuery() = default;

QDateEdit* TMDIBaseQuery::AddDateEdit(const QString& label, const QString& name) {
    ConditionBar->addWidget(new QLabel(label, Panel1));
    QDateEdit* d = MakeDateEdit(name, Panel1);
    ConditionBar->addWidget(d);
    return d;
}

QLineEdit* TMDIBaseQuery::AddPickEdit(const QString& label, const QString& name,
                                      const QString& buttonName, QPushButton** button) {
    ConditionBar->addWidget(new QLabel(label, Panel1));
    auto* edit = new QLineEdit(Panel1);
    edit->setObjectName(name);
    ConditionBar->addWidget(edit);
    *button = MakeButton(buttonName, QStringLiteral("…"), Panel1);
    (*button)->setFixedWidth(24);
    ConditionBar->addWidget(*button);
    return edit;
}

QPushButton* TMDIBaseQuery::AddBarButton(const QString& name, const QString& text) {
    QPushButton* b = MakeButton(name, text, Panel1);
    ConditionBar->addWidget(b);
    return b;
}

QToolButton* TMDIBaseQuery::AddLookButton(const QString& text, const std::function<void()>& look) {
    QToolButton* b = MakeToolButton(ToolBar1, QStringLiteral("BtLook"), text, {});
    // Inserted before the third toolbar action, which is BtPrint while the toolbar holds only the
    // buttons added in the constructor.
    ToolBar1->insertWidget(ToolBar1->actions().at(2), b);
    connect(b, &QToolButton::clicked, this, look);
    // A double click on the grid does the same as the look button.
    connect(DBGridEh1, &TKZFooterGrid::dblClick, this, look);
    return b;
}

QToolButton* TMDIBaseQuery::AddCalculatorButton() {
    QToolButton* b = MakeToolButton(ToolBar1, QStringLiteral("BtCalculator"),
                                    QStringLiteral("计算器"), QStringLiteral("计算器"));
    ToolBar1->insertWidget(ToolBar1->actions().at(2), b);
    connect(b, &QToolButton::clicked, this, &TMDIBaseQuery::CaculateClick);
    return b;
}

void TMDIBaseQuery::CaculateClick() {
    TKZCalculator::Show(this);
}

void TMDIBaseQuery::SetToolButtonVisible(QToolButton* button, bool visible) {
    // The action is hidden rather than the widget, since a widget on a QToolBar is shown and
    // hidden through its action.
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == button)
            a->setVisible(visible);
}

QString TMDIBaseQuery::PeriodText(const QDate& from, const QDate& to) {
    // Both dates are written as yyyy-MM-dd, after 从 and after 到.
    return QStringLiteral("日期: 从") + from.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(" 到 ") + to.toString(QStringLiteral("yyyy-MM-dd"));
}

void TMDIBaseQuery::SetPeriodCaption(const QString& caption) {
    // PeriodCaption is kept apart from the label: BtClearClick resets only the label, and printing
    // reads PeriodCaption.
    PeriodCaption = caption;
    LbCaption->setText(caption);
}

void TMDIBaseQuery::InitForm() {
    // The base initialisation runs on every call; only what follows it is done once.
    TFrmBaseD::InitForm();
    if (m_initialised)
        return;  // once, at the first show
    m_initialised = true;
    try {
        // The name from the log becomes the window title; an empty name keeps the current title.
        if (const QString& name = m_log.Enter(m_moduleCode); !name.isEmpty())
            setWindowTitle(name);
        m_tableCode = Layouts().moduleTable(m_moduleCode);
        RebuildColumns();
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
    }
    // A caption handed over by OpenWith or SetCondition before the first show reaches the label
    // now.
    if (!PeriodCaption.isEmpty())
        LbCaption->setText(PeriodCaption);
    // Declared before the first rows come, so that they show at the row's decimals.
    for (const reports::Figure& f : m_row.figures)
        if (f.decimals != reports::Decimals::None)
            SetFieldFormat(f.field, decimalsOf(f.decimals));
    InitReport();
    // The fields are collected after InitReport, so edits that the report shows or enables there
    // also get the Enter filter.
    for (QWidget* field : ConditionFields())
        field->installEventFilter(this);
    // Not a tool button: the Enter that confirms a condition must not close the report.
    QWidget* focus = focusWidget();
    // For example, when the focus would land on 关闭, it moves to the first condition field, or to
    // the grid if there is none.
    if (!focus || !isAncestorOf(focus) || qobject_cast<QToolButton*>(focus)) {
        const QList<QWidget*> fields = ConditionFields();
        QWidget* first = fields.isEmpty() ? static_cast<QWidget*>(DBGridEh1) : fields.first();
        first->setFocus();
    }
}

QList<QWidget*> TMDIBaseQuery::ConditionFields() const {
    QList<QWidget*> fields;
    for (int i = 0; i < ConditionBar->count(); ++i) {
        QWidget* w = ConditionBar->itemAt(i)->widget();
        // Only shown, enabled fields that Tab can reach count, in bar order; buttons and labels
        // are not fields.
        if (!w || w->isHidden() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QComboBox*>(w))
            fields << w;
    }
    return fields;
}

bool TMDIBaseQuery::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress && IsEnterKey(e) && watched->isWidgetType()) {
        const QList<QWidget*> fields = ConditionFields();
        // A watched widget that is not on the bar, such as the grid, gives -1 and falls through to
        // the base filter.
        const qsizetype at = fields.indexOf(static_cast<QWidget*>(watched));
        if (at >= 0) {
            // Enter on the last field runs Find, as 查询 would.
            if (at + 1 < fields.size())
                fields[at + 1]->setFocus(Qt::TabFocusReason);
            else
                Find();
            // The key is consumed either way, so no default button sees it.
            return true;
        }
    }
    return TFrmBaseD::eventFilter(watched, e);
}

void TMDIBaseQuery::done(int result) {
    // The cancel comes first, so the part reader stops at its next part instead of reading on
    // after the rows are closed.
    CancelLoad();
    m_log.Leave();
    m_data.close();
    TFrmBaseD::done(result);
}

void TMDIBaseQuery::FillColumns(TKZFooterGrid* grid, const QString& tableCode) {
    // An empty table code leaves the grid with no columns.
    const QList<LayoutColumn> rows =
        tableCode.isEmpty() ? QList<LayoutColumn>{}
                            : ColumnsTheUserMaySee(tableCode, Layouts().visibleColumns(tableCode));
    TKZDBGridColumns* cols = grid->columns();
    cols->beginUpdate();
    cols->clear();
    for (const LayoutColumn& row : rows) {
        TKZColumn* c = cols->add();
        c->setFieldName(row.code);
        c->title()->setCaption(row.caption);
        c->title()->setAlignment(Qt::AlignCenter);
        c->setWidth(row.width);
    }
    cols->endUpdate();
}

void TMDIBaseQuery::SetTableCode(const QString& tableCode) {
    // Replaces all columns and footers and drops any title sort; it serves reports whose columns
    // come from another table than the module's.
    m_tableCode = tableCode;
    RebuildColumns();
}

void TMDIBaseQuery::RebuildColumns() {
    // Any title sort is dropped along with the old columns.
    m_sort.clear(DBGridEh1);
    const QList<LayoutColumn> rows =
        m_tableCode.isEmpty()
            ? QList<LayoutColumn>{}
            : ColumnsTheUserMaySee(m_tableCode, Layouts().visibleColumns(m_tableCode));
    DBGridEh1->setEnabled(false);
    DBGridEh1->clearFooters();
    FillColumns(DBGridEh1, m_tableCode);
    // Footer sums are added in layers: the fixed field names, the report's AddFooters, the row's
    // footer figures, and then, with noSum, every column not named there.
    for (const LayoutColumn& row : rows)
        if (SumsByRule(row.code))
            DBGridEh1->setFooterSum(row.code);
    if (!rows.isEmpty())
        DBGridEh1->setFooterText(0, QStringLiteral("合计:"));
    AddFooters();
    for (const reports::Figure& f : m_row.figures)
        if (f.footer)
            DBGridEh1->setFooterSum(f.field);
    // noSum turns the rule around: every column sums except the listed ones, compared without
    // case.
    if (!m_row.noSum.isEmpty()) {
        const TKZDBGridColumns* cols = DBGridEh1->columns();
        for (int i = 0; i < cols->count(); ++i) {
            const QString field = cols->item(i)->fieldName();
            if (!m_row.noSum.contains(field, Qt::CaseInsensitive))
                DBGridEh1->setFooterSum(field);
        }
    }
    nameTheSums();
    DBGridEh1->setEnabled(true);
}

void TMDIBaseQuery::nameTheSums() {
    // "合计:" under the first column shown, whichever way the sums came (the layout's rules or
    // the report's own figures) and whatever column comes first (a hidden Id hides its footer).
    const TKZDBGridColumns* cols = DBGridEh1->columns();
    int first = -1;
    bool sums = false;
    for (int i = 0; i < cols->count(); ++i) {
        if (first < 0 && cols->item(i)->visible())
            first = i;
        sums = sums || DBGridEh1->footerKind(i) == TKZFooterGrid::fvSum;
    }
    // For example, a hidden Id in column 0 and a shown name in column 1 put 合计: under column 1,
    // unless column 1 has a footer of its own.
    if (sums && first >= 0 && DBGridEh1->footerKind(first) == TKZFooterGrid::fvNone)
        DBGridEh1->setFooterText(first, QStringLiteral("合计:"));
}

void TMDIBaseQuery::SetFieldFormat(const QString& field, int decimals) {
    // Declared when the rows have not come yet, so that the first load keeps the decimals.
    SetDecimalColumns(m_data, {field}, decimals);
}

bool TMDIBaseQuery::allowed(const QString& right) {
    return DMSystem().CheckRight(m_moduleCode, right, true);
}

void TMDIBaseQuery::WithWaitWindow(const std::function<void()>& step) {
    // The wait window is a local: it shows before step runs and goes away when step returns or
    // throws.
    TFrmShowMess wait(this);
    ShowNow(&wait);
    step();
}

bool TMDIBaseQuery::ComputeWithWaitWindow(const std::function<void()>& step) {
    bool failed = false;
    // Only database errors count as a failure, and the user sees the general message, not the
    // error's own.
    WithWaitWindow([&] {
        try {
            step();
        } catch (const db::DbError&) {
            failed = true;
        }
    });
    if (failed)
        ShowInfo(QStringLiteral("统计失败,请重新统计！"));
    return !failed;
}

bool TMDIBaseQuery::RunQuery(const QString& sql, const QVariantList& values,
                             const QString& keepOrder) {
    // While a read is still in parts, a new query is refused rather than mixed into the running
    // result.
    if (RefusedWhileLoading())
        return false;
    std::unique_ptr<data::DataSetFetch> fetch;
    // The fetch is made inside readRows, so its errors reach the user through readRows' message.
    if (!readRows([&] {
            fetch = std::make_unique<data::DataSetFetch>(m_data, DMData().Conn(), sql, values,
                                                         keepOrder);
            // Only the first FirstRows rows are read under the wait window; the rest come in
            // parts.
            fetch->fetch(FirstRows);
        })) {
        // Failed after it began to replace the rows: none of the new ones is shown as a result.
        if (fetch) {
            m_data.close();
            DBGridEh1->sumList()->recalc();
        }
        return false;
    }
    // RowsReplaced is called as soon as the first rows show; RowsComplete is called only once all
    // rows are in, here or from readPart.
    RowsReplaced();
    if (!fetch->atEnd())
        return readRest(*fetch);
    RowsComplete();
    return true;
}

bool TMDIBaseQuery::RefusedWhileLoading() {
    if (!m_loading)
        return false;
    // The one being read is stopped with 取消 first.
    ShowInfo(QStringLiteral("正在读取数据,请等待读取完成或取消后再查询"));
    return true;
}

bool TMDIBaseQuery::readRest(data::DataSetFetch& fetch) {
    // self becomes null if processEvents lets the window be deleted mid-read; after that, no
    // member is touched.
    QPointer<TMDIBaseQuery> self(this);
    m_fetch = &fetch;
    m_loadClock.start();
    m_cancelled = false;
    m_loadError.clear();
    setLoading(true);
    // Each part keeps the loop going; it stops at the end, on a cancel or an error, or when the
    // window is gone.
    while (readPart(self)) {
    }
    // The window is gone, so no member may be used.
    if (!self)
        return false;
    m_fetch = nullptr;
    setLoading(false);
    // A whole read with no cancel and no error keeps its rows.
    if (!m_cancelled && m_loadError.isEmpty())
        return true;
    // Part of a result is no result: its sums would read as the period's.
    m_data.close();
    DBGridEh1->sumList()->recalc();
    // A cancel closes the rows without a message; only an error is shown.
    if (!m_loadError.isEmpty())
        ShowInfo(m_loadError);
    return false;
}

bool TMDIBaseQuery::readPart(const QPointer<TMDIBaseQuery>& self) {
    // The window paints the rows it has and takes the user's keys between parts.
    QCoreApplication::processEvents();
    if (self && BetweenParts)
        BetweenParts();
    if (!self || m_cancelled || !m_loadError.isEmpty() || !m_fetch || m_fetch->atEnd())
        return false;
    try {
        // A false return from the timed fetch is taken as the end of the rows and completes the
        // load.
        if (!m_fetch->fetch(-1, PartMs)) {
            RowsComplete();
            return false;
        }
    } catch (const db::DbError& e) {
        // The error is kept for readRest or WholeResult, which decide what to show and what to
        // close.
        m_loadError = e.message();
        return false;
    }
    // No total is counted first: that would cost a second pass over the rows.
    if (m_loadClock.elapsed() >= ProgressDelayMs && LoadPanel->isHidden())
        LoadPanel->show();
    LbLoaded->setText(QStringLiteral("已读取 %1 行").arg(m_fetch->rowsRead()));
    return true;
}

bool TMDIBaseQuery::WholeResult() {
    // With no read in parts, the rows already there are the whole result.
    if (!m_loading)
        return true;
    QPointer<TMDIBaseQuery> self(this);
    // Output waits here with the panel shown at once, whatever the delay. This runs from events
    // handled inside readRest's loop, which resets the loading state when it resumes.
    LoadPanel->show();
    while (readPart(self)) {
    }
    // True only when every row came in; after a cancel, an error or a lost window, output is
    // refused.
    return self && !m_cancelled && m_loadError.isEmpty() && m_fetch && m_fetch->atEnd();
}

void TMDIBaseQuery::setLoading(bool on) {
    m_loading = on;
    // Find and print are off while the rest is read.
    BtFind->setEnabled(!on);
    BtPrint->setEnabled(!on);
    if (!on)
        LoadPanel->hide();
}

void TMDIBaseQuery::CancelLoad() {
    // Only a running read is marked; readRest resets the flag at the start of the next read.
    if (m_loading)
        m_cancelled = true;
}

bool TMDIBaseQuery::RunSavedQuery(const QString& name, const QVariantMap& values) {
    // A saved query loads all its rows at once under the wait window, with no parts and no cancel,
    // and calls neither RowsReplaced nor RowsComplete.
    return readRows([&] {
        QSqlQuery q = DMData().Conn().execSaved(name, values);
        m_data.loadFromQuery(q);
    });
}

bool TMDIBaseQuery::readRows(const std::function<void()>& read) {
    bool done = false;
    QString error;
    WithWaitWindow([&] {
        try {
            read();
            done = true;
        } catch (const db::DbError& e) {
            error = e.message();
        }
    });
    // On failure nothing below runs, so the cursor, the sort and the sums are left as they were.
    if (!done) {
        ShowInfo(error);
        return false;
    }
    // After a load the cursor goes to the first row, any title sort is dropped and the footers are
    // recalculated.
    m_data.first();
    m_sort.clear(DBGridEh1);
    DBGridEh1->sumList()->recalc();
    return true;
}

void TMDIBaseQuery::Find() {
    // FindClick runs only when BtFindClick passes the browse right.
    if (BtFindClick())
        FindClick();
}

bool TMDIBaseQuery::BtFindClick() {
    if (!allowed(QStringLiteral("RBrow")))
        return false;
    // The condition is emptied so that FindClick builds it anew.
    ConditionText = {};
    return true;
}

void TMDIBaseQuery::BtClearClick() {
    // Rows still coming would be appended to the closed rows.
    CancelLoad();
    LbCaption->setText(QStringLiteral("日期:"));
    m_data.close();
    DBGridEh1->sumList()->recalc();
}

void TMDIBaseQuery::BtPrintClick() {
    // The menu opens only with the print right; each of its items checks again through
    // outputAllowed.
    if (allowed(QStringLiteral("Rprint")))
        PopupUnder(PopupMenu2, BtPrint);
}

std::unique_ptr<reports::GridReport> TMDIBaseQuery::MakePrintReport() {
    // The business date, with the clock's time.
    const QDate day = Login().SysDate.isValid() ? Login().SysDate : QDate::currentDate();
    // The date text is followed by a space and the time as HH:mm:ss.
    const QString now =
        text::dateText(day) + QTime::currentTime().toString(QStringLiteral(" HH:mm:ss"));
    // The report copies the grid as it stands, so columns hidden or resized on screen print the
    // same way.
    return std::make_unique<reports::GridReport>(
        DBGridEh1, reports::GridPrintHead{Login().ReportTitle, m_log.Name(), PeriodCaption,
                                          QStringLiteral("操作员:") + Login().UseName +
                                              QStringLiteral("  打印时间:") + now});
}

bool TMDIBaseQuery::outputAllowed() {
    // The right is checked before the whole result is awaited, so a refused user does not wait for
    // the rest of the rows.
    return allowed(QStringLiteral("Rprint")) && WholeResult();
}

void TMDIBaseQuery::N1Click() {
    if (!outputAllowed())
        return;
    // The GridReport is kept until printing returns, since the report reads its rows.
    const auto report = MakePrintReport();
    print::printReport(report->report(), this);
}

void TMDIBaseQuery::N4Click() {
    if (!outputAllowed())
        return;
    const auto report = MakePrintReport();
    print::previewReport(report->report(), this);
}

void TMDIBaseQuery::N7Click() {
    if (!outputAllowed())
        return;
    TKZExcelExport excel;
    excel.Export(DBGridEh1);
}

void TMDIBaseQuery::N2Click() {
    // With no table code nothing is saved.
    SaveGridLayout(DBGridEh1, m_tableCode);
}

void TMDIBaseQuery::SaveGridLayout(TKZFooterGrid* grid, const QString& tableCode) {
    if (tableCode.isEmpty())
        return;
    QList<QPair<QString, int>> shown;
    const TKZDBGridColumns* cols = grid->columns();
    // Only shown columns are saved, in grid order and with their current widths.
    for (int i = 0; i < cols->count(); ++i)
        if (cols->item(i)->visible())
            shown.append({cols->item(i)->fieldName(), cols->item(i)->width()});
    try {
        Layouts().saveGrid(tableCode, shown);
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
    }
}

void TMDIBaseQuery::N3Click() {
    // The columns are rebuilt only when the interface dialog reports a change, which also drops
    // any title sort.
    if (ShowSetInterface(m_moduleCode))
        RebuildColumns();
}

void TMDIBaseQuery::TitleClick(TKZColumn* column) {
    // There is no title sort while rows are still coming in, so a result that is still being
    // appended to is not reordered.
    if (SortOnTitleClick && !m_loading)
        m_sort.click(DBGridEh1, m_data, column);
}
