#pragma once

#include "stock/SalesWarnings.h"
#include "stock/SourceBills.h"
#include "stock/TradeBill.h"

namespace stock {

// Header of a return: the trade header (partner, storage, employee, voucher number, account)
// with the way the money goes back and the bill the goods came with.
struct ReturnHeader : TradeHeader {
    int refundType = 0;  // 0 direct refund into or out of an account, 1 offset against the source
    QString sourceBill;  // 进货单号 / 销售单号
};

// What the purchase and the sales return share: goods go back against a source bill, whose line
// of the same goods carries the quantities returned; the money goes back through a money bill
// the return owns (a negative 退货 payment or receipt for a direct refund, a positive 退货冲应付 /
// 退货冲应收 one that settles the source bill for an offset). The kinds post their lines.
class ReturnBill : public TradeBill {
public:
    enum Refund { DirectRefund = 0, Offset = 1 };

    ReturnHeader header;

    // The source bill's number as the return keeps it: trimmed, upper case.
    QString sourceBillNo() const { return header.sourceBill.trimmed().toUpper(); }
    // Takes over a bill chosen in the source picker: its number and partner, and its ticked
    // lines with their quantity, price, rebate and tax rate, after the stored lines (the lines
    // typed so far are dropped). Refused when the bill length is reached.
    Outcome takeSource(const QString& billNo, const SourcePartner& partner,
                       const QList<SourceLine>& lines);
    // The warning after a quantity was typed into the current line (goods that leave stock);
    // empty for a return that brings goods back.
    virtual StockWarning quantityWarning() const { return {}; }

protected:
    // What tells the two returns apart besides the trade side.
    struct ReturnSide {
        QString sourceMaster;      // GoodsIn / GoodsOut: the bills returned from
        QString sourceColumn;      // BillInno / BillOutNo
        QString offsetType;        // 退货冲应付 / 退货冲应收
        QString notPaid;           // 没有付款 / 没有收款
        QString owed;              // 未付 / 未收
        QString offsetMissing;     // offset without a source bill
        bool refundEntersAccount;  // the purchase return's refund comes in, the sales return's
                                   // goes out
    };
    ReturnBill(const BillKind& kind, Side side, ReturnSide returnSide);

    TradeHeader& tradeHeader() override { return header; }
    void clearHeader() override;
    void showHeader(const db::Record& master) override;
    Outcome checkSave() override;
    void writeMaster(const QString& number, bool adding) override;
    void unpostMaster() override;
    Outcome deleteRefusal() override;

    const BillKind& sourceKind() const;
    // Adds (sign +1) or takes back (-1) a line's share of the returned quantity, amount and cost
    // on the first line of its goods in the source bill; the shares of several returns add up.
    // False when the source holds no such goods.
    bool markSource(const QString& sourceBillNo, const QString& goodsId, double quantity,
                    double sums, double costSum, int sign) const;
    // The current line's share marked on the source; the line names the source only where it
    // took goods back from it, so that a source later given those goods is not unmarked for
    // them.
    void markSourceLine(const QString& sourceBillNo, double costSum);
    // Editing against the stored source: the line at row is a stored line that named no source,
    // its goods and quantity as saved.
    bool unmarkedAsSaved(int row) const;
    // markSource(-1) for a stored line.
    void unmarkSource(const db::Record& line) const;
    // The ledger brief of the current line: 退货【goods】给【partner】仓库:storage.
    QString returnBrief() const;

private:
    // What was paid or received on the source bill, less what other direct refunds against it
    // already gave back.
    double refundable(const QString& sourceBillNo) const;
    // No goods item of the source bill is returned beyond what the bill moved of it less what
    // other returns took back (an edited return's own stored lines count as not taken).
    // A return dated before the bill it names is refused.
    Outcome checkSourceDate(const QString& source, const QDate& date) const;
    Outcome checkReturnedQuantities(const QString& sourceBillNo) const;
    Outcome checkOffset(const QString& sourceBillNo, double total) const;
    double storedTotal() const;

    Side m_side;
    ReturnSide m_return;
};

}  // namespace stock
