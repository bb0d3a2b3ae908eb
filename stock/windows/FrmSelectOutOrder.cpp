/*
 * Lets the user pick one of a client's sales orders that still has lines to deliver, filtered by a
 * range of order dates. The constructor lays out the date range with 查询, a read-only row-select
 * grid bound to Orders, and 确定/取消. InitForm sets the range from the first of the current month to
 * today and runs Find, which reloads Orders from GoodsOutOrder joined to DetailOutOrder. OkClick
 * stores the current row's BillNo in OrderNo and accepts. Choose runs the dialog modally and
 * returns that number, or empty on cancel.
 */
#include "stock/windows/FrmSelectOutOrder.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGrid.h"
#include "masterdata/windows/FrmShowStock.h"
#include "platform/db/Condition.h"
#include "platform/text/DateText.h"
#include "platform/windows/DialogRunner.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmSelectOutOrder::TFrmSelectOutOrder(QString client, QWidget* parent)
    : TFrmBaseD(parent), m_client(std::move(client)) {
    setObjectName(QStringLiteral("FrmSelectOutOrder"));
    setWindowTitle(QStringLiteral("选择销售订单"));
    resize(480, 360);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Date1 = MakeDateEdit(QStringLiteral("Date1"), this);
    Date2 = MakeDateEdit(QStringLiteral("Date2"), this);
    // Both dates are filtered so that eventFilter can turn Enter into a move to the next field.
    for (QDateEdit* d : {Date1, Date2})
        d->installEventFilter(this);
    bt_find = MakeButton(QStringLiteral("bt_find"), QStringLiteral("查询"), this);
    top->addWidget(new QLabel(QStringLiteral("开始日期："), this));
    top->addWidget(Date1);
    top->addWidget(new QLabel(QStringLiteral("终止日期："), this));
    top->addWidget(Date2);
    top->addWidget(bt_find);
    layout->addLayout(top);
    DBGrid1 = new TKZDBGrid(this);
    CloseOnEscape(DBGrid1, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    // The grid only selects whole rows and cannot be edited, so the user can only pick from it.
    DBGrid1->setOptions((DBGrid1->options() | dgRowSelect) & ~TKZDBGridOptions(dgEditing));
    // The fields are declared before open so that an empty set still has its columns. Sums is
    // typed Double so SetDecimalFields can format it with the login's SumDeci.
    Orders.setFields({{QStringLiteral("BillNo"), QStringLiteral("单号")},
                      {QStringLiteral("Dates"), QStringLiteral("订货日期")},
                      {QStringLiteral("Sums"), QStringLiteral("总金额"), QMetaType::Double},
                      {QStringLiteral("GiveDate"), QStringLiteral("交货日期")}});
    SetDecimalFields(Orders, {QStringLiteral("Sums")}, Login().SumDeci);
    Orders.open();
    DBGrid1->setDataSource(&Orders);
    SetGridColumns(DBGrid1, {{u"BillNo", u"单号", 110},
                             {u"Dates", u"订货日期", 90},
                             {u"Sums", u"总金额", 100},
                             {u"GiveDate", u"交货日期", 90}});
    layout->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    bt_ok = MakeButton(QStringLiteral("bt_ok"), QStringLiteral("确定"), this);
    bt_cancel = MakeButton(QStringLiteral("bt_cancel"), QStringLiteral("取消"), this);
    buttons->addStretch();
    buttons->addWidget(bt_ok);
    buttons->addWidget(bt_cancel);
    layout->addLayout(buttons);
    connect(bt_find, &QPushButton::clicked, this, &TFrmSelectOutOrder::Find);
    connect(bt_ok, &QPushButton::clicked, this, &TFrmSelectOutOrder::OkClick);
    connect(bt_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click works the same as 确定.
    connect(DBGrid1, &TKZDBGrid::dblClick, this, &TFrmSelectOutOrder::OkClick);
    // The filter on the grid lets Enter choose the current row.
    DBGrid1->installEventFilter(this);
}

void TFrmSelectOutOrder::InitForm() {
    TFrmBaseD::InitForm();
    SetBackground(this, colors::cream());
    // The login's system date is used when it is valid; the machine clock is used otherwise. With
    // a system date in mid-month, Date1 becomes the first of that month and Date2 becomes that
    // day.
    const QDate today = Login().SysDate.isValid() ? Login().SysDate : QDate::currentDate();
    Date1->setDate(QDate(today.year(), today.month(), 1));
    Date2->setDate(today);
    Find();
}

void TFrmSelectOutOrder::Find() {
    // The join and the quantity test keep only orders with at least one line where Quantity
    // differs from BeQuantity. Both date bounds are inclusive and are passed as text made by
    // dateText.
    db::Condition where(QStringLiteral("A.BillNo = B.BillNo and A.Dates >= ? and A.Dates <= ? "
                                       "and B.Quantity <> B.BeQuantity"),
                        {text::dateText(Date1->date()), text::dateText(Date2->date())});
    // An empty client lists the orders of every client; otherwise A.Client is narrowed by
    // Condition::contains with it.
    if (!m_client.isEmpty())
        where.andWith(db::Condition::contains(QStringLiteral("A.Client"), m_client));
    try {
        // The where clause is applied before the grouping, so Sums adds up only the lines that
        // pass the quantity test. An order with lines of 100 and 50, where only the 50 line is
        // undelivered, shows 50.
        Orders.load(DMData().Conn(),
                    QStringLiteral("select A.BillNo, A.Dates, sum(B.Sums) as Sums, A.GiveDate "
                                   "from GoodsOutOrder A, DetailOutOrder B") +
                        where.whereClause() +
                        QStringLiteral(" group by A.BillNo, A.Dates, A.GiveDate order by A.BillNo"),
                    where.values());
        // Moving to the first row gives OkClick a current row to read.
        Orders.first();
    } catch (const db::DbError& e) {
        // On a database error the message is shown and the rows are emptied, so a following
        // OkClick yields an empty OrderNo.
        ShowInfo(e.message());
        Orders.clearRows();
    }
}

void TFrmSelectOutOrder::OkClick() {
    // An empty list still accepts the dialog, with an empty OrderNo; Choose then returns the same
    // empty string as a cancel.
    OrderNo = Orders.isEmpty() ? QString() : Orders.text(QStringLiteral("BillNo"));
    accept();
}

QString TFrmSelectOutOrder::Choose(const QString& client, QWidget* parent) {
    TFrmSelectOutOrder dlg(client, parent);
    // Any result other than Accepted returns an empty string.
    if (ui::DialogRunner::instance().exec(&dlg) != QDialog::Accepted)
        return {};
    return dlg.OrderNo;
}

bool TFrmSelectOutOrder::eventFilter(QObject* o, QEvent* e) {
    // Other keys, and Enter on other widgets, go on to the base filter.
    if (IsEnterKey(e)) {
        if (o == DBGrid1) {
            OkClick();
            return true;
        }
        if (o == Date1 || o == Date2) {
            focusNextChild();
            return true;
        }
    }
    return TFrmBaseD::eventFilter(o, e);
}
