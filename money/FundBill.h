#pragma once

#include "base/ReportPrint.h"
#include "money/MoneyBill.h"
#include "platform/data/DataSet.h"
#include "platform/db/Condition.h"
#include "stock/FundRows.h"

#include <QStringList>
#include <optional>

namespace money {

// The kind of a receipt or payment: the index of its type in the drop-down.
enum PayKind { Settle = 0, Advance = 1, ApplyAdvance = 2 };

// What tells the receipt (client, sales bills) from the payment (supplier, purchase bills).
struct FundSide {
    QString moduleCode;       // FrmFundGet
    QString masterTable;      // GoodsGet
    QString detailTable;      // DetailGet
    QString partnerTable;     // Client: also the master's partner column
    QString stockMaster;      // GoodsOut: the bills settled
    QString stockDetail;      // DetailGsO
    QString orderTable;       // GoodsOutOrder: advances taken on orders
    QString openingDebt;      // 期初欠收
    QStringList typeTexts;    // by kind: 应收款, 预收款, 预收转应收
    QStringList returnTypes;  // made by return bills; never shown nor changed here
    bool receipt;             // money comes in
    bool dueDates;            // open bills are dated by their due date (date + limitday)
    bool addRest;             // allocating the rest adds it to a line instead of replacing
    QString journalText;
    QString briefBefore, briefAfter;  // journal brief: before + partner name + after + number
    QString missingText, noLinesText, unequalText, noPartnerText;
    QString stockOwnedText, orderOwnedText;
};

const FundSide& receiptSide();
const FundSide& paymentSide();

struct FundHeader {
    QDate date;
    QString partnerCode;
    QString partnerName;  // as shown; filled from the partner table when a bill is shown
    int kind = Settle;
    double amount = 0;
    QString originalNo;  // 票号
    QString remarks;
    QString account;
    QString clerkCode;
    QString clerkName;
};

struct SettlementTotals {
    double total = 0, back = 0, bePay = 0, notPay = 0, thisPay = 0;
};

// The logic of the receipt and payment windows: the header, the settlement lines (kept here, per
// window, in place of a shared work table), the open-bill chooser's list, and the save, edit
// and delete that post partner balances, accounts and the money journal in one transaction.
class FundBill : public MoneyBill {
public:
    explicit FundBill(const FundSide& side);

    const FundSide& side() const { return m_side; }
    FundHeader header;
    // Settlement lines: BillNo, Dates, TotalSum, BackSum, BePay, DecSum, NotPay, ThisDecSum,
    // ThisPay, FundBillNo, Settle. Only ThisPay, ThisDecSum and Settle are the user's.
    data::DataSet& lines() { return m_lines; }
    // The chooser's list: IsSettle, BillNo, Dates, TotalSum, BackSum, BePay, NotPay, DecSum.
    data::DataSet& openBills() { return m_openBills; }
    SettlementTotals totals() const;

    // Commands (the rest come from bill::BillBase).
    Outcome showBill(const QString& number) override;

    // Header changes that drop lines: a new partner (unless an advance), an advance.
    void setPartner(const QString& code);
    void setKind(int kind);
    // The partner's prepaid balance.
    double prepaidBalance(const QString& code) const;

    // Fills openBills() with the partner's open bills (add and edit state only).
    Outcome chooseBills();
    // Copies the ticked open bills that are not yet lines into the lines.
    void takeChosenBills();
    // 自动收款 / 自动付款: an amount entered is settled over the lines in their order (each at
    // most what is open less its discount); without one the amount becomes all that is open and
    // every line is settled in full.
    void payAll();
    // Puts the unallocated rest of the amount into a line.
    void allocateRest(int row);
    // A line's ThisPay is cut to what is open less this discount.
    void confirmThisPay(int row);

    // Printing of the saved bill on screen: its template class (…1 settlement, …2 advance)
    // and line query; the header's is money::moneyHeaderQuery.
    QString reportClass() const;
    PrintQuery linesPrint() const;

private:
    void clearBill() override;
    // Bills made by return bills are kept by their returns alone: neither shown, navigated to,
    // edited nor deleted here.
    bool hiddenBill(const db::Record& master) const override { return madeByReturn(master); }
    QString navigationCondition() const override;
    QVariantList navigationValues() const override;
    Outcome editRefusal(const db::Record& master) override;
    Outcome deleteRefusal() override;
    void deleteWrites(const db::Record& master) override { reverseBill(master, true); }
    // The hooks of the one save: an edit takes the stored bill back whole and writes it anew.
    Outcome checkSave() override;
    void reverseStored(const db::Record& master) override { reverseBill(master, false); }
    void writeMaster(const QString& number, bool adding) override;
    void writeLines(const QString& number) override;
    void clearHeader();
    // An advance or an application of one, as the prepaid balance counts it.
    struct PrepaidEntry {
        QString number;
        QDate date;
        int kind = Advance;
        double amount = 0;
        bool entered = false;  // the bill on screen
    };
    // The partner's prepaid balance through time, without the stored bill `left` and with
    // `entered` when given: the applications it leaves unfunded (the balance below zero after
    // them) and what an application at entered's place may take at most.
    struct PrepaidUse {
        QStringList unfunded;
        double available = 0;
    };
    PrepaidUse prepaidUse(const QString& partner, const QString& left,
                          const std::optional<PrepaidEntry>& entered) const;
    // Refuses an application above the prepaid balance, and a change or delete of an advance
    // whose money applications took (naming them).
    Outcome checkPrepaid(const db::Record& stored, const std::optional<PrepaidEntry>& entered,
                         const QString& refusedText) const;
    void reverseBill(const db::Record& master, bool unlink);
    void changePartnerBalance(const QString& code, double delta) const;
    void changeDiscounts(const QString& number, int sign) const;
    db::Condition billFigures(const QString& partner, const QString& own,
                              const db::Condition& bills) const;
    db::Condition savedLines(const QString& number) const;
    double stillOwed(const QString& bill) const;
    void loadLines(const QString& number);
    bool madeByReturn(const db::Record& master) const;
    QString partnerName(const QString& code) const;

    const FundSide& m_side;
    stock::FundRows m_rows;
    data::DataSet m_lines;
    data::DataSet m_openBills;
};

}  // namespace money
