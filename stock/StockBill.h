#pragma once

#include "base/BillBase.h"
#include "platform/data/DataSet.h"
#include "platform/db/RowWriter.h"
#include "stock/BillKinds.h"
#include "stock/GoodsLines.h"
#include "stock/MasterValues.h"
#include "stock/QMExportStock.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace db {
class Connection;
}

namespace stock {

using bill::Outcome;
using Op = TQMExportStock::Op;

// The logic of a stock-bill window: the bill on screen (header fields in the kind, goods lines
// entered as GoodsLines), its number, and the hooks of the one save (bill::BillBase::save) and of
// the delete: the posting opened, the stored lines taken back, the master and every line written
// and posted through the kind's hooks. The bill window only fills fields and calls the commands.
class StockBill : public bill::BillBase, public GoodsLines {
public:
    explicit StockBill(const BillKind& kind);
    ~StockBill() override;

    static QString newBillText() { return bill::newBillText(); }

    // The number of the bill being saved or shown.
    const QString& CurrentBillNo() const { return m_currentBillNo; }
    TQMExportStock& poster() { return m_poster; }
    QString savedNote() const override { return m_savedNote; }

    // Commands (the rest come from bill::BillBase).
    Outcome showBill(const QString& number) override;

protected:
    // The stock family's hooks, in the order they run, with GoodsLines' and TradeBill's:
    // docs/architecture.md, "The bill contract".

    // The header's numbers that reach the books, with their captions (checked before checkSave).
    virtual QList<QPair<QString, double>> headerNumbers() const { return {}; }
    // The header's date: the poster's own ledger rows carry it.
    virtual QDate billDate() const = 0;
    // An edit's or a delete's stored line taken back; the poster's ledger line is that line's.
    virtual void unpostLine(const db::Record& line) = 0;
    // The master columns writeMaster sets (empty at its call); written after the lines.
    MasterValues& masterValues() { return m_master; }
    // Posts the current line of lines() before its row is written; BillNo is set, index is its
    // 1-based position.
    virtual void postLine(int index) = 0;
    // After every line is posted: the master totals only the postings know.
    virtual void linesPosted(MasterValues& master) { Q_UNUSED(master); }
    // A name the header shows, with the table and code it was looked up by.
    struct HeaderName {
        QString table, code, name;
    };
    // The header's names (partner, storages): the saved bill's show takes them instead of a read.
    virtual QList<HeaderName> headerNames() const { return {}; }
    // Empties the header (new bill, cancel, after a delete, before every show).
    virtual void clearHeader() = 0;
    // Fills the header from the master row.
    virtual void showHeader(const db::Record& master) = 0;
    // A delete, before its lines are taken back: the master-level postings.
    virtual void unpostMaster() {}
    // The lines' figures that are no column of the line table, from what the books hold: after
    // the stored lines were read, and at a save's end with its re-valuation done (inside its
    // transaction).
    virtual void showLineFigures() {}

    // One storage a bill's lines move stock in or out of.
    struct StockSide {
        QString storageNo;
        const char* storageColumn;  // the line column that keeps it
        int direction;              // +1 the lines' quantities come in, -1 they go out
        bool noStockRowRefuses;     // a new bill refuses goods without a stock row
    };
    // The line tests of a moving kind: a zero quantity (or price) refuses the line, as do goods
    // without a stock row where the side says so. Error boxes. Unless negative stock is allowed,
    // a side's stock is judged at every moment from the bill's place on after the re-valuation
    // (the stock as it stands gives the words when it is short too).
    Outcome checkLines(const QString& zeroLine, bool priceMustBeNonZero,
                       const QList<StockSide>& sides) const;
    // Before deleting: a stock row the stored lines' goods lack. Unless negative stock is allowed,
    // the stock is judged at every moment from the bill's place on after the re-valuation.
    Outcome checkRemoval(const char* storageColumn, int direction) const;
    // The name of code in table (Storage, Supplier, Client): as the header had it when the bill
    // was just saved, else read.
    QString nameOf(const QString& table, const QString& code) const;
    QString storageName(const QString& code) const {
        return nameOf(QStringLiteral("Storage"), code);
    }
    // Every storage given and every line's goods item must exist: a code typed or kept from
    // before a master row was deleted is refused before anything is written.
    Outcome checkKnown(const QStringList& storageCodes) const;
    // The stored lines of CurrentBillNo, in stored order.
    QList<db::Record> storedLines() const;
    // Shows the stored lines of the bill again (none for a new bill); lines typed are dropped.
    void reloadLines();
    // unpostLine on every stored line, the poster pointed at that line.
    void unpostStoredLines();
    // Sum of the stored quantities of a goods item in a storage in this bill (0 unless editing).
    double storedQuantity(const QString& goodsId, const QString& storageNo,
                          const char* storageColumn = "StorageNo") const;
    // Quantity total per goods item in the lines, in order of first appearance.
    QList<QPair<QString, double>> quantitiesByGoods() const;
    // Moves the line's goods at storageNo at the moving average, which sets the line's cost
    // price; the line's cost amount is set and returned (the posting's re-valuation may set it
    // again from the stock's history).
    double moveLineAtCost(Op op, const QString& storageNo);
    // Editing a saved line whose goods item, price and rebate stayed.
    bool lineAsSaved() const;
    // The poster writes its own ledger rows (the negative-stock revaluation) for this line.
    void setPosterLine(int itemIndex);
    // The ledger row of the line being posted at its unit cost: the kind's movement text, the
    // bill's date and number, the line's goods, quantity and place, the price
    // R(costSum / quantity, PriceDeci); the kind gives the side, storage, amounts and brief.
    struct LineLedger {
        Op op = Op::In;
        QString storageNo{};
        double costSum = 0;
        double sum = 0;  // the line's amount
        QString brief{};
    };
    void postLineLedger(const LineLedger& l);

private:
    void clearBill() override;
    bool hasEntry() const override { return !lines().isEmpty(); }
    void deleteWrites(const db::Record& master) override;
    // The hooks of the one save.
    Outcome checkEntries() override;
    void keepScreen() override;
    void beginWrites(const QString& number, bool adding) override;
    void reverseStored(const db::Record& master) override;
    void writeLines(const QString& number) override;
    void endWrites(const QString& number) override;
    void restoreScreen() override;
    void showSaved(const QString& number) override;
    void roundLineValues();
    void loadLines(const QString& billNo);
    // Shows a stored bill from its master row; linesLoaded: its lines are already in the data set.
    void show(const db::Record& master, bool linesLoaded = false);
    void writeMasterRow(const MasterValues& master, const QString& number, bool insert);
    void writeLine(const QString& number);
    // The line just written (its cells as read for the insert, the values the insert bound, the
    // Id it gave), as a read of the lines would show it, into the current line.
    void showWrittenLine(const QVariantList& cells, const QVariantList& values, qint64 id);
    // The master row just written, as storedMaster would read it; empty where that is not known
    // here (the row is read then).
    db::Record writtenMaster() const;
    // The line writer over the line columns the lines hold, made once per bill object, with the
    // data set fields of its columns (-1: the bill number).
    void prepareLineWriter();
    QString m_loadLinesSql;  // the lines with their shown names, made once
    std::optional<db::RowWriter> m_lineWriter;
    QList<int> m_lineFields;
    QString m_lineDeleteSql;
    // The saved values' fields and the written columns they are read from (-1: none).
    QList<QPair<int, int>> m_savedLine;
    // The master writer of the last save's keys, and the values it wrote (the number first).
    QStringList m_masterKeys;
    std::optional<db::RowWriter> m_masterWriter;
    QVariantList m_masterWritten;

    // The save under way: the screen's lines and number before it, whether it adds, the master
    // columns of the kind, and the master row as saved.
    QList<QList<QVariant>> m_screenLines;
    QString m_screenBillNo;
    int m_screenRow = -1;
    bool m_adding = false;
    MasterValues m_master;
    db::Record m_storedMaster;     // an edit's master row as stored before it
    bool m_linesAsWritten = true;  // every line shows what it was written with
    // The header's names a save's show takes.
    QList<HeaderName> m_savedNames;
    db::Record m_savedMaster;

    QString m_currentBillNo;
    int m_postingItem = 0;
    TQMExportStock m_poster;
    QString m_savedNote;  // the last save's word on other bills' costs
    // What the stock as it stands says of a stock the bill leaves short now, by stockKey: the
    // refusal's words when the re-valuation finds a moment short.
    mutable QHash<QString, QString> m_presentShort;
};

}  // namespace stock
