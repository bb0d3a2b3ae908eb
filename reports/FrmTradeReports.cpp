/*
 * This file holds the trade reports and how the menu opens them. showChild returns a report window
 * through an installable hook, or else raises or creates one. TFrmTradeReport runs its SqlAround
 * prefix plus a condition plus a suffix, keeps the last condition that succeeded in m_shown, and
 * lets summary rows open a lines window narrowed by one key. The gross-profit windows compute
 * GainRate per row after each query. The rankings read totals first and build their statement from
 * them. TradeReportActions maps menu item names to closures that ask for a condition and then open
 * the matching window.
 */
#include "reports/FrmTradeReports.h"

#include "base/BillViewers.h"
#include "base/ColumnLayout.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZFooterGrid.h"
#include "masterdata/FrmFindPartner.h"
#include "platform/db/DbError.h"
#include "platform/ui/DialogRunner.h"
#include "reports/FrmQryBill.h"
#include "reports/FrmTradeCond.h"
#include "reports/ReportOpeners.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace reports {

namespace {
ChildShower& shower() {
    // A function-local static holds the installed hook. It is empty until setChildShower is
    // called.
    static ChildShower s;
    return s;
}
}  // namespace

void setChildShower(ChildShower s) {
    shower() = std::move(s);
}

QWidget* showChild(const QMetaObject& cls, const std::function<QWidget*()>& make) {
    // The hook is tried first. If it is unset or returns null, an existing visible top-level
    // window of exactly this class is raised; the match compares meta-objects, so subclasses do
    // not count. Only when neither gives a window is a new one made, set to delete on close, and
    // shown.
    if (shower())
        if (QWidget* w = shower()(cls, make))
            return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->metaObject() == &cls && w->isVisible()) {
            w->raise();
            return w;
        }
    QWidget* w = make();
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

}  // namespace reports

// ---- the family ----

TFrmTradeReport::TFrmTradeReport(const QString& moduleCode, Side side,
                                 const reports::SqlAround& sql, QWidget* parent)
    : TMDIBaseQuery(moduleCode, parent), m_side(side), m_sql(sql) {
    resize(900, 480);
}

void TFrmTradeReport::InitReport() {
    SetFieldFormat(QStringLiteral("Quantity"), Login().QuantDeci);
    SetFieldFormat(QStringLiteral("TaxSums"), Login().SumDeci);
    DBGridEh1->setFocus();
}

// ConditionText and the caption are set even when the query fails. m_shown changes only on
// success, and AfterQuery runs only then.
bool TFrmTradeReport::Open(const db::Condition& condition, const QString& periodCaption) {
    ConditionText = condition;
    SetPeriodCaption(periodCaption);
    if (!RunQuery(m_sql.prefix + condition.sql() + m_sql.suffix, condition.values()))
        return false;
    m_shown = condition;
    AfterQuery();
    return true;
}

// Sales reports ask through TFrmOutCondDlt and purchase reports through TFrmInCondDlt. The output
// arguments are written only on accept.
bool TFrmTradeReport::AskCondition(db::Condition& condition, QDate& from, QDate& to) {
    std::unique_ptr<TFrmTradeCond> dialog;
    if (m_side == Sales)
        dialog = std::make_unique<TFrmOutCondDlt>(this);
    else
        dialog = std::make_unique<TFrmInCondDlt>(this);
    if (ui::DialogRunner::instance().exec(dialog.get()) != QDialog::Accepted)
        return false;
    condition = dialog->WhereClause;
    from = dialog->DateFrom->date();
    to = dialog->DateTo->date();
    return true;
}

void TFrmTradeReport::FindClick() {
    db::Condition condition;
    QDate from, to;
    if (AskCondition(condition, from, to))
        Open(condition, PeriodText(from, to));
}

// The base report has no drill-down. Subclasses supply one.
void TFrmTradeReport::BtLookClick() {}

// The current row's value of key narrows m_shown. For example, key GoodsId on a row with a given
// GoodsId adds that equality. The lines window gets this window's period caption.
void TFrmTradeReport::OpenLines(TFrmTradeReport* lines, const QString& key) {
    if (Data().isEmpty() || !lines)
        return;
    // The rows shown, not a condition a cancelled 查询 emptied.
    lines->Open(reports::NarrowedCondition(m_shown, key, Data().text(key)), PeriodCaption);
}

TFrmTradeDetail::TFrmTradeDetail(const QString& moduleCode, Side side, const QString& view,
                                 QWidget* parent)
    : TFrmTradeReport(moduleCode, side, reports::TradeDetailSql(view), parent), m_view(view) {
    // Only these two module codes get the Alt+L accelerator on the look button.
    const bool alt = moduleCode == u"FrmInSupplierDlt" || moduleCode == u"FrmInBack";
    BtLook = AddLookButton(alt ? QStringLiteral("查看单据(&L)") : QStringLiteral("查看单据"),
                           [this] { BtLookClick(); });
    DBGridEh1->setToolTip(QStringLiteral("双击查看单据"));
}

void TFrmTradeDetail::InitReport() {
    TFrmTradeReport::InitReport();
    SetFieldFormat(QStringLiteral("Price"), Login().PriceDeci);
    SetFieldFormat(QStringLiteral("Sums"), Login().SumDeci);
    // The return columns are formatted only when the detail SQL prefix contains "Dlt ".
    if (Sql().prefix.contains(QStringLiteral("Dlt "))) {
        SetFieldFormat(QStringLiteral("BackQty"), Login().QuantDeci);
        SetFieldFormat(QStringLiteral("BackSum"), Login().SumDeci);
    }
    // A year of lines is large: only the columns of the layout are read, with the bill number
    // the drill-down opens.
    if (TableCode().isEmpty())
        return;
    try {
        QStringList columns;
        const auto add = [&](const QString& name) {
            const QString c = DMData().Conn().column(m_view, name);
            if (!c.isEmpty() && !columns.contains(c, Qt::CaseInsensitive))
                columns << c;
        };
        // BillNo is added first so drill-down keeps working. Layout codes are resolved to the
        // view's real columns, and empty or case-insensitive duplicate results are skipped.
        add(QStringLiteral("BillNo"));
        const QList<LayoutColumn> layout = Layouts().allColumns(TableCode());
        for (const LayoutColumn& c : layout)
            add(c.code);
        // The SQL is narrowed only if the layout added a column beyond BillNo. For example,
        // BillNo, GoodsId and Quantity give 3 columns and narrowed SQL, while BillNo alone gives 1
        // and leaves every column.
        if (columns.size() > 1)
            SetSql(reports::TradeDetailSql(m_view, columns));
    } catch (const db::DbError&) {
        // Every column, as without a layout.
    }
}

void TFrmTradeDetail::BtLookClick() {
    if (Data().isEmpty())
        return;
    bill::viewBill(Data().text(QStringLiteral("BillNo")));
}

// Base classes are built before members, so TradeSummarySql reads key before m_key moves it.
TFrmTradeSummary::TFrmTradeSummary(const QString& moduleCode, Side side, const QString& view,
                                   QString key, const QString& name, QWidget* parent)
    : TFrmTradeReport(moduleCode, side, reports::TradeSummarySql(view, key, name), parent),
      m_key(std::move(key)) {
    BtLook = AddLookButton(QStringLiteral("查看明细"), [this] { BtLookClick(); });
    DBGridEh1->setToolTip(QStringLiteral("双击查看明细"));
}

void TFrmTradeSummary::InitReport() {
    TFrmTradeReport::InitReport();
    // The summary's total column is named in lower case, "sums".
    SetFieldFormat(QStringLiteral("sums"), Login().SumDeci);
    SetFieldFormat(QStringLiteral("BackQty"), Login().QuantDeci);
    SetFieldFormat(QStringLiteral("BackSum"), Login().SumDeci);
}

void TFrmTradeSummary::BtLookClick() {
    if (!Data().isEmpty())
        OpenLines(LinesWindow(), m_key);
}

TFrmINGoods::TFrmINGoods(QWidget* parent)
    : TFrmTradeSummary(QStringLiteral("FrmInGoods"), Purchase, QStringLiteral("QueryInDlt"),
                       QStringLiteral("GoodsId"), QStringLiteral("GoodsName"), parent) {
    // After 打印报表 the rows are in goods-code order again.
    for (QAction* a : PopupMenu2->actions())
        if (a->text() == u"打印报表")
            connect(a, &QAction::triggered, this,
                    [this] { Data().sort(QStringLiteral("GoodsId")); });
}

// ---- gross profit ----

TFrmOutGainDlt::TFrmOutGainDlt(const QString& moduleCode, const reports::SqlAround& sql,
                               QWidget* parent)
    : TFrmTradeReport(moduleCode, Sales, sql, parent) {}

void TFrmOutGainDlt::InitReport() {
    TFrmTradeReport::InitReport();
    for (const char* f : {"Sums", "CostSum", "GainSum", "BackSum"})
        SetFieldFormat(QString::fromLatin1(f), Login().SumDeci);
    SetFieldFormat(QStringLiteral("BackQty"), Login().QuantDeci);
    // GainRate always shows 2 decimals, whatever the login settings are.
    SetFieldFormat(QStringLiteral("GainRate"), 2);
}

// A footer sum is added only for the columns this grid actually has.
void TFrmOutGainDlt::AddFooters() {
    for (const char* f : {"GainSum", "CostSum"})
        if (DBGridEh1->columnByFieldName(QString::fromLatin1(f)))
            DBGridEh1->setFooterSum(QString::fromLatin1(f));
}

// Controls are disabled while each row's GainRate is set from GainSum and CostSum and posted.
// Afterwards the row that was current is restored; at is -1 when there was none.
void TFrmOutGainDlt::AfterQuery() {
    data::DataSet& rows = Data();
    const int at = rows.currentRow();
    rows.disableControls();
    for (int r = 0; r < rows.recordCount(); ++r) {
        rows.moveTo(r);
        rows.setValue(QStringLiteral("GainRate"),
                      reports::GainRate(rows.number(QStringLiteral("GainSum")),
                                        rows.number(QStringLiteral("CostSum"))));
        rows.post();
    }
    if (at >= 0)
        rows.moveTo(at);
    rows.enableControls();
}

TFrmOutGainTotals::TFrmOutGainTotals(const QString& moduleCode, const reports::SqlAround& sql,
                                     QString key, QWidget* parent)
    : TFrmOutGainDlt(moduleCode, sql, parent), m_key(std::move(key)) {
    BtLook = AddLookButton(QStringLiteral("查看明细"), [this] { BtLookClick(); });
    DBGridEh1->setToolTip(QStringLiteral("双击查看明细"));
}

void TFrmOutGainTotals::BtLookClick() {
    // The lines open in a TFrmOutGainDlt window, which showChild may reuse, narrowed by m_key.
    if (!Data().isEmpty())
        OpenLines(reports::showChild<TFrmOutGainDlt>(), m_key);
}

// Client gain asks for a period, a client and a bill number instead of the general sales
// condition.
bool TFrmOutClientGain::AskCondition(db::Condition& condition, QDate& from, QDate& to) {
    TFrmOutBillCondDlt dialog(this);
    if (ui::DialogRunner::instance().exec(&dialog) != QDialog::Accepted)
        return false;
    condition = dialog.WhereClause;
    from = dialog.DateFrom->date();
    to = dialog.DateTo->date();
    return true;
}

TFrmOutBillCondDlt::TFrmOutBillCondDlt(QWidget* parent) : TFrmBaseCond(parent) {
    setObjectName(QStringLiteral("FrmOutBillCondDlt"));
    BtConfirm->setText(QStringLiteral("确定(&C)"));
    BtCancel->setText(QStringLiteral("取消(&E)"));
    // The default accept is cut off so that BtConfirmClick builds WhereClause before it accepts.
    disconnect(BtConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtConfirm, &QPushButton::clicked, this, &TFrmOutBillCondDlt::BtConfirmClick);
    auto* grid = new QGridLayout(Panel1);
    AddPeriodRow(grid, &DateFrom, &DateTo);
    EditClient = AddConditionEdit(grid, QStringLiteral("客  户："), QStringLiteral("EditClient"),
                                  &SpeedButton1, 1);
    EditBillNo = AddConditionEdit(grid, QStringLiteral("单  号："), QStringLiteral("EditBillNo"));
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrmOutBillCondDlt::SpeedButton1Click);
    resize(380, 200);
}

// The dialog opens on the current month up to the system date.
void TFrmOutBillCondDlt::InitForm() {
    TFrmBaseCond::InitForm();
    const QDate today = Login().SysDate;
    DateFrom->setDate(QDate(today.year(), today.month(), 1));
    DateTo->setDate(today);
}

void TFrmOutBillCondDlt::SpeedButton1Click() {
    TFrmFindClient picker(this);
    ui::DialogRunner::instance().exec(&picker);
    if (!picker.SelectedId.isEmpty()) {
        EditClient->setText(picker.SelectedName);
        EditClient->setToolTip(picker.SelectedId);
    }
    EditClient->setFocus();
}

void TFrmOutBillCondDlt::BtConfirmClick() {
    // An empty client name or bill number is passed as it is, and ClientBillCondition decides what
    // it contributes.
    WhereClause = reports::ClientBillCondition(DateFrom->date(), DateTo->date(),
                                               {EditClient->text(), EditClient->toolTip()},
                                               EditBillNo->text());
    accept();
}

// ---- rankings ----

TFrmSalesRanking::TFrmSalesRanking(const QString& moduleCode, reports::RankingKind kind,
                                   QWidget* parent)
    : TMDIBaseQuery(moduleCode, parent), m_kind(kind) {
    resize(820, 480);
}

// Only the condition and caption are stored here. Compute runs later from InitReport or FindClick.
void TFrmSalesRanking::SetCondition(const db::Condition& condition, const QDate& from,
                                    const QDate& to) {
    ConditionText = condition;
    SetPeriodCaption(PeriodText(from, to));
}

void TFrmSalesRanking::InitReport() {
    // Missing Double fields are added with their decimal formats, so the columns exist before any
    // query.
    for (const auto& [field, decimals] :
         {std::pair{"Quantity", Login().QuantDeci}, std::pair{"Sums", Login().SumDeci},
          std::pair{"GainSum", Login().SumDeci}, std::pair{"SumRate", 2}, std::pair{"GainRate", 2}})
        if (!Data().findField(QString::fromLatin1(field)))
            Data().addField(data::Field(QString::fromLatin1(field), {}, QMetaType::Double,
                                        DecimalDisplayFormat(decimals)));
    // Compute runs here only when SetCondition has already supplied a condition.
    if (!ConditionText.isEmpty())
        Compute();
}

void TFrmSalesRanking::AddFooters() {
    for (const char* f : {"GainSum", "CostSum"})
        if (DBGridEh1->columnByFieldName(QString::fromLatin1(f)))
            DBGridEh1->setFooterSum(QString::fromLatin1(f));
}

// The totals are read first. On a database error the message is shown and the rows stay as they
// were.
void TFrmSalesRanking::Compute() {
    reports::RankingTotals totals;
    try {
        totals = reports::RankingTotalsOf(DMData().Conn(), ConditionText);
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
        return;
    }
    if (totals.sums == 0) {
        // Nothing sold: no rows, not the previous ones.
        BtClearClick();
        LbCaption->setText(PeriodCaption);
        return;
    }
    // The ranking statement is built from the kind, the condition and the totals just read.
    const db::Condition statement = reports::RankingStatement(m_kind, ConditionText, totals);
    RunQuery(statement.sql(), statement.values());
}

void TFrmSalesRanking::FindClick() {
    TFrmOutCondDlt dialog(this);
    if (ui::DialogRunner::instance().exec(&dialog) != QDialog::Accepted)
        return;
    SetCondition(dialog.WhereClause, dialog.DateFrom->date(), dialog.DateTo->date());
    Compute();
}

// ---- the menu ----

namespace reports {

namespace {

template <class Dialog, class Report>
std::function<void()> mdiReport(QWidget* owner) {
    // Each call asks for the condition, and then the window comes through showChild.
    return [owner] { OpenDialogReport<Dialog, Report>(owner, [] { return showChild<Report>(); }); };
}

template <class T>
std::function<void()> modal(QWidget* owner) {
    // The window lives on the lambda's stack for the length of the modal exec.
    return [owner] {
        T window(owner);
        ui::DialogRunner::instance().exec(&window);
    };
}

template <class Report>
std::function<void()> ranking(QWidget* owner) {
    // The report is built only after the dialog is accepted, and its condition is set before exec.
    return [owner] {
        TFrmOutCondDlt dialog(owner);
        if (ui::DialogRunner::instance().exec(&dialog) != QDialog::Accepted)
            return;
        Report report(owner);
        report.SetCondition(dialog.WhereClause, dialog.DateFrom->date(), dialog.DateTo->date());
        ui::DialogRunner::instance().exec(&report);
    };
}

}  // namespace

// The given shower is installed as a side effect and replaces any earlier one. Keys are menu item
// names, and nothing opens until a closure is called.
QHash<QString, std::function<void()>> TradeReportActions(QWidget* owner, ChildShower show) {
    setChildShower(std::move(show));
    using Out = TFrmOutCondDlt;
    using In = TFrmInCondDlt;
    return {
        {QStringLiteral("N48"), modal<TFrmQryBill>(owner)},
        {QStringLiteral("N49"), modal<TFrmQryFundBill>(owner)},
        {QStringLiteral("NOutGoodsList"), ranking<TFrmOutGoodsList>(owner)},
        {QStringLiteral("NOutClientList"), ranking<TFrmOutClientList>(owner)},
        {QStringLiteral("NOutOperationerList"), ranking<TFrmOutOperationerList>(owner)},
        {QStringLiteral("NQryOutClientDlt"), mdiReport<Out, TFrmOutClientDlt>(owner)},
        {QStringLiteral("NQryOutClient"), mdiReport<Out, TFrmOutClient>(owner)},
        {QStringLiteral("NQryOutGoodsDlt"), mdiReport<Out, TFrmOutGoodsDlt>(owner)},
        {QStringLiteral("NQryOutGoods"), mdiReport<Out, TFrmOutGoods>(owner)},
        {QStringLiteral("N45"), mdiReport<Out, TFrmOutGainDlt>(owner)},
        {QStringLiteral("NQryOutGain"), mdiReport<Out, TFrmOutGain>(owner)},
        {QStringLiteral("NOutClientGain"), mdiReport<Out, TFrmOutClientGain>(owner)},
        {QStringLiteral("NQryOutBack"), mdiReport<Out, TFrmOutBack>(owner)},
        {QStringLiteral("NQryInSupplierDlt"), mdiReport<In, TFrmINSupplierDlt>(owner)},
        {QStringLiteral("NQryInSupplier"), mdiReport<In, TFrmINSupplier>(owner)},
        {QStringLiteral("NQryInGoodsDlt"), mdiReport<In, TFrmINGoodsDlt>(owner)},
        {QStringLiteral("NQryInGoods"), mdiReport<In, TFrmINGoods>(owner)},
        {QStringLiteral("NQryInOperationerDlt"), mdiReport<In, TFrmINOperationerDlt>(owner)},
        {QStringLiteral("NQryInOperationer"), mdiReport<In, TFrmINOperationer>(owner)},
        {QStringLiteral("NQryInBack"), mdiReport<In, TFrmINBack>(owner)},
    };
}

}  // namespace reports
