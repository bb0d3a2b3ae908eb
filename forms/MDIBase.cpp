#include "forms/MDIBase.h"

#include "base/BillBase.h"
#include "base/ColumnLayout.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/GridOutput.h"
#include "components/data/KZFooterGrid.h"
#include "forms/FrmFindCode.h"
#include "forms/FrmReportSet.h"
#include "forms/MyEdit.h"
#include "forms/WindowBars.h"
#include "platform/text/DateText.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>

namespace {

// The buttons enabled in each bill::State: 新增, 修改, 保存, 取消, 删除, 打印, 查单, 前单, 后单,
// 首单, 末单. While a bill is edited first and last stay on.
constexpr bool kButtons[3][11] = {
    /* Browse */ {true, true, false, true, true, true, true, true, true, true, true},
    /* Add */ {true, false, true, true, false, false, false, false, false, false, false},
    /* Edit */ {true, true, true, true, false, false, false, false, false, true, true},
};

// The bottom bar's word on the last save: it takes the room the buttons leave and shows what fits,
// cut with "…" and followed by the key that shows the whole; the whole text is its tooltip, and a
// click or Alt+W shows it in a box. The buttons never give way to it.
class SavedLabel : public QLabel {
public:
    explicit SavedLabel(QWidget* parent) : QLabel(parent) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    bool cut() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }
    void showWhole() const {
        if (cut())
            ShowInfo(text());
    }

protected:
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override { return {0, QLabel::sizeHint().height()}; }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QRect r = contentsRect();
        p.setPen(palette().color(foregroundRole()));
        if (cut()) {
            const QString more = QStringLiteral(" 详细(Alt+W)");
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, more);
            r.setRight(r.right() - fontMetrics().horizontalAdvance(more));
        }
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip) {
            // Rich text wraps; the bills' numbers are shown as plain text.
            if (text().isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(),
                                   u"<p>" + text().toHtmlEscaped() + u"</p>", this);
            return true;
        }
        return QLabel::event(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            showWhole();
        QLabel::mouseReleaseEvent(e);
    }
};

QFrame* makePanel(const char* name, QWidget* parent) {
    auto* p = new QFrame(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return p;
}

}  // namespace

TMDIBase::TMDIBase(bill::BillLogic& logic, QWidget* parent)
    : TFrmBaseD(parent), TBillBinder(logic, this), m_moduleCode(logic.moduleCode()) {
    setObjectName(m_moduleCode);
    setSizeGripEnabled(false);
    resize(760, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Navigation.
    Panel5 = makePanel("Panel5", this);
    auto* nav = new QHBoxLayout(Panel5);
    nav->setContentsMargins(4, 2, 4, 2);
    AddToolButtons(nav, Panel5,
                   {{&BtHelp, "BtHelp", "帮助(&H)", "显示当前帮助,快捷键[Alt+H]"},
                    {&BtInterface, "BtInterface", "界面", "修改表格列宽度和名称"}});
    nav->addStretch();
    AddToolButtons(nav, Panel5,
                   {{&BtFirst, "BtFirst", "首单", "查看第一张单,快捷键[Alt+Home]"},
                    {&BtPrior, "BtPrior", "前单", "查看前一张单,快捷键[Alt+PgUp]"},
                    {&BtNext, "BtNext", "后单", "查看后一张单,快捷键[Alt+PgDn]"},
                    {&BtLast, "BtLast", "末单", "查看最后一张单,快捷键[Alt+End]"},
                    {&BtFind, "BtFind", "查单(&F)", "查找单据,快捷键[Alt+F]"}});
    // Keys no field or grid of a bill takes for itself; where the window's shortcuts miss them
    // (the window not active yet), the fields and the grid hand them to the buttons.
    BtFirst->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    BtPrior->setShortcut(QKeySequence(Qt::ALT | Qt::Key_PageUp));
    BtNext->setShortcut(QKeySequence(Qt::ALT | Qt::Key_PageDown));
    BtLast->setShortcut(QKeySequence(Qt::ALT | Qt::Key_End));
    layout->addWidget(Panel5);

    // Header: derived windows place their fields under the caption.
    Panel1 = makePanel("Panel1", this);
    auto* header = new QVBoxLayout(Panel1);
    LbCaption = new QLabel(Panel1);
    LbCaption->setObjectName(QStringLiteral("LbCaption"));
    LbCaption->setAlignment(Qt::AlignCenter);
    QFont captionFont(QStringLiteral("WenQuanYi Micro Hei"));
    captionFont.setPixelSize(20);
    captionFont.setBold(true);
    LbCaption->setFont(captionFont);
    header->addWidget(LbCaption);
    // The number heads the header grid.
    HeaderGrid = new QGridLayout;
    HeaderGrid->setHorizontalSpacing(6);
    HeaderGrid->setVerticalSpacing(4);
    auto* noLabel = new QLabel(QStringLiteral("单据编号:"), Panel1);
    EditNo = new QLineEdit(Panel1);
    EditNo->setObjectName(QStringLiteral("EditNo"));
    EditNo->setReadOnly(true);
    EditNo->setFocusPolicy(Qt::NoFocus);
    noLabel->setBuddy(EditNo);
    HeaderGrid->addWidget(noLabel, 0, 0);
    HeaderGrid->addWidget(EditNo, 0, 1);
    header->addLayout(HeaderGrid);
    layout->addWidget(Panel1);
    Fields.SetPanel(Panel1, HeaderGrid);

    // Lines.
    Panel3 = makePanel("Panel3", this);
    auto* lines = new QVBoxLayout(Panel3);
    lines->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new TKZFooterGrid(Panel3);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The title menu's exports print the lines as 打印 does.
    SetGridOutputCheck(DBGrid1, [this] {
        return DMSystem().CheckRight(ModuleCode(), QStringLiteral("RPrint"), true);
    });
    DBSumList1 = DBGrid1->sumList();
    DBSumList1->setObjectName(QStringLiteral("DBSumList1"));
    lines->addWidget(DBGrid1);
    layout->addWidget(Panel3, 1);
    // Lines are added and deleted by the window's keys and menu only.
    DBGrid1->setOptions(DBGrid1->options() & ~TKZDBGridOptions(dgAllowAdd | dgAllowDelete));
    LineMenu = new QMenu(this);
    LineMenu->setObjectName(QStringLiteral("LineMenu"));
    NDeleteLine =
        LineMenu->addAction(QStringLiteral("删除明细(F3)"), this, [this] { DeleteLine(false); });
    DBGrid1->viewport()->installEventFilter(this);

    Panel4 = makePanel("Panel4", this);
    new QHBoxLayout(Panel4);
    layout->addWidget(Panel4);

    // Toolbar and state.
    PanelBt = makePanel("PanelBt", this);
    auto* bottom = new QHBoxLayout(PanelBt);
    bottom->setContentsMargins(2, 2, 2, 2);
    ToolBar1 = new QToolBar(PanelBt);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar2 = new QToolBar(PanelBt);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    // A bill prints through the template window: 打印 is a plain button.
    AddToolButtons(ToolBar1,
                   {{&BtAdd, "BtAdd", "新增(&A)", "保存并增加新单,,快捷键[Alt+A]"},
                    {&BtEdit, "BtEdit", "修改(&M)", "修改显示的单据,快捷键[Alt+M]"},
                    {&BtSave, "BtSave", "保存(&S)", "保存新增或修改,快捷键[Alt+S]"},
                    {&BtClose, "BtClose", "取消(&C)", "取消前面操作,清除数据,快捷键[Alt+C]"},
                    {&BtDelete, "BtDelete", "删除(&D)", "删除显示的单据,快捷键[Alt+D]"},
                    {&BtPrint, "BtPrint", "打印(&P)", "打印当前单据,快捷键[Alt+P]"},
                    {&BtExit, "BtExit", "关闭(&E)", "关闭本窗口,快捷键[Alt+E]"}});
    // Flat text buttons, raised under the mouse.
    for (QToolButton* b : {BtHelp, BtInterface, BtFirst, BtPrior, BtNext, BtLast, BtFind, BtAdd,
                           BtEdit, BtSave, BtClose, BtDelete, BtPrint, BtExit}) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
    }
    auto* saved = new SavedLabel(PanelBt);
    LbSaved = saved;
    LbSaved->setObjectName(QStringLiteral("LbSaved"));
    auto* whole = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_W), this);
    whole->setContext(Qt::WidgetWithChildrenShortcut);
    connect(whole, &QShortcut::activated, this, [saved] { saved->showWhole(); });
    LbState = new QLabel(ToolBar2);
    LbState->setObjectName(QStringLiteral("LbState"));
    ToolBar2->addWidget(LbState);
    // The buttons keep their room; the word on the last save takes what is left.
    ToolBar1->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    bottom->addWidget(ToolBar1);
    bottom->addSpacing(8);
    bottom->addWidget(LbSaved, 1);
    bottom->addWidget(ToolBar2);
    layout->addWidget(PanelBt);

    connect(BtAdd, &QToolButton::clicked, this, [this] { BtAddClick(); });
    connect(BtEdit, &QToolButton::clicked, this, [this] { BtEditClick(); });
    connect(BtSave, &QToolButton::clicked, this, [this] { BtSaveClick(); });
    connect(BtClose, &QToolButton::clicked, this, [this] { BtCloseClick(); });
    connect(BtDelete, &QToolButton::clicked, this, [this] { BtDeleteClick(); });
    connect(BtPrint, &QToolButton::clicked, this, [this] { BtPrintClick(); });
    connect(BtFind, &QToolButton::clicked, this, [this] { BtFindClick(); });
    connect(BtFirst, &QToolButton::clicked, this, [this] { BtFirstClick(); });
    connect(BtPrior, &QToolButton::clicked, this, [this] { BtPriorClick(); });
    connect(BtNext, &QToolButton::clicked, this, [this] { BtNextClick(); });
    connect(BtLast, &QToolButton::clicked, this, [this] { BtLastClick(); });
    connect(BtExit, &QToolButton::clicked, this, [this] { CloseWindow(); });
    connect(BtHelp, &QToolButton::clicked, this, [] { OpenHelpFile(); });
    connect(BtInterface, &QToolButton::clicked, this, [this] { BtInterfaceClick(); });
    showState(bill::State::Browse);
}

void TMDIBase::InitForm() {
    TFrmBaseD::InitForm();
    showState(bill::State::Browse);
    for (QFrame* p : {Panel1, Panel4, Panel5})
        SetBackground(p, colors::paleBlue());
    SetBackground(PanelBt, colors::tan());
    DBGrid1->setFixedColor(colors::tan());
    SetImeNames(this);
    if (const QString& name = m_log.Enter(ModuleCode()); !name.isEmpty())
        setWindowTitle(name);
    m_entryTime = text::dateTimeText(QDateTime::currentDateTime());
    orderTabs();
    // The window opens in its lines, never on a button the next Enter would press.
    QWidget* focus = focusWidget();
    if (!focus || qobject_cast<QAbstractButton*>(focus))
        DBGrid1->setFocus();
}

void TMDIBase::orderTabs() {
    // The header's fields (a picker button that takes Tab right after its field), the lines, the
    // money below them, then the companion buttons of the bar above: never a bar's button
    // between two fields.
    QList<QWidget*> chain;
    const auto add = [&chain](QWidget* w) {
        if (w && (w->focusPolicy() & Qt::TabFocus) && !chain.contains(w))
            chain << w;
    };
    const auto fields = [&](bool header) {
        for (QWidget* w : Fields.Order()) {
            if (Panel1->isAncestorOf(w) != header)
                continue;
            add(w);
            add(Fields.PickButton(w));
        }
    };
    fields(true);
    // What else the header offers (a return's kind of refund) comes where it reads, before the
    // first field that stands after it.
    const auto before = [this](QWidget* a, QWidget* b) {
        const QRect ra(a->mapTo(Panel1, QPoint()), a->size());
        const QRect rb(b->mapTo(Panel1, QPoint()), b->size());
        if (ra.bottom() < rb.center().y() || rb.bottom() < ra.center().y())
            return ra.center().y() < rb.center().y();
        return ra.x() < rb.x();
    };
    for (QWidget* w : Panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!(w->focusPolicy() & Qt::TabFocus) || chain.contains(w))
            continue;
        const auto at = std::find_if(chain.begin(), chain.end(),
                                     [&](QWidget* field) { return before(w, field); });
        chain.insert(at, w);
    }
    add(DBGrid1);
    fields(false);
    QLayout* bar = Panel5->layout();
    for (int i = 0; bar && i < bar->count(); ++i)
        add(bar->itemAt(i)->widget());
    for (int i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);
}

void TMDIBase::showState(bill::State s) {
    m_state = s;
    const bool* on = kButtons[static_cast<int>(s)];
    QToolButton* const order[] = {BtAdd,  BtEdit,  BtSave, BtClose, BtDelete, BtPrint,
                                  BtFind, BtPrior, BtNext, BtFirst, BtLast};
    for (int i = 0; i < 11; ++i)
        order[i]->setEnabled(on[i]);
    SetEditable(s != bill::State::Browse);
    StateShown(s);
    refreshButtons();
}

void TMDIBase::refreshButtons() {
    // A bill opened for viewing is neither edited, deleted nor cancelled from here, nor is a new
    // one started over it.
    if (m_viewOnly)
        for (QToolButton* b : {BtAdd, BtEdit, BtDelete, BtClose})
            b->setEnabled(false);
    if (m_viewOnly && m_statementView)
        BtPrint->setEnabled(false);
    Panel5->setEnabled(!(m_viewOnly && m_statementView));
    switch (m_state) {
        case bill::State::Add:
            LbState->setText(QStringLiteral("    状态:增加"));
            break;
        case bill::State::Edit:
            LbState->setText(QStringLiteral("    状态:修改"));
            break;
        default:
            LbState->setText(QStringLiteral("    状态:浏览"));
    }
}

void TMDIBase::SetEditable(bool on) {
    Panel1->setEnabled(on);
    Panel4->setEnabled(on);
    DBGrid1->setReadOnly(!on);
}

void TMDIBase::DeleteLine(bool ask) {
    data::DataSet* lines = DBGrid1->dataSource();
    if (!lines || DBGrid1->readOnly() || lines->isEmpty())
        return;
    if (ask &&
        !ui::askOkCancel(QStringLiteral("提示！"), QStringLiteral("是否确定删除此记录？"), false))
        return;
    DBGrid1->hideEditor();
    if (lines->isEditing())
        lines->cancel();
    if (!lines->isEmpty())
        lines->remove();
}

void TMDIBase::FocusColumn(const QString& field) {
    if (const TKZColumn* c = DBGrid1->columnByFieldName(field))
        DBGrid1->setSelectedIndex(c->index());
    DBGrid1->setFocus();
}

int TMDIBase::NextVisibleColumn() const {
    const TKZColumn* c = DBGrid1->currentColumn();
    for (int i = c ? c->index() + 1 : 0; i < DBGrid1->columns()->count(); ++i)
        if (DBGrid1->columns()->item(i)->visible())
            return i;
    return -1;
}

void TMDIBase::ReadLayoutTables() {
    const ColumnLayouts layouts = Layouts();
    const QString master = layouts.masterTable(ModuleCode());
    const QString detail = layouts.detailTable(ModuleCode());
    if (!master.isEmpty())
        MasterTable = master;
    if (!detail.isEmpty())
        DetailTable = detail;
    const QString key = layouts.keyColumn(MasterTable);
    if (!key.isEmpty())
        KeyColumn = key;
}

bool TMDIBase::LinesEntryKey(int& key, Qt::KeyboardModifiers mods, const LineKeys& keys) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (mods & (Qt::AltModifier | Qt::ControlModifier))
                return true;
            key = 0;
            keys.enter();
            return true;
        case Qt::Key_Down: {
            data::DataSet* lines = DBGrid1->dataSource();
            DBGrid1->updateData();
            if (!lines)
                return true;
            const bool last = lines->currentRow() >= lines->recordCount() - 1;
            if (!keys.filled() ||
                (last && keys.billLength > 0 && lines->recordCount() >= keys.billLength)) {
                key = 0;
            } else if (last) {
                key = 0;
                keys.append();
            }
            return true;
        }
        case Qt::Key_F3:
            key = 0;
            DeleteLine(true);
            return true;
        default:
            return false;
    }
}

bool TMDIBase::eventFilter(QObject* o, QEvent* e) {
    if (Fields.Filter(o, e))
        return true;
    return TFrmBaseD::eventFilter(o, e);
}

bool TMDIBase::PrintBill(const QString& reportClass, const PrintQuery& master,
                         const PrintQuery& detail) {
    if (!DMSystem().CheckRight(ModuleCode(), QStringLiteral("RPrint"), true))
        return false;
    const QString no = Logic().billNo();
    if (m_state != bill::State::Browse || no.isEmpty() || no == bill::newBillText()) {
        ShowInfo(QStringLiteral("请首先选择单据!"));
        return false;
    }
    TFrmReport report(this);
    report.ReportClass = reportClass;
    report.ModuleCode = ModuleCode();
    report.MasterSql = master;
    report.DetailSql = detail;
    ui::DialogRunner::instance().exec(&report);
    return true;
}

void TMDIBase::syncFromLogic() {
    showState(Logic().state());
    ShowLogicBill();
    if (m_state != bill::State::Browse)
        if (QWidget* first = FirstHeaderField())
            first->setFocus();
}

void TMDIBase::ShowLogicBill() {
    const QString no = Logic().billNo();
    EditNo->setText(no);
    ShowHeader();
    RefreshTotals();
    MasterPrint = {};
    DetailPrint = {};
    if (m_state == bill::State::Browse && !no.isEmpty() && no != bill::newBillText())
        BuildPrintSql();
}

bool TMDIBase::dropUnsavedWork() {
    if (!hasUnsavedWork())
        return true;
    if (!ui::askYesNo(QStringLiteral("提示"), QStringLiteral("当前单据尚未存盘,是否放弃?"), false))
        return false;
    Logic().cancel();
    syncFromLogic();
    return true;
}

bool TMDIBase::ViewBill(const QString& billNo, bill::ViewMode mode) {
    if (!DMSystem().CheckRight(ModuleCode(), QStringLiteral("RBrow"), true))
        return false;
    if (!dropUnsavedWork())
        return false;
    if (!RunShow(billNo))
        return false;
    m_viewOnly = true;
    m_statementView = mode == bill::ViewMode::Statement;
    dropSavedWordOfAnother();
    syncFromLogic();
    return true;
}

bool TMDIBase::BtAddClick() {
    if (m_viewOnly)
        return false;
    const int saves = Logic().saveCount();
    if (!RunNew())
        return false;
    // A new bill that saved none on its way has nothing saved to speak of.
    if (Logic().saveCount() == saves)
        LbSaved->clear();
    syncFromLogic();
    return true;
}

void TMDIBase::BillSaved() {
    LbSaved->setText(SavedText());
}

void TMDIBase::BillReread() {
    // The bill an earlier save named was changed or deleted elsewhere since.
    LbSaved->clear();
    syncFromLogic();
}

bool TMDIBase::BtEditClick() {
    if (m_viewOnly)
        return false;
    if (!RunEdit()) {
        LbSaved->clear();
        return false;
    }
    syncFromLogic();
    return true;
}

void TMDIBase::BtSaveClick() {
    if (RunSave())
        syncFromLogic();
    else
        // What an earlier save said must not stand beside a save that did not go through.
        LbSaved->clear();
}

QString TMDIBase::SavedText() const {
    const QString note = Logic().savedNote();
    return QStringLiteral("单据 %1 已存盘").arg(Logic().savedBillNo()) +
           (note.isEmpty() ? QString() : QStringLiteral(";") + note);
}

bool TMDIBase::HasLines() const {
    const data::DataSet* lines = DBGrid1->dataSource();
    return lines && lines->recordCount() > 0;
}

void TMDIBase::BtCloseClick() {
    if (m_viewOnly)
        return;
    // The lines of a new bill are not thrown away unasked.
    if (m_state == bill::State::Add && HasLines() &&
        !ui::askYesNo(QStringLiteral("提示"), QStringLiteral("当前单据尚未存盘,是否放弃?"), false))
        return;
    Logic().cancel();
    LbSaved->clear();
    syncFromLogic();
}

bool TMDIBase::BtDeleteClick() {
    if (m_viewOnly || !RunRemove())
        return false;
    // The bill an earlier save named may be the one just deleted.
    LbSaved->clear();
    syncFromLogic();
    return true;
}

bool TMDIBase::BtPrintClick() {
    // The print queries of the bill on screen; printing refuses when none is saved.
    if (m_state == bill::State::Browse)
        BuildPrintSql();
    return PrintBill(ReportClass, MasterPrint, DetailPrint);
}

// nav empty: the finder.
bool TMDIBase::navigate(std::optional<bill::Nav> nav) {
    if (nav) {
        // 首单 and 末单 stay on while a bill is changed: a key pressed by mistake loses nothing.
        if (!dropUnsavedWork() || !RunNavigate(*nav))
            return false;
    } else {
        if (!DMSystem().CheckRight(ModuleCode(), QStringLiteral("RBrow"), true))
            return false;
        const QString number = FindBillNo();
        if (number.isEmpty())
            return true;
        if (!RunShow(number))
            return false;
    }
    m_viewOnly = false;
    dropSavedWordOfAnother();
    syncFromLogic();
    return true;
}

void TMDIBase::dropSavedWordOfAnother() {
    // The footer speaks of the bill shown only.
    if (Logic().billNo().compare(Logic().savedBillNo(), Qt::CaseInsensitive) != 0)
        LbSaved->clear();
}

bool TMDIBase::BtFindClick() {
    return navigate(std::nullopt);
}

bool TMDIBase::BtFirstClick() {
    return navigate(bill::Nav::First);
}

bool TMDIBase::BtPriorClick() {
    return navigate(bill::Nav::Prior);
}

bool TMDIBase::BtNextClick() {
    return navigate(bill::Nav::Next);
}

bool TMDIBase::BtLastClick() {
    return navigate(bill::Nav::Last);
}

bool TMDIBase::CloseWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub->close();
    return close();
}

void TMDIBase::reject() {
    // Esc closes through the closing rules, also inside an MDI sub-window.
    CloseWindow();
}

void TMDIBase::closeEvent(QCloseEvent* e) {
    if (hasUnsavedWork() && !AskExitUnsaved()) {
        e->ignore();
        return;
    }
    DBSumList1->setActive(false);
    m_log.Leave();
    e->accept();
}
