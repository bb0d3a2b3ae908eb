#pragma once

#include "stock/AutoMoneyBill.h"
#include "stock/FundRows.h"
#include "stock/PriceMemory.h"
#include "stock/StockBill.h"

#include <QDate>
#include <optional>

namespace stock {

// Header fields the purchase and the sales bill share: a partner, a storage and the money that
// changes hands at once.
struct TradeHeader {
    QDate date;
    QString partnerCode;  // supplier or client code
    QString partnerName;  // the text shown, written into ledger and journal briefs
    QString storageCode;
    QString storageName;
    QString operationerCode;  // 业务员
    QString originalNo;       // 票号 / 发票号
    QString formType;         // 开票类型
    double discount = 0;      // 整单折扣 in percent
    double decSum = 0;        // 优惠金额
    double pay = 0;           // paid or received at once
    QString account;          // the cash or bank account it moved through
};

// A stock bill with a partner and a money bill made at once: the purchase and the sales bill.
// What differs between the two sides is data (Side) and the per-line postings.
class TradeBill : public StockBill {
public:
    // What tells the two sides apart.
    struct Side {
        QString partnerTable{};   // Supplier / Client; also the master's partner column
        QString headerMissing{};  // message when partner or storage is missing
        QString zeroLine{};       // message after the goods code for a zero line
        bool priceMustBeNonZero;  // the purchase refuses a zero price too
        int direction;            // +1 goods come in, -1 they go out
        bool noStockRowRefuses;   // a new bill refuses goods without a stock row
        bool payment;             // a payment (FK) or a receipt (SK)
        QString briefBefore{};    // journal brief: before + name + after + number
        QString briefAfter{};
        QString journalText{};     // 进货付款 / 销售收款
        QString settledMessage{};  // delete refused while money bills settle the bill
        bool supplierPrices;       // price memory of suppliers or of clients
    };

    // Pays or receives the whole bill: the lines' total less the discount amount.
    void payAll() {
        TradeHeader& h = tradeHeader();
        h.pay = amountTotal() - h.decSum;
    }
    // A bill paid or received in full when shown, edited to another total: what the whole bill
    // comes to now, to be offered before the save keeps the old amount; none otherwise.
    std::optional<double> wholePayChanged() const;
    // 整单折扣 typed: kept in the header; above 0 every line with goods takes it as its rebate.
    void applyDiscount(double percent);
    // The line's rebate is one only the whole-bill discount gave it, not the line's own: the
    // price memory does not keep it.
    bool rebateFromWholeBill(int row) const;

protected:
    TradeBill(const BillKind& kind, Side side);

    // The trade hooks; the stock family's hooks in the order they run: docs/architecture.md,
    // "The bill contract".
    // The kind's header, which the trade steps read and fill.
    virtual TradeHeader& tradeHeader() = 0;
    const TradeHeader& tradeHeader() const { return const_cast<TradeBill*>(this)->tradeHeader(); }
    // The kind's own master columns, set in writeMaster after the trade ones.
    virtual void saveExtra(MasterValues& master) { Q_UNUSED(master); }
    // The kind's own header fields, filled last in showHeader.
    virtual void showExtra(const db::Record& master) { Q_UNUSED(master); }

    Outcome checkSave() override;
    // The checks every trade bill's save starts with: its date, partner and storage, a line.
    Outcome checkHeaderAndLines(const TradeHeader& h);
    // Money paid, received or refunded at once goes through an account the set holds: none
    // typed, the set's only account is taken; else the save is refused naming the field.
    Outcome checkPayAccount(double amount, const QString& field);
    void writeMaster(const QString& number, bool adding) override;
    Outcome deleteRefusal() override;
    QDate billDate() const override;
    QList<QPair<QString, double>> headerNumbers() const override;
    void showHeader(const db::Record& master) override;
    QList<HeaderName> headerNames() const override;
    void afterGoodsChosen() override;

    // The partner's price memory (SupplierPrice or ClientPrice).
    PriceMemory memory() const;
    // The money bills of the side (payments or receipts), written through this bill's writers.
    AutoMoneyBill autoMoney() const { return AutoMoneyBill(conn(), m_fundRows); }
    // What the money bills other than exceptFund (receipts, payments, returns' offsets) settled
    // on a bill of this side, as stored now.
    double settledOn(const QString& billNo, const QString& exceptFund) const;
    // The partner's and the goods item's last price and the line's own rebate become the current
    // line's (not a rebate the whole-bill discount gave it); a saved line kept as it was, for the
    // same partner, leaves them to the bills saved since.
    void rememberPrice();

private:
    // An edit keeps the bill at least at what other money bills settled on it.
    Outcome checkSettled(const TradeHeader& h) const;
    // Returns saved since the bill was shown marked its lines; an edit keeps what is stored.
    void keepReturnMarks();

    Side m_side;
    QString m_shownPartner;  // the partner of the bill as stored
    bool m_shownPaidInFull = false;
    mutable FundRows m_fundRows;
};

}  // namespace stock
