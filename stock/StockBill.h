#pragma once

#include "platform/data/DataSet.h"
#include "stock/BillKinds.h"
#include "stock/QMExportStock.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>

namespace db {
class Connection;
}

namespace stock {

enum class BillState { Browse = 0, Add = 1, Edit = 2 };

// The logic of a stock-bill window: the bill on screen (header fields in the kind, lines here),
// its number, and the save and delete that run the kind's hooks inside one transaction on the
// business connection. The bill window only fills fields and calls these commands.
class StockBill {
public:
    explicit StockBill(const BillKind& kind);
    virtual ~StockBill();
    StockBill(const StockBill&) = delete;
    StockBill& operator=(const StockBill&) = delete;

    static QString newBillText() { return QStringLiteral("新单"); }

    const BillKind& kind() const { return m_kind; }
    BillState state() const { return m_state; }
    // The number on screen: "新单" while a new bill is entered, empty when no bill is shown.
    const QString& billNo() const { return m_billNo; }
    // The number of the bill being saved or shown.
    const QString& CurrentBillNo() const { return m_currentBillNo; }
    // The lines: every column of the line table plus GoodsName and Unit.
    data::DataSet& lines() { return m_lines; }
    const data::DataSet& lines() const { return m_lines; }
    TQMExportStock& poster() { return m_poster; }
    const db::Connection& conn() const;

    // Commands. Each shows its own message when it refuses or fails and returns false.
    // New bill: saves the bill being entered first (a failed save stops), then state add.
    bool newBill();
    // Shows a saved bill in browse state; false when there is no such bill.
    bool showBill(const QString& billNo);
    // Edit: right, edit guard, state edit.
    bool beginEdit();
    bool save();
    bool remove();
    // Leaves add or edit state without saving: an empty bill in browse state.
    void cancel();

    // Puts a goods item into the current line (appending one when there is none): Quantity 1,
    // empty remark, name and unit from Goods; then the kind's defaults.
    void putGoods(const QString& goodsId);

    // Recomputes the current line's amount after its quantity or price changed (the trade bills'
    // rebate and tax rules; kinds without them override it).
    virtual void recomputeLine();

    // Totals of the lines.
    double quantityTotal() const;
    double amountTotal() const;

protected:
    // Hooks, called in the order the save and delete give.
    virtual bool ValidateBill() = 0;
    // Writes the kind's master columns into master and makes the master-level postings; in
    // edit state it first reverses the postings of the stored lines.
    virtual void SaveMaster(QVariantMap& master) = 0;
    // Posts the current line of lines(); BillNo is set; index is its 1-based position.
    virtual void PostLine(int index) = 0;
    virtual void UnpostMaster() {}
    // Reverses one stored line of the bill being deleted.
    virtual void UnpostLine(const QSqlRecord& line) = 0;
    virtual bool CanDelete() = 0;
    // Fills the header from the master row.
    virtual void ShowBill(const QSqlRecord& master) = 0;
    // Empties the header (new bill, cancel, after a delete).
    virtual void ClearHeader() = 0;
    // Default price, rebate, tax rate of the current line after a goods item was put in.
    virtual void AfterGoodsChosen() {}

    // A kind whose saved bills are final (stock-take, cost re-pricing): its window offers no edit
    // and no delete, and the commands refuse them.
    virtual bool isFinal() const { return false; }

    // The checks every kind begins its validation with: start date, closed month.
    bool FirstValidations(const QDate& billDate) const;

    // One storage a bill's lines move stock in or out of.
    struct StockSide {
        QString storageNo;
        const char* storageColumn;  // the line column that keeps it
        int direction;              // +1 the lines' quantities come in, -1 they go out
        bool noStockRowRefuses;     // a new bill refuses goods without a stock row
    };
    // The line tests of a moving kind: a zero quantity (or price) refuses the line; unless
    // negative stock is allowed, the lines of a goods item, counted together, must not take a
    // side's stock below zero once the bill's stored lines are taken back. Error boxes.
    bool checkLines(const QString& zeroLine, bool priceMustBeNonZero,
                    const QList<StockSide>& sides) const;
    // Before deleting: unless negative stock is allowed, taking the stored lines back out of (or
    // into) their storage must not take its stock below zero. Error box.
    bool checkRemoval(const char* storageColumn, int direction) const;
    QString storageName(const QString& code) const;
    // The amount of a line without rebate or tax: Sums := R(Quantity × Price, SumDeci), an empty
    // quantity (and, when asked, an empty price) first becoming 0.
    void computePlainLine(bool emptyPriceIsZero);
    // The stored lines of CurrentBillNo, in stored order.
    QList<QSqlRecord> storedLines() const;
    // The stored master row of the number on screen (empty record when there is none).
    QSqlRecord storedMaster() const;
    // Sum of the stored quantities of a goods item in a storage in this bill (0 unless editing).
    double storedQuantity(const QString& goodsId, const QString& storageNo,
                          const char* storageColumn = "StorageNo") const;
    // Quantity total per goods item in the lines, in order of first appearance.
    QList<QPair<QString, double>> quantitiesByGoods() const;

    QString lineText(const char* field) const { return m_lines.text(QString::fromLatin1(field)); }
    double lineNumber(const char* field) const {
        return m_lines.number(QString::fromLatin1(field));
    }
    void setLine(const char* field, const QVariant& v) {
        m_lines.setValue(QString::fromLatin1(field), v);
    }

private:
    void setupLines();
    void loadLines(const QString& billNo);
    void writeMaster(const QVariantMap& master, const QString& number, bool insert);
    void writeLine(const QString& number, const QStringList& targetColumns);

    const BillKind& m_kind;
    BillState m_state = BillState::Browse;
    QString m_billNo;
    QString m_currentBillNo;
    data::DataSet m_lines;
    TQMExportStock m_poster;
};

}  // namespace stock
