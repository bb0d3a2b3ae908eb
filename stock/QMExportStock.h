#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <optional>

// The one component through which bills change stock balances, the stock ledger, the money
// journal and account balances. It runs inside its caller's transaction and catches nothing: a
// failure propagates and the caller rolls the whole bill back.
class TQMExportStock {
public:
    // Operation codes: 1 in / add / insert, 2 out / subtract / delete.
    enum { OpIn = 1, OpOut = 2 };

    TQMExportStock() = default;

    void setConnection(const db::Connection* conn) {
        m_conn = conn;
        m_checkedTable.clear();
    }
    const db::Connection* connection() const { return m_conn; }
    // The stock balance table; checked against the schema when used.
    void setTableName(const QString& table) {
        m_table = table;
        m_checkedTable.clear();
    }
    const QString& tableName() const { return m_table; }

    // Moves a quantity in or out at the current average cost; returns that cost amount (the
    // same positive value for both directions). The amount argument is not used.
    double MoveAtAverageCost(int opType, const QString& goodsId, const QString& storageNo,
                             double quantity, double amount);
    // Moves a quantity and an amount in or out, re-computing the moving average. A movement that
    // empties the stock exactly sets the cost price halfway between the old one and
    // emptyingPrice (the movement's unit amount when not given), or keeps the old one when asked.
    // A movement that brings a quantity of zero or below above zero values the resulting stock at
    // the movement's unit cost and writes the difference as a ledger row of the current line
    // that moves no quantity (see setLedgerLine), so that the average never divides by a
    // quantity near zero and stock = opening + ledger still holds.
    void MoveAtCost(int opType, const QString& goodsId, const QString& storageNo, double quantity,
                    double amount, std::optional<double> emptyingPrice = std::nullopt,
                    bool keepPriceWhenEmptied = false);
    // The bill line the poster's own ledger rows belong to.
    void setLedgerLine(const QDate& dates, const QString& billNo, int itemIndex) {
        m_ledgerDate = dates;
        m_ledgerBillNo = billNo;
        m_ledgerItem = itemIndex;
    }
    // The movement text of those rows: a change of value without quantity.
    static QString revaluationText() { return QStringLiteral("成本调价"); }
    // A stock-ledger row on the in side (1) or the out side (2); nothing is rounded here.
    void InOutDetail(int opType, const QString& opTypeText, const QDate& dates,
                     const QString& billNo, const QString& goodsId, const QString& storageNo,
                     double quantity, double price, double costSum, const QString& brief,
                     int itemIndex, double sum);
    // Deletes the ledger rows of a bill line; the value rows the poster wrote for it (see
    // MoveAtCost) are taken back out of the stock value too. Call it before moving the line's
    // quantity back, so that the reversal starts from the value the line found.
    void DeleteInOutDetail(const QString& billNo, const QString& goodsId, const QString& storageNo,
                           int itemIndex);
    // 1 inserts a money-journal row; 2 deletes every row of the money-bill number (an empty
    // number deletes nothing).
    void FundDetail(int opType, const QString& fundBillNo, const QDate& dates, const QString& brief,
                    const QString& accountNo, const QString& originalNo, const QString& name,
                    double getSum, double paySum, const QString& opTypeText);
    // 1 adds the sum to the account's balance, 2 subtracts it; an unknown account is left alone.
    void AccountBalance(int opType, const QString& accountId, double sum);

private:
    const db::Connection& conn() const;
    QString stockTable();

    const db::Connection* m_conn = nullptr;
    QString m_table;
    QString m_checkedTable;
    QDate m_ledgerDate;
    QString m_ledgerBillNo;
    int m_ledgerItem = 0;
};
