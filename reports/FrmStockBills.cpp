/*
 * TFrmStockBillList lists the lines of one kind of stock bill from a database view. Four
 * subclasses fix its module code, view name and transfer flag. A query is "select * from <view>
 * where " plus a condition plus " order by Dates", and it goes through QueryWithCondition with the
 * dialog's period. The transfer flag chooses the condition dialog. The menu openers build the same
 * SQL from the static View() and Suffix(), because no window exists before the dialog is accepted.
 */
#include "reports/FrmStockBills.h"

#include "base/BillViewers.h"
#include "base/LoginContext.h"
#include "components/data/KZFooterGrid.h"
#include "platform/ui/DialogRunner.h"
#include "reports/FrmStockCond.h"
#include "reports/ReportOpeners.h"
#include "reports/ReportWindows.h"

#include <QToolButton>

TFrmStockBillList::TFrmStockBillList(const QString& moduleCode, const QString& view, bool transfer,
                                     QWidget* parent)
    : TMDIBaseQuery(moduleCode, parent), m_view(view), m_transfer(transfer) {
    BtLook = AddLookButton(QStringLiteral("查看单据(&L)"), [this] { BtLookClick(); });
    DBGridEh1->setToolTip(QStringLiteral("双击查看单据"));
    resize(960, 480);
}

// For TFrmMoveGoods this gives "select * from QueryMove where ", and the condition follows
// directly after it.
QString TFrmStockBillList::Prefix() const {
    return QStringLiteral("select * from ") + m_view + QStringLiteral(" where ");
}

// Suffix is static so that openList can reach it without a window.
QString TFrmStockBillList::Suffix() {
    return QStringLiteral(" order by Dates");
}

void TFrmStockBillList::formats() {
    SetFieldFormat(QStringLiteral("Quantity"), Login().QuantDeci);
    SetFieldFormat(QStringLiteral("Price"), Login().PriceDeci);
    SetFieldFormat(QStringLiteral("Sums"), Login().SumDeci);
    SetFieldFormat(QStringLiteral("Quantity1"), Login().QuantDeci);
    SetFieldFormat(QStringLiteral("Quantity2"), Login().QuantDeci);
}

void TFrmStockBillList::InitReport() {
    formats();
}

// The case-insensitive match on "FrmcheckGoods" holds only for TFrmCheckGoods, so only the
// stock-take list totals Quantity1 and Quantity2 in the footer.
void TFrmStockBillList::AddFooters() {
    if (ModuleCode().compare(QStringLiteral("FrmcheckGoods"), Qt::CaseInsensitive) == 0) {
        DBGridEh1->setFooterSum(QStringLiteral("Quantity1"));
        DBGridEh1->setFooterSum(QStringLiteral("Quantity2"));
    }
}

// Both dialogs derive from TFrmStockBillCond and supply WhereClause, DateFrom and DateTo.
// unique_ptr frees whichever one was made when the method returns.
void TFrmStockBillList::FindClick() {
    std::unique_ptr<TFrmStockBillCond> dialog;
    if (m_transfer)
        dialog = std::make_unique<TFrmMoveCondDlt>(this);
    else
        dialog = std::make_unique<TFrmStockCondDlt>(this);
    if (ui::DialogRunner::instance().exec(dialog.get()) != QDialog::Accepted)
        return;
    QueryWithCondition(dialog->WhereClause, dialog->DateFrom->date(), dialog->DateTo->date(),
                       Prefix(), Suffix());
}

// A row with an empty BillNo opens nothing.
void TFrmStockBillList::BtLookClick() {
    if (Data().isEmpty())
        return;
    const QString billNo = Data().text(QStringLiteral("BillNo"));
    if (!billNo.isEmpty())
        bill::viewBill(billNo);
}

// This is the only list with the transfer flag set, so its 查询 uses the move condition dialog.
TFrmMoveGoods::TFrmMoveGoods(QWidget* parent)
    : TFrmStockBillList(QStringLiteral("FrmMoveGoods"), TFrmMoveGoods::View(), true, parent) {}

TFrmOtherOutGoods::TFrmOtherOutGoods(QWidget* parent)
    : TFrmStockBillList(QStringLiteral("FrmOtherOutGoods"), TFrmOtherOutGoods::View(), false,
                        parent) {}

TFrmOtherInGoods::TFrmOtherInGoods(QWidget* parent)
    : TFrmStockBillList(QStringLiteral("FrmOtherInGoods"), TFrmOtherInGoods::View(), false,
                        parent) {}

TFrmCheckGoods::TFrmCheckGoods(QWidget* parent)
    : TFrmStockBillList(QStringLiteral("FrmcheckGoods"), TFrmCheckGoods::View(), false, parent) {
    // The stock-take list drops the double-click hint that the base constructor set.
    DBGridEh1->setToolTip({});
}

namespace reports {

namespace {
template <class Dialog, class Report>
bool openList(QWidget* owner) {
    // The prefix is rebuilt from Report::View() the same way Prefix() builds it. The factory
    // lambda shows the report window only after the dialog is accepted.
    return OpenConditionReport<Dialog, Report>(
        owner, [] { return ShowReport<Report>(); },
        QStringLiteral("select * from ") + Report::View() + QStringLiteral(" where "),
        TFrmStockBillList::Suffix());
}
}  // namespace

// The transfer opener pairs with TFrmMoveCondDlt, and the other three use TFrmStockCondDlt,
// matching each window's own FindClick.
bool OpenMoveGoods(QWidget* owner) {
    return openList<TFrmMoveCondDlt, TFrmMoveGoods>(owner);
}

bool OpenOtherOutGoods(QWidget* owner) {
    return openList<TFrmStockCondDlt, TFrmOtherOutGoods>(owner);
}

bool OpenOtherInGoods(QWidget* owner) {
    return openList<TFrmStockCondDlt, TFrmOtherInGoods>(owner);
}

bool OpenCheckGoods(QWidget* owner) {
    return openList<TFrmStockCondDlt, TFrmCheckGoods>(owner);
}

}  // namespace reports
