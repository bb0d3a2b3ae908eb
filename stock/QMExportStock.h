#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/RowWriter.h"
#include "stock/GoodsStockTable.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

// A walk that would rewrite a row of a closed month; month is "yyyy-MM".
class ClosedMonthChange : public db::DbError {
public:
    ClosedMonthChange(const QString& message, QString month)
        : db::DbError(message), m_month(std::move(month)) {}
    const QString& month() const { return m_month; }

private:
    QString m_month;
};

// The one component through which bills change stock balances, the stock ledger, the money
// journal and account balances. It runs inside its caller's transaction and catches nothing: a
// failure propagates and the caller rolls the whole bill back.
class TQMExportStock {
public:
    // Which way a movement goes: goods into or out of a storage, money into or out of an
    // account, a ledger row on the in or the out side.
    enum class Op { In, Out };

    // A quantity of a goods item moved in or out of a storage.
    struct Movement {
        Op op = Op::In;
        QString goodsId{};
        QString storageNo{};
        double quantity = 0;
        // The cost amount moved (MoveAtCost; the value of a new stock row of MoveAtCostPrice;
        // the new value of Reprice). MoveAtAverageCost computes its own.
        double amount = 0;
        // The line's unit price: an exact emptying by MoveAtCost takes the mean of it and the old
        // cost price (of the unit amount at the amount decimals when not given); the cost price
        // of a new stock row of MoveAtCostPrice; the new cost price of a whole stock re-priced.
        std::optional<double> price{};
    };
    // A cost price and the cost amount a movement went at.
    struct Cost {
        double price = 0;
        double sum = 0;
    };
    // A stock-ledger row (GsInOutDlt) on the in or the out side; nothing is rounded here.
    struct LedgerRow {
        Op op = Op::In;
        QString opType{};  // the movement text, e.g. 进货入仓
        QDate date{};
        QString billNo{};
        QString goodsId{};
        QString storageNo{};
        double quantity = 0;
        double price = 0;
        double costSum = 0;
        QString brief{};
        int itemIndex = 0;
        double sum = 0;  // the line's amount
    };
    // A money-journal row (FundGetPayDlt).
    struct JournalRow {
        QString fundBillNo{};
        QDate date{};
        QString brief{};
        QString accountNo{};
        QString originalNo{};
        QString name{};
        double getSum = 0;
        double paySum = 0;
        QString opType{};  // e.g. 进货付款
    };

    TQMExportStock() = default;

    void setConnection(const db::Connection* conn) {
        m_conn = conn;
        m_checkedTable.clear();
        m_stockRows.reset();
        m_ledgerIn.reset();
        m_ledgerOut.reset();
        m_journal.reset();
    }
    const db::Connection* connection() const { return m_conn; }
    // The stock balance table; checked against the schema when used.
    void setTableName(const QString& table) {
        m_table = table;
        m_checkedTable.clear();
        m_stockRows.reset();
    }
    const QString& tableName() const { return m_table; }

    // Moves a quantity in or out at the current average cost (at the cost price when the stock is
    // at or below zero); returns that cost amount (the same positive value for both directions).
    // Outside a posting a stock without a row is valued at the goods item's last purchase price.
    double MoveAtAverageCost(const Movement& m);
    // Moves a quantity and an amount in or out, re-computing the moving average. A movement that
    // empties the stock exactly sets the cost price halfway between the old one and the
    // movement's price (its unit amount when not given); one that leaves the stock below zero
    // keeps the cost price. Outside a posting, a movement that brings a quantity of zero or below
    // above zero values the resulting stock at the movement's unit cost, the difference a ledger
    // row of the current line that moves no quantity (see setLedgerLine).
    void MoveAtCost(const Movement& m);
    // Moves a quantity out at the storage's average cost, the cost price staying as it is.
    // Without a stock row the row is made at the movement's price and amount. Returns the unit
    // cost (at the price decimals) and amount it went at.
    Cost MoveAtCostPrice(const Movement& m);
    // Gives a quantity of the stock in a storage a new value (m.amount), moving no quantity: the
    // whole stock takes the new price; a part is taken out at the old cost price and comes back
    // at the new value, the cost price re-averaged at the price decimals. Returns the cost price
    // before and the change of value. Fails when the storage holds no stock row of the goods item.
    struct Repriced {
        double oldCostPrice = 0;
        double change = 0;
    };
    Repriced Reprice(const Movement& m);
    // Values a stock again from its opening: the opening columns of its stock row, then every
    // ledger row of it in order. Used when the opening entry changes.
    void replayFromOpening(const QString& goodsId, const QString& storageNo);
    // The quantity a stock holds at a bill's moment: after every row dated before it and the
    // rows of its date saved before the bill (all of them for a bill not yet saved).
    static double heldAt(const db::Connection& conn, const QString& stockTable,
                         const QString& goodsId, const QString& storageNo, const QDate& date,
                         const QString& billNo);
    // A revaluation row the poster wrote (not a movement, nor a re-pricing bill's line).
    static bool isJudgement(const QString& opType, const QString& billNo, double inQty,
                            double outQty);
    // The bill line the poster's own ledger rows belong to.
    void setLedgerLine(const QDate& dates, const QString& billNo, int itemIndex) {
        m_ledgerDate = dates;
        m_ledgerBillNo = billNo;
        m_ledgerItem = itemIndex;
    }
    // The movement text of those rows: a change of value without quantity.
    static QString revaluationText() { return QStringLiteral("成本调价"); }
    // The brief of the revaluation of a stock a movement emptied; its InPrice is the cost price
    // the stock had before, 0 included.
    static QString emptiedText() { return QStringLiteral("库存为零,余额转入成本调价"); }
    // The brief of the revaluation of a rest that a purchase return below the cost left worth
    // more than twice its value at the cost price it had.
    static QString raisedText() { return QStringLiteral("库存金额过高,按原成本价计价"); }
    // The brief of the revaluation of a stock in hand worth less than nothing.
    static QString belowNothingText() { return QStringLiteral("库存金额为负,按原成本价计价"); }
    // The brief of the revaluation of a shortage, worth its quantity at its cost price.
    static QString shortageText() { return QStringLiteral("负库存按成本价计价"); }
    // The brief of the revaluation of a stock brought out of a shortage.
    static QString outOfShortageText() {
        return QStringLiteral("负库存转正,按本次入库单位成本计价");
    }

    // One save or delete of a bill, from the first movement to the last.
    //
    // The books are a function of the bills. A stock's history is its ledger rows in date order,
    // one date's rows in the order their bills were first saved (Seq: an edit keeps it, a new
    // date puts the bill among that date's bills by it). Each row keeps the stock after it
    // (QtyAfter, CostSumAfter, CostPriceAfter). At the posting's end every stock the bill moved,
    // before or now, is valued again from the bill's first place in it (the earlier of the stored
    // and the new one) on, from the stock the row before that place left: goods in at their
    // cost, goods out at the average of their moment, a purchase return at its own amount, a
    // sales return at its share of the cost its sale has, a stock-take's count holding, a
    // re-pricing at its price for the quantity then held. What a moment itself has (a stock emptied
    // with value left, a shortage, a shortage filled, a purchase return leaving the rest below
    // nothing or past twice its price) is a revaluation row judged there. Rows and lines whose
    // figures change are rewritten; a transfer's out cost carried into its in storage and a sale's
    // cost into its returns value those stocks again from there. A row of a closed month is never
    // rewritten: such a change is refused.
    enum class Posting { Add, Edit, Delete };
    void beginPosting(Posting kind);
    // An edit's stored lines are all taken back: the edited lines are posted from here.
    void storedTakenBack();
    void endPosting();
    // Whether the last posting's re-valuation rewrote a line of this bill (its window reads the
    // lines again).
    bool rewroteBill(const QString& billNo) const;
    // What the last posting's re-valuation changed of other bills' costs, every bill named, in a
    // line for the user ("成本随之重算: XS… +1.50"); empty when it changed none. Without amounts
    // it names the bills only (for a user who may not see costs).
    QString costChangeNote(const QString& ownBillNo, bool amounts) const;
    // The lowest stock below zero the last re-valuation (a posting's or the opening's) left after a
    // row of a stock it valued, from the place it began there on, where that row's stock is new (a
    // row of the bill posted) or lower than the row kept before; with the date of the first row at
    // it (none: 0 and no date); and the stock its history ends with.
    struct Lowest {
        QString goodsId, storageNo, date;
        double quantity = 0;
        double end = 0;
    };
    const QList<Lowest>& lowest() const { return m_lowest; }
    // Writes a stock-ledger row.
    void InOutDetail(const LedgerRow& row);
    // Deletes the ledger rows of a bill line (its revaluation rows too); within a posting the
    // stock is valued again at its end.
    void DeleteInOutDetail(const QString& billNo, const QString& goodsId, const QString& storageNo,
                           int itemIndex);
    // Writes a money-journal row.
    void FundDetail(const JournalRow& row);
    // Deletes every journal row of a money-bill number; an empty number deletes nothing (rows
    // written without a number must never be swept away together).
    void DeleteFundDetail(const QString& fundBillNo);
    // In adds the sum to the account's balance, Out subtracts it; an unknown account is left
    // alone.
    void AccountBalance(Op op, const QString& accountId, double sum);

private:
    const db::Connection& conn() const;
    QString stockTable();
    // The stock balance table's statements, kept while the connection and table stay.
    const stock::GoodsStockTable& stockRows();
    // The cost of a quantity at the stock's average (at its cost price when at or below zero).
    static double averageCost(const stock::StockRow& row, double quantity, Op op);
    // A ledger row of the ledger line set that changes the value of goods and storage, moving no
    // quantity; price is what the brief records (the cost price before an emptying).
    void revaluationRow(const QString& goodsId, const QString& storageNo, double costSum,
                        const QString& brief, int itemIndex, double price = 0);

    // A place in a stock's history: the date, then the bill's sequence.
    struct Place {
        QString date;
        qint64 seq = 0;
        bool operator<(const Place& o) const {
            return date != o.date ? date < o.date : seq < o.seq;
        }
    };
    // A stock to value again from a place on.
    struct Pending {
        QString goodsId, storageNo;
        Place from;
    };
    // Notes a stock to value again from a place (the earlier one when noted already).
    void revalueFrom(const QString& goodsId, const QString& storageNo, const Place& from);
    // Notes the stocks of a sale's returns of a goods item to value again from their places; with
    // a place given, a return of that stock after it is left to the walk, and with laterOnly a
    // return before it too (a return's change reaches only the returns after it).
    void revalueReturnsOf(const QString& saleNo, const QString& goodsId, const QString& storageNo,
                          const Place& from, bool laterOnly = false);
    // A sales return's line moved at a place: the later returns of its sale take another share
    // of the sale's cost.
    void revalueReturnsAfter(const QString& returnNo, const QString& goodsId,
                             const QString& storageNo, const Place& from);
    // What a sales return's ledger row takes back of its sale's cost of the goods item; none
    // where the return names no sale of it.
    std::optional<double> returnCost(const QString& returnNo, const QString& goodsId, qint64 rowId);
    // Values the noted stocks again, those their changes reach too.
    void revaluePending();
    // Values one stock again from a place on.
    void revalue(const Pending& p);
    // The cost price of a stock without history.
    double startPrice(const QString& goodsId) const;
    // The sequence of the bill being posted: kept from its stored rows, else a new one.
    qint64 billSeq();
    // A row's month is closed: the re-valuation is refused.
    void refuseClosed(const QString& date);

    // An edit's stored movement rows, by goods, storage, line and movement text: the edited
    // lines write into them in place (a bill saved again unchanged changes nothing); those no
    // edited line takes are deleted at the posting's end.
    struct StoredRow {
        qint64 id = 0;
        QString dates, opType, brief;
        double quantity = 0, price = 0, costSum = 0, sum = 0;
    };
    QHash<QString, StoredRow> m_stored;
    static QString storedKey(const QString& goodsId, const QString& storageNo, int itemIndex,
                             const QString& opType);

    bool m_posting = false;
    Posting m_kind = Posting::Add;
    // A delete or an edit whose stored lines are being taken back: movements are not posted.
    bool m_takingBack = false;
    qint64 m_seq = 0;
    QList<Pending> m_pending;
    // Sales-return lines posted: their sale is known once the master row is written.
    struct ReturnLine {
        QString billNo, goodsId, storageNo;
        Place at;
    };
    QList<ReturnLine> m_returnsPosted;
    QList<Lowest> m_lowest;
    QMap<QString, double> m_costChanged;  // by bill: how much its cost moved in the re-valuation
    QSet<QString> m_rewrote;  // bills whose lines the re-valuation rewrote (case-folded)
    QHash<QString, bool> m_openMonths;
    QString m_lastOpenMonth;  // the last month found open

    const db::Connection* m_conn = nullptr;
    QString m_table;
    QString m_checkedTable;
    std::optional<stock::GoodsStockTable> m_stockRows;
    // The ledger rows in and out, the journal rows: kept while the connection stays.
    std::optional<db::RowWriter> m_ledgerIn, m_ledgerOut, m_journal;
    db::RowWriter& ledgerRows(Op op);
    QDate m_ledgerDate;
    QString m_ledgerBillNo;
    int m_ledgerItem = 0;
};
