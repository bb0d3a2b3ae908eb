/*
 * Holds two families of report windows. TFrmMonthTable runs its row's closing-table query,
 * filtered by a year and a month typed in two fields that are checked on leaving them and on 查询.
 * TFrmPeriodAnalysis fixes the shape of the date-range analyses: it proposes the current month at
 * opening, then calls the subclass's Compute with true at opening and false on 查询.
 * TFrmMonGainStat1 and TFrmMonAcctStat1 compute their lines under the wait window, drop the cost
 * lines for users who may not see costs and copy the lines into the data set. Their look buttons
 * open the report behind the current line, such as TFrmMonGainDlt or the account day book.
 */
#include "reports/windows/FrmMonthReports.h"

#include "base/BillViewers.h"
#include "base/CostColumns.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZFooterGrid.h"
#include "platform/db/DbError.h"
#include "reports/PeriodAnalysis.h"
#include "reports/windows/FrmAccountReports.h"
#include "reports/windows/FrmBankDlt.h"
#include "reports/windows/FrmStockTotal.h"
#include "reports/windows/ReportRegistry.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// A year or month field; empty stands for any.
QLineEdit* monthField(const QString& name, int length, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // The callers pass 4 for the year and 2 for the month.
    e->setMaxLength(length);
    e->setFixedWidth(60);
    return e;
}

QString fieldText(QLineEdit* e) {
    // Spaces are dropped, so a field holding only spaces counts as empty, meaning any.
    return e->text().trimmed();
}

// Computes a period analysis's lines while the wait window shows; a failure says so and keeps
// the lines shown.
template <class Line, class Read>
bool readLines(TMDIBaseQuery* w, QList<Line>& lines, const Read& read) {
    // Returns what ComputeWithWaitWindow returns; the callers pass an empty list and return on
    // false before touching the data set.
    return w->ComputeWithWaitWindow([&] { lines = read(); });
}

}  // namespace

TFrmMonthTable::TFrmMonthTable(const reports::ReportRow& row, QWidget* parent)
    : TMDIBaseQuery(row.module, parent) {
    SetToolButtonVisible(BtFind, false);
    ConditionBar->addWidget(new QLabel(QStringLiteral("年份"), this));
    EditYear = monthField(QStringLiteral("EditYear"), 4, this);
    ConditionBar->addWidget(EditYear);
    ConditionBar->addWidget(new QLabel(QStringLiteral("月份"), this));
    EditMonth = monthField(QStringLiteral("EditMonth"), 2, this);
    ConditionBar->addWidget(EditMonth);
    BitBtn1 = AddBarButton(QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    ConditionBar->addStretch();
    // The filter lets eventFilter turn Enter into a move to the next field and check a field when
    // it is left.
    EditYear->installEventFilter(this);
    EditMonth->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, &TMDIBaseQuery::Find);
    resize(900, 460);
}

void TFrmMonthTable::InitReport() {
    // The fields propose the business date's year and month for the next 查询; a business date in
    // March puts 3, not 03, in the month field.
    EditYear->setText(QString::number(Login().SysDate.year()));
    EditMonth->setText(QString::number(Login().SysDate.month()));
    // At opening every closed month shows, whatever the fields hold.
    list(QString(), QString());
    EditYear->setFocus();
}

bool TFrmMonthTable::fieldValid(QLineEdit* box, bool isMonth) {
    // MonthFieldValid judges the trimmed text; on failure the message shows and the focus goes
    // back to the field so it is corrected there.
    if (reports::MonthFieldValid(fieldText(box), isMonth))
        return true;
    ShowInfo(QStringLiteral("数据不合法!"));
    box->setFocus();
    return false;
}

bool TFrmMonthTable::eventFilter(QObject* watched, QEvent* e) {
    // qobject_cast gives null for anything that is not a line edit, and other line edits are set
    // to null, so only the two fields are handled.
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box != EditYear && box != EditMonth)
        box = nullptr;
    // Returning true consumes Enter, so it moves to the next child and reaches neither the field
    // nor the window.
    if (box && e->type() == QEvent::KeyPress && IsEnterKey(e)) {
        focusNextChild();
        return true;
    }
    // Leaving the field by key or mouse checks it; a message box taking the focus does not.
    if (box && e->type() == QEvent::FocusOut) {
        // The cast holds because a FocusOut event is a QFocusEvent; reasons other than the three
        // below leave the field unchecked.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason ||
            why == Qt::MouseFocusReason)
            fieldValid(box, box == EditMonth);
    }
    // Every event, the checked FocusOut included, still goes on to the base filter.
    return TMDIBaseQuery::eventFilter(watched, e);
}

void TFrmMonthTable::FindClick() {
    // The month is checked only once the year passes, so at most one message shows.
    if (!fieldValid(EditYear, false) || !fieldValid(EditMonth, true))
        return;
    list(fieldText(EditYear), fieldText(EditMonth));
}

void TFrmMonthTable::list(const QString& year, const QString& month) {
    // MonthTableSql builds the SQL and its bound values from the row's query; an empty year or
    // month filters nothing on that part.
    const reports::MonthTableQuery q = reports::MonthTableSql(Row().query, year, month);
    RunQuery(q.sql, q.values);
    // The months shown, where the period windows show their dates.
    SetPeriodCaption(QStringLiteral("日期: ") +
                     (year.isEmpty() ? QStringLiteral("各年") : year + u'年') +
                     (month.isEmpty() ? QStringLiteral("各月") : month + u'月'));
}

// ---------------------------------------------------------------------------------------------

TFrmPeriodAnalysis::TFrmPeriodAnalysis(const QString& moduleCode, QWidget* parent)
    : TMDIBaseQuery(moduleCode, parent) {
    SetToolButtonVisible(BtFind, false);
    // Titles do not sort, so the lines keep the order the analysis computes.
    SortOnTitleClick = false;
    Data().setFields({data::Field(QStringLiteral("ItemName"))});
    DateFrom = AddDateEdit(QStringLiteral("日期从："), QStringLiteral("DateFrom"));
    DateTo = AddDateEdit(QStringLiteral("到"), QStringLiteral("DateTo"));
    BitBtn1 = AddBarButton(QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    ConditionBar->addStretch();
    connect(BitBtn1, &QPushButton::clicked, this, &TMDIBaseQuery::Find);
}

void TFrmPeriodAnalysis::InitReport() {
    const QDate today = Login().SysDate;
    DateFrom->setDate(QDate(today.year(), today.month(), 1));
    DateTo->setDate(today);
    Compute(true);
}

void TFrmPeriodAnalysis::FindClick() {
    Compute(false);
}

TFrmMonGainStat1::TFrmMonGainStat1(QWidget* parent)
    : TFrmPeriodAnalysis(QStringLiteral("FrmMonGainstat1"), parent) {
    resize(560, 640);
}

void TFrmMonGainStat1::Compute(bool) {
    // The caption shows the new period even when the reading fails and the old lines stay.
    SetPeriodCaption(PeriodText(DateFrom->date(), DateTo->date()));
    QList<reports::AnalysisLine> lines;
    if (!readLines(this, lines, [this] {
            return reports::BusinessLines(DMData().Conn(), DateFrom->date(), DateTo->date());
        }))
        return;
    if (!UserSeesCosts())
        lines = reports::BusinessLinesWithoutCost(lines);
    data::DataSet& d = Data();
    // Opening and clearing replace the previous lines; each line is appended and posted in the
    // order the analysis gave.
    d.open();
    d.clearRows();
    for (const reports::AnalysisLine& l : lines) {
        d.append();
        d.setValue(QStringLiteral("ItemName"), l.name);
        d.setValue(QStringLiteral("ItemSum"), l.sum);
        d.post();
    }
    // The first line becomes current and the footer sums are recomputed over the new lines.
    d.first();
    DBGridEh1->sumList()->recalc();
}

void TFrmMonGainStat1::BtLookClick() {
    // An empty grid passes an empty line name, and BusinessDetail decides what that gives.
    const QString line = Data().isEmpty() ? QString() : Data().text(QStringLiteral("ItemName"));
    const reports::DetailQuery q =
        reports::BusinessDetail(line, DateFrom->date(), DateTo->date(), UserSeesCosts());
    // A refusal is shown and nothing opens; an empty SQL means the line has no rows behind it.
    if (!q.refusal.isEmpty()) {
        ShowInfo(q.refusal);
        return;
    }
    if (q.sql.isEmpty())
        return;
    // The query here only decides whether to open; ShowLine builds it again from the same line and
    // period.
    reports::showReport<TFrmMonGainDlt>(Row().opensReport)
        ->ShowLine(line, DateFrom->date(), DateTo->date());
}

TFrmMonGainDlt::TFrmMonGainDlt(QWidget* parent)
    : TMDIBaseQuery(QStringLiteral("FrmMonGainDlt"), parent) {
    SetToolButtonVisible(BtFind, false);
    // Only AddSum and DecSum are numeric; the other three are kept as text fields.
    Data().setFields({data::Field(QStringLiteral("Dates")), data::Field(QStringLiteral("BillNo")),
                      data::Field(QStringLiteral("OpType")),
                      data::Field(QStringLiteral("AddSum"), {}, QMetaType::Double),
                      data::Field(QStringLiteral("DecSum"), {}, QMetaType::Double)});
    resize(760, 440);
}

void TFrmMonGainDlt::ShowLine(const QString& lineName, const QDate& from, const QDate& to) {
    SetPeriodCaption(PeriodText(from, to));
    // A refusal leaves the rows already shown as they are, and an empty SQL runs nothing.
    const reports::DetailQuery q = reports::BusinessDetail(lineName, from, to, UserSeesCosts());
    if (!q.refusal.isEmpty()) {
        ShowInfo(q.refusal);
        return;
    }
    if (!q.sql.isEmpty())
        RunQuery(q.sql, q.values);
}

void TFrmMonGainDlt::BtLookClick() {
    if (Data().isEmpty())
        return;
    const QString number = Data().text(Row().numberField);
    // Only the first two characters are compared, case-insensitively, with the row's prefixes, so
    // a number beginning "ab" matches a prefix "AB"; other rows open nothing.
    if (Row().billPrefixes.contains(number.left(2), Qt::CaseInsensitive))
        bill::viewBill(number);
}

// ---------------------------------------------------------------------------------------------

TFrmMonAcctStat1::TFrmMonAcctStat1(QWidget* parent)
    : TFrmPeriodAnalysis(QStringLiteral("FrmMonAcctStat1"), parent) {
    resize(600, 420);
}

void TFrmMonAcctStat1::Compute(bool atOpening) {
    SetPeriodCaption(PeriodText(DateFrom->date(), DateTo->date()));
    QList<reports::PositionLine> lines;
    if (!readLines(this, lines, [&] {
            // The fourth argument is false at opening and true on 查询.
            return reports::PositionLines(DMData().Conn(), DateFrom->date(), DateTo->date(),
                                          !atOpening);
        }))
        return;
    if (!UserSeesCosts())
        lines = reports::PositionLinesWithoutCost(lines);
    data::DataSet& d = Data();
    d.open();
    d.clearRows();
    for (const reports::PositionLine& l : lines) {
        d.append();
        d.setValue(QStringLiteral("ItemName"), l.name);
        d.setValue(QStringLiteral("ItemSum"), l.start);
        d.setValue(QStringLiteral("TotalSum"), l.end);
        d.post();
    }
    // Unlike the business analysis, no footer recalculation follows.
    d.first();
}

void TFrmMonAcctStat1::BtLookClick() {
    const QString line = Data().isEmpty() ? QString() : Data().text(QStringLiteral("ItemName"));
    if (line.isEmpty())
        return;
    // This total line is not one account, so it cannot open a day book.
    if (line == u"【现金银行余额】") {
        ShowInfo(QStringLiteral("请选择明细帐户"));
        return;
    }
    // Each of these named total lines opens its report for the same period; receivables and
    // payables share the debt summary window under different module codes.
    if (line == u"【库存商品总值】") {
        reports::showReport<TFrmStockTotal>(QStringLiteral("FrmStockTotal"))
            ->ShowPeriod(DateFrom->date(), DateTo->date());
        return;
    }
    if (line == u"【期末欠收款】") {
        reports::showReport<TFrmDebtSummary>(QStringLiteral("FrmGet"))
            ->OpenPeriod(DateFrom->date(), DateTo->date());
        return;
    }
    if (line == u"【期末欠付款】") {
        reports::showReport<TFrmDebtSummary>(QStringLiteral("FrmPay"))
            ->OpenPeriod(DateFrom->date(), DateTo->date());
        return;
    }
    // Any other line is taken as an account: its name becomes the day book's account text and the
    // day book fills for the same period without the empty-account check.
    reports::showReport<TFrmBankDlt>(QStringLiteral("frmBankDlt"))
        ->ShowAccount(line, DateFrom->date(), DateTo->date());
}
