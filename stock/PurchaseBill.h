#pragma once

#include "stock/StockBill.h"

namespace stock {

// Header of a purchase bill (进货入仓单) as the window holds it.
struct PurchaseHeader {
    QDate date;
    QString supplierCode;
    QString supplierName;  // the text shown, written into ledger and journal briefs
    QString storageCode;
    QString storageName;
    QString operationerCode;
    QString originalNo;  // 票号
    QString formType;    // 开票类型
    double discount = 0; // 整单折扣 in percent
    double decSum = 0;   // 优惠金额
    double pay = 0;      // 付款金额, paid at once
    QString account;     // 付款帐户
};

// The purchase bill: goods received from a supplier into a storage at the line amounts, with the
// supplier's price memory, the goods' last purchase price and a payment made at once.
class PurchaseBill : public StockBill {
public:
    PurchaseBill();

    PurchaseHeader header;

    // Pays the whole bill: an empty discount amount stays 0, payment := total − discount.
    void payAll() { header.pay = amountTotal() - header.decSum; }

protected:
    bool ValidateBill() override;
    void SaveMaster(QVariantMap& master) override;
    void PostLine(int index) override;
    void UnpostLine(const QSqlRecord& line) override;
    bool CanDelete() override;
    void ShowBill(const QSqlRecord& master) override;
    void ClearHeader() override;
    void AfterGoodsChosen() override;

private:
    // Takes one stored line out of stock, its order and the ledger.
    void reverseLine(const QSqlRecord& line);
};

}  // namespace stock
