#include "money/MoneyBill.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "platform/db/Transaction.h"
#include "platform/ui/MessageService.h"
#include "stock/BillNumber.h"
#include "stock/Refusal.h"

#include <QSqlQuery>

namespace money {

QString saveFailedText() {
    return QStringLiteral("存盘失败！");
}
QString deleteFailedText() {
    return QStringLiteral("删除失败！");
}
QString askDeleteText() {
    return QStringLiteral("是否确定删除此单据？");
}
QString noBillText() {
    return QStringLiteral("单据不存在!");
}

QString nameOf(const db::Connection& conn, const QString& table, const QString& code) {
    if (code.isEmpty() || !conn.hasTable(table))
        return {};
    return conn
        .scalar(QStringLiteral("select Name from %1 where Id = ?").arg(conn.checkedTable(table)),
                {code})
        .toString();
}

MoneyBill::MoneyBill(QString moduleCode, QString masterTable)
    : m_moduleCode(std::move(moduleCode)), m_masterTable(std::move(masterTable)) {
    m_poster.setConnection(&DMData().Conn());
    m_poster.setTableName(QStringLiteral("GoodsStock"));
}

MoneyBill::~MoneyBill() = default;

const db::Connection& MoneyBill::conn() const {
    return DMData().Conn();
}

bool MoneyBill::checkRight(const QString& right) const {
    return DMSystem().CheckRight(m_moduleCode, right, true);
}

bool MoneyBill::checkBillDate(const QDate& date) {
    return CheckBillDate(date);
}

bool MoneyBill::noBillShown() const {
    if (!m_billNo.isEmpty() && m_billNo != newBillText())
        return false;
    ShowInfo(noBillText());
    return true;
}

void MoneyBill::cancel() {
    setState(BillState::Browse);
    setBillNo({});
    clearBill();
}

bool MoneyBill::enterNewBill() {
    if (!checkRight(QStringLiteral("RAdd")))
        return false;
    setState(BillState::Add);
    setBillNo(newBillText());
    clearBill();
    return true;
}

QSqlRecord MoneyBill::openMaster(const QString& closedText,
                                 const std::function<bool(const QSqlRecord&)>& hidden) const {
    const QSqlRecord m = storedMaster(billNo());
    if (m.isEmpty() || (hidden && hidden(m))) {
        ShowInfo(noBillText());
        return {};
    }
    if (m.value(QStringLiteral("Confirms")).toBool()) {
        ShowInfo(closedText);
        return {};
    }
    return m;
}

QSqlRecord MoneyBill::deletableMaster(const std::function<bool(const QSqlRecord&)>& hidden) {
    if (!checkRight(QStringLiteral("RDelete")) || noBillShown())
        return {};
    if (!ui::askOkCancel(QStringLiteral("提示！"), askDeleteText(), false))
        return {};
    return openMaster(QStringLiteral("单据已经月结,不能删除!"), hidden);
}

QSqlRecord MoneyBill::editableMaster() {
    if (!checkRight(QStringLiteral("REdit")))
        return {};
    if (billNo().isEmpty() || billNo() == newBillText()) {
        ShowInfo(QStringLiteral("请先查找单据,再修改!"));
        return {};
    }
    return openMaster(QStringLiteral("单据已经月结,不能修改!"), {});
}

QSqlRecord MoneyBill::storedMaster(const QString& number) const {
    QSqlQuery q = conn().exec(
        QStringLiteral("select * from %1 where FundBillNo = ?").arg(m_masterTable), {number});
    return q.next() ? q.record() : QSqlRecord();
}

QString MoneyBill::nextNumber() const {
    return stock::nextBillNo(conn(), m_masterTable, QStringLiteral("FundBillNo"),
                             stock::billPrefix(conn(), m_masterTable), Login().SysDate);
}

bool MoneyBill::inTransaction(const std::function<void()>& writes,
                              const QString& failureText) const {
    try {
        db::Transaction tx(conn());
        writes();
        tx.commit();
    } catch (const stock::Refusal& r) {
        ShowInfo(r.message());
        return false;
    } catch (const std::exception&) {
        ShowInfo(failureText);
        return false;
    }
    return true;
}

bool MoneyBill::checkAccount(const QString& account) const {
    if (account.isEmpty() ||
        conn().scalar(QStringLiteral("select 1 from AccountSet where Id = ?"), {account}).isValid())
        return true;
    ShowInfo(QStringLiteral("帐户 %1 不存在,请重新选择!").arg(account));
    return false;
}

}  // namespace money
