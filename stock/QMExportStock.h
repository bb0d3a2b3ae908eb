#pragma once

#include "platform/db/Connection.h"
#include "stock/GoodsStockTable.h"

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

    // Moves a quantity in or out at the current average cost (at the cost price when the stock is
    // at or below zero); returns that cost amount (the same positive value for both directions).
    // The amount argument is not used.
    double MoveAtAverageCost(int opType, const QString& goodsId, const QString& storageNo,
                             double quantity, double amount);
    // Moves a quantity and an amount in or out, re-computing the moving average. A movement that
    // empties the stock exactly sets the cost price halfway between the old one and
    // emptyingPrice (the movement's unit amount when not given), or keeps the old one when asked;
    // one that leaves the stock below zero keeps the cost price.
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

    // One save or delete of a bill, from the first movement to the last. Within it the stock is
    // judged by what it was before the save began and what the save leaves, not by what the
    // bill's own reversal leaves for a moment:
    // - a stock brought from at or below zero above zero is valued at the unit cost of the
    //   movement that brought it there (the revaluation of MoveAtCost, once, at the end);
    // - a stock the save changed that is empty keeps no value, and one left with a positive
    //   quantity and a negative value is valued at the cost price it had before;
    // - in an edit, the revaluation rows of the stored lines stay with the bill while it still
    //   moves that goods item in that storage (they record what once happened, and an unchanged
    //   save must change nothing), else their value goes as at a delete.
    // Each difference is a revaluation row of the last line that moved the stock (of no line at
    // a delete: a later bill of the same day may take the number again).
    enum class Posting { Add, Edit, Delete };
    void beginPosting(Posting kind);
    void endPosting();
    // A stock row about to be written by the caller itself: noted as it stands.
    void track(const QString& goodsId, const QString& storageNo);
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
    // The stock row of goods and storage as the posting found it first (recorded now when this
    // is the first look); the row as it stands outside a posting.
    struct Before {
        QString goodsId, storageNo;
        double quantity = 0, costPrice = 0, costSum = 0;
        int lastItem = 0;
        std::optional<double> crossingUnit;  // of the last movement from <= 0 to above zero
    };
    Before& before(const QString& goodsId, const QString& storageNo,
                   const std::optional<stock::StockRow>& row);
    // The stock a save leaves: out of negative stock, empty, or positive with a negative value.
    void revalue(const Before& b);

    bool m_posting = false;
    Posting m_kind = Posting::Add;
    QList<Before> m_before;
    struct Carried {
        QString goodsId, storageNo;
        int item = 0;
        double costSum = 0;
        QString brief;
    };
    QList<Carried> m_carried;
    struct Posted {
        QString goodsId, storageNo;
        int item = 0;
    };
    QList<Posted> m_posted;

    const db::Connection* m_conn = nullptr;
    QString m_table;
    QString m_checkedTable;
    QDate m_ledgerDate;
    QString m_ledgerBillNo;
    int m_ledgerItem = 0;
};
