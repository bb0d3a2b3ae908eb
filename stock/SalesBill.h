#pragma once

#include "stock/StockBill.h"

namespace stock {

// Header of a sales bill (销售出仓单) as the window holds it.
struct SalesHeader {
    QDate date;
    QString clientCode;
    QString clientName;  // the text shown, written into ledger and journal briefs
    QString storageCode;
    QString storageName;
    QString operationerCode;  // salesperson
    QString originalNo;       // 发票号
    int limitDay = 0;         // 收款期限
    QString formType;         // 开票类型
    QString deliAddr;         // 送货地址
    double discount = 0;      // 整单折扣 in percent
    double pay = 0;           // 收款金额, received at once
    QString account;          // 收款帐户
    double decSum = 0;        // 优惠金额
};

// The sales bill: goods issued to a client from a storage at the moving-average cost, with the
// client's price memory, the goods' last sales price and a receipt made at once.
class SalesBill : public StockBill {
public:
    SalesBill();

    SalesHeader header;

    // Receives the whole bill: payment := total − discount amount.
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
    // Puts one stored line back into stock at the cost it left with, and undoes its order
    // delivery and ledger row.
    void reverseLine(const QSqlRecord& line);
};

}  // namespace stock
