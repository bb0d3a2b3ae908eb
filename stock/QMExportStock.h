#pragma once

#include "platform/db/Connection.h"
#include "platform/db/RowWriter.h"
#include "stock/GoodsStockTable.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <optional>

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
        // MoveAtCost: an exact emptying keeps the old cost price.
        bool keepPriceWhenEmptied = false;
        // MoveAtCost: goods going out at the cost a saved line went at (not at a price of their
        // own, as a purchase return's).
        bool keptCost = false;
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
    double MoveAtAverageCost(const Movement& m);
    // Moves a quantity and an amount in or out, re-computing the moving average. A movement that
    // empties the stock exactly sets the cost price halfway between the old one and the
    // movement's price (its unit amount when not given), or keeps the old one when asked; one
    // that leaves the stock below zero keeps the cost price.
    // A movement that brings a quantity of zero or below above zero values the resulting stock at
    // the movement's unit cost and writes the difference as a ledger row of the current line
    // that moves no quantity (see setLedgerLine), so that the average never divides by a
    // quantity near zero and stock = opening + ledger still holds.
    void MoveAtCost(const Movement& m);
    // Moves a quantity out at the storage's average cost, as MoveAtAverageCost does, the cost
    // price staying as it is; or at the cost a line saved before went at (kept). Without a stock
    // row the row is made at the movement's price and amount. Returns the unit cost (at the
    // price decimals) and amount it went at.
    Cost MoveAtCostPrice(const Movement& m, std::optional<Cost> kept = std::nullopt);
    // Gives a quantity of the stock in a storage a new value (m.amount), moving no quantity: the
    // whole stock takes the new price; a part is taken out at the old cost price and comes back
    // at the new value, the cost price re-averaged at two decimals. Returns the cost price before
    // and the change of value. Fails when the storage holds no stock row of the goods item.
    struct Repriced {
        double oldCostPrice = 0;
        double change = 0;
    };
    Repriced Reprice(const Movement& m);
    // Values a stock again from its opening: the opening columns of its stock row, then every
    // ledger row of it in order (see beginPosting). Used when the opening entry changes.
    void replayFromOpening(const QString& goodsId, const QString& storageNo);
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
    // The brief of the revaluation of a rest that goods going out below their cost left worth
    // more than twice its value at the cost price it had.
    static QString raisedText() { return QStringLiteral("库存金额过高,按原成本价计价"); }
    // The brief of the revaluation of a stock in hand worth less than nothing.
    static QString belowNothingText() { return QStringLiteral("库存金额为负,按原成本价计价"); }

    // The brief of the revaluation of a stock in hand that goods went out of at a cost of another
    // time: the rest keeps the cost price it had.
    static QString keptPriceText() {
        return QStringLiteral("出库成本与库存均价不同,按原成本价计价");
    }
    // The brief of the revaluation of a shortage, worth its quantity at its cost price.
    static QString shortageText() { return QStringLiteral("负库存按成本价计价"); }
    // The brief of the revaluation of a stock brought out of a shortage.
    static QString outOfShortageText() {
        return QStringLiteral("负库存转正,按本次入库单位成本计价");
    }

    // One save or delete of a bill, from the first movement to the last.
    //
    // A new bill's lines are posted onto the stock as it stands, and judged once at the end, by
    // what the stock was before the save began and what the save leaves:
    // - a stock brought from below zero above zero is valued at the unit cost of the movement
    //   that brought it there;
    // - an empty stock keeps no value, and one left with a positive quantity and a negative value
    //   is valued at the cost price it had before;
    // - a shortage is worth its quantity at its cost price;
    // - goods going out below their cost that leave the rest worth more than twice its value at
    //   the cost price the stock had before leave it at that price.
    // Each difference is a revaluation row of the last line that moved the stock.
    //
    // A delete takes the bill's ledger rows away and values every stock it moved again from the
    // bill's first row of it on: from what the stock was before the bill (kept on that row),
    // each later row in order, ins at their cost, outs at the cost they went at, every later
    // bill's revaluations judged afresh as their own rows, so that none outlives what it
    // corrected (see replay). An edit is a delete and the edited bill saved anew on top, for each
    // stock whose lines it changes; a stock it moves exactly as stored keeps its rows.
    enum class Posting { Add, Edit, Delete };
    void beginPosting(Posting kind);
    // An edit's stored lines are all taken back: the stock the edited lines are posted onto.
    void storedTakenBack();
    void endPosting();
    // Writes a stock-ledger row.
    void InOutDetail(const LedgerRow& row);
    // Deletes the ledger rows of a bill line; the value rows the poster wrote for it (see
    // MoveAtCost) are taken back out of the stock value too. Call it before moving the line's
    // quantity back, so that the reversal starts from the value the line found.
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
    // The stock as it stood before a bill's first movement of it, kept on the bill's first
    // ledger row of it.
    struct Memory {
        double quantity = 0, costSum = 0, costPrice = 0;
    };
    // The stock row of goods and storage as the posting found it first (recorded now when this
    // is the first look); the row as it stands outside a posting.
    struct Before {
        QString goodsId, storageNo;
        bool held = false;  // the storage had a row of the goods item
        double quantity = 0, costPrice = 0, costSum = 0;
        int lastItem = 0;
        // The last movement from at or below zero (or no row) above zero: its unit cost, the
        // quantity and value it left, and the value the stock left is worth at that unit.
        struct Crossing {
            double unit = 0, quantity = 0, sum = 0, value = 0;
        };
        std::optional<Crossing> crossing;
        // A line's goods went out below their cost and left the rest worth more than twice its
        // value at the cost price it had (that price).
        std::optional<double> raisedFrom;
        // Goods went out of the stock in hand at a cost other than its average (a line's kept
        // cost): the rest is re-averaged only within the unit costs the goods came in at.
        bool outAtOtherCost = false;
        // The row as this posting's last movement of it left it, while nothing else wrote it.
        std::optional<stock::StockRow> now;
        // The memory of the lines: taken at their first movement, written on their first ledger
        // row (memoryRow).
        bool firstMoved = false;
        std::optional<Memory> memory;
        qint64 memoryRow = 0;
    };
    Before& before(const QString& goodsId, const QString& storageNo,
                   const std::optional<stock::StockRow>& row);
    // The posting's record of goods and storage, null when it has none yet.
    Before* findBefore(const QString& goodsId, const QString& storageNo);
    // A write other than a movement's: the row is read again when judged.
    void forgetRow(const QString& goodsId, const QString& storageNo);
    // A movement's write of the stock row, a new one or into row; what it left is kept for the
    // posting's end (was: the posting's record of the row, null outside a posting).
    void insertMoved(Before* was, const QString& goodsId, const QString& storageNo, double quantity,
                     double costPrice, double costSum);
    void addMoved(Before* was, const stock::StockRow& row, double quantity,
                  std::optional<double> costPrice, double costSum);
    // A movement that brought the stock from at or below zero above zero, leaving quantity and
    // sum.
    void noteCrossing(Before* was, double quantity, double sum, double unit);
    // A ledger row of the ledger line set that changes the value of goods and storage, moving no
    // quantity; price is what the brief records (the cost price before an emptying).
    void revaluationRow(const QString& goodsId, const QString& storageNo, double costSum,
                        const QString& brief, int itemIndex, double price = 0);
    // The cost of a quantity at the stock's average (at its cost price when at or below zero).
    static double averageCost(const stock::StockRow& row, double quantity, Op op);
    // A line's first movement of a stock: what the stock was before it.
    void noteMove(Before* was, const std::optional<stock::StockRow>& row);
    // A stock row as it stands now: as the posting's movements left it, or read.
    std::optional<stock::StockRow> current(const Before& b);
    // The stock a save leaves: out of negative stock, empty, or positive with a negative value.
    void revalue(const Before& b);

    // A stock whose rows a delete or an edit took away: valued again from start on.
    struct Touched {
        QString goodsId, storageNo;
        // The bill's first ledger row of the stock and the stock before it; none: from the
        // opening.
        qint64 firstRow = 0;
        std::optional<Memory> start;
        // The bill and its movements of the stock as they were stored.
        QString billNo{};
        struct Moved {
            qint64 id = 0;
            double inQty = 0, inCost = 0, outQty = 0, outCost = 0;
            int item = 0;
            QString dates{};
        };
        QList<Moved> stored{};
        // An edit's: while the edited lines move the stock as the stored ones did, in their
        // order, the stored rows stay where they are (matched of them so far; the row the next
        // ledger row of the stock rewrites). Valued again (realized) at the first difference.
        bool kept = false;
        qsizetype matched = 0;
        qint64 pendingRow = 0;
        // The movements matched so far and their ledger rows, posted again when realized.
        struct Redo {
            Movement movement;
            std::optional<Cost> kept;  // MoveAtCostPrice's; none: MoveAtCost
            std::optional<LedgerRow> row;
        };
        QList<Redo> redo{};
    };
    // A revaluation row the poster wrote (not a movement, nor a re-pricing bill's line).
    static bool isJudgement(const QString& opType, const QString& billNo, double inQty,
                            double outQty);
    // The lowest and highest unit cost the goods came into the storage at (its opening, and its
    // ledger's ins), widened by also.
    std::pair<double, double> paidRange(const QString& goodsId, const QString& storageNo,
                                        double also);
    // The bill's movements of a stock as the ledger holds them.
    QList<Touched::Moved> movementsOf(const QString& billNo, const QString& goodsId,
                                      const QString& storageNo);
    // An edit's stock whose stored rows still stand, null for any other.
    Touched* keptStock(const QString& goodsId, const QString& storageNo);
    // Whether a movement of an edited line is the next stored one of its stock (then noted, and
    // the stock is left as it is); at the first that is not, the stock is realized.
    bool movesAsStored(Touched& t, const Movement& m, double cost, std::optional<Cost> kept);
    // The edit's stock taken back as a delete takes it and valued again, the movements matched
    // so far posted again on top.
    void realize(Touched& t);
    // The rows of a bill line of goods and storage taken away, the stock noted for the replay.
    void takeAway(const QString& billNo, const QString& goodsId, const QString& storageNo,
                  int itemIndex);
    // Values the stock again from firstRow on (from the opening without a start): each later
    // movement as it went, the revaluations of the bills from there on judged afresh, the
    // memory of each bill's first row of it and the stock row set from the result.
    void replay(const Touched& t);
    void replayTouched();

    bool m_posting = false;
    Posting m_kind = Posting::Add;
    // A delete or an edit whose stored lines are being taken back: movements are not posted,
    // their stocks are valued again when all are taken back.
    bool m_takingBack = false;
    QList<Before> m_before;
    QHash<QString, qsizetype> m_beforeAt;  // where in m_before, by pairKey
    QList<Touched> m_touched;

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
