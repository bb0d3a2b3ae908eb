#pragma once

#include "stock/QMExportStock.h"
#include "stock/StockBill.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <functional>

namespace db {
class Connection;
}

namespace money {

using stock::BillState;

// What every money bill's logic shares: the state, the number on screen, the right and date
// checks, the poster, and the transaction that turns a failure into a message and no change.
class MoneyBill {
public:
    MoneyBill(QString moduleCode, QString masterTable);
    virtual ~MoneyBill();
    MoneyBill(const MoneyBill&) = delete;
    MoneyBill& operator=(const MoneyBill&) = delete;

    static QString newBillText() { return QStringLiteral("新单"); }

    BillState state() const { return m_state; }
    // "新单" while a new bill is entered, the saved number while one is shown, else empty.
    const QString& billNo() const { return m_billNo; }
    const QString& moduleCode() const { return m_moduleCode; }
    const QString& masterTable() const { return m_masterTable; }
    const db::Connection& conn() const;
    TQMExportStock& poster() { return m_poster; }
    // Back to browse with no bill shown.
    void cancel();

protected:
    // Clears what the window shows of a bill: its header and lines.
    virtual void clearBill() = 0;
    // The add right, then a new bill ("新单") in add state.
    bool enterNewBill();
    void setState(BillState s) { m_state = s; }
    void setBillNo(const QString& n) { m_billNo = n; }
    bool checkRight(const QString& right) const;
    // The bill date may not lie before the books' start nor in a closed month.
    static bool checkBillDate(const QDate& date);
    // True when no bill is on screen: shows "单据不存在!".
    bool noBillShown() const;
    // The delete command's checks: the right, a bill on screen, the question, the saved row (not
    // one the window may not show) and its month. The saved row, or an empty record when refused
    // (the refusal has shown its message).
    QSqlRecord deletableMaster(const std::function<bool(const QSqlRecord&)>& hidden = {});
    // The edit command's checks: the right, a saved bill on screen, its saved row and its month.
    QSqlRecord editableMaster();
    // The saved master row of a number (empty record when there is none).
    QSqlRecord storedMaster(const QString& number) const;
    // The next number of the master table for the business date.
    QString nextNumber() const;
    // Runs writes in one transaction. A refusal shows its own text, any other failure
    // failureText; either way nothing is changed and false is returned.
    bool inTransaction(const std::function<void()>& writes, const QString& failureText) const;
    // Refuses (with a message) an account code that the account table does not hold.
    bool checkAccount(const QString& account) const;

private:
    // The saved row of the bill on screen unless it is missing, hidden or in a closed month
    // (closedText is then shown).
    QSqlRecord openMaster(const QString& closedText,
                          const std::function<bool(const QSqlRecord&)>& hidden) const;

    QString m_moduleCode;
    QString m_masterTable;
    BillState m_state = BillState::Browse;
    QString m_billNo;
    TQMExportStock m_poster;
};

// Texts every money bill shows.
QString saveFailedText();
QString deleteFailedText();
QString askDeleteText();
QString noBillText();
// The Name of a master-data row by its code; empty when there is none.
QString nameOf(const db::Connection& conn, const QString& table, const QString& code);

}  // namespace money
