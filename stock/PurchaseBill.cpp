#include "stock/PurchaseBill.h"

#include "app/base/Function.h"
#include "app/base/LoginContext.h"
#include "masterdata/GoodsTable.h"
#include "platform/text/DateText.h"
#include "platform/text/Round.h"
#include "stock/AutoMoneyBill.h"
#include "stock/GoodsStockTable.h"
#include "stock/LineAmounts.h"
#include "stock/OrderLines.h"
#include "stock/PriceMemory.h"
#include "stock/StockChecks.h"

#include <QSqlQuery>

namespace stock {

namespace {
const BillKind& purchaseKind() { return *billKindByMaster(QStringLiteral("GoodsIn")); }
const QString kStock = QStringLiteral("GoodsStock");
}  // namespace

PurchaseBill::PurchaseBill() : StockBill(purchaseKind()) { ClearHeader(); }

void PurchaseBill::ClearHeader() {
    header = PurchaseHeader();
    header.date = Login().SysDate;
}

void PurchaseBill::ShowBill(const QSqlRecord& m) {
    header.date = QDate::fromString(m.value(QStringLiteral("Dates")).toString(), Qt::ISODate);
    header.originalNo = m.value(QStringLiteral("OriginalNo")).toString();
    header.supplierCode = m.value(QStringLiteral("Supplier")).toString();
    header.operationerCode = m.value(QStringLiteral("Operationer")).toString();
    header.account = m.value(QStringLiteral("AccountNo")).toString();
    header.pay = m.value(QStringLiteral("PaySum")).toDouble();
    header.formType = m.value(QStringLiteral("FormType")).toString();
    header.discount = m.value(QStringLiteral("AZhe")).toDouble();
    header.decSum = m.value(QStringLiteral("DecSum")).toDouble();
    header.storageCode = lines().isEmpty() ? QString()
                                           : lines().valueAt(0, QStringLiteral("StorageNo")).toString();
    header.supplierName = conn()
                              .scalar(QStringLiteral("select Name from Supplier where Id = ?"),
                                      {header.supplierCode})
                              .toString();
    header.storageName = conn()
                             .scalar(QStringLiteral("select Name from Storage where Id = ?"),
                                     {header.storageCode})
                             .toString();
}

void PurchaseBill::AfterGoodsChosen() {
    const QString goods = lineText("GoodsId");
    const int priceDeci = Login().PriceDeci;
    if (const auto memory = PriceMemory::suppliers(conn()).find(goods, header.supplierCode)) {
        setLine("Price", R(memory->price, priceDeci));
        setLine("Rebate", memory->rebate);
    } else {
        const auto goodsRow = GoodsTable(conn()).prices(goods);
        setLine("Price", R(goodsRow ? goodsRow->inPrice : 0.0, priceDeci));
        setLine("Rebate", 0.0);
    }
    setLine("TaxRate", Login().TaxRate);
    if (header.discount > 0)
        setLine("Rebate", header.discount / 100);
    setLine("CostPrice", 0.0);
    computeLine(lines());
}

bool PurchaseBill::ValidateBill() {
    if (!FirstValidations(header.date))
        return false;
    if (header.supplierCode.isEmpty() || header.storageCode.isEmpty()) {
        ShowInfo(QStringLiteral("请输入供应商和仓库,否则不能保存!"));
        return false;
    }
    if (lines().isEmpty()) {
        ShowInfo(QStringLiteral("请输入业务明细数据,否则不能保存!"));
        return false;
    }
    const auto totals = quantitiesByGoods();
    QStringList checked;
    for (int row = 0; row < lines().recordCount(); ++row) {
        const QString goods = lines().valueAt(row, QStringLiteral("GoodsId")).toString();
        if (lines().valueAt(row, QStringLiteral("Quantity")).toDouble() == 0 ||
            lines().valueAt(row, QStringLiteral("Price")).toDouble() == 0) {
            stockError(goods + QStringLiteral("数量或单价为零,不能存盘!"));
            return false;
        }
        if (Login().IfExcess || checked.contains(goods, Qt::CaseInsensitive))
            continue;
        checked << goods;
        // All lines of the goods item count together against the stock as it will be once the
        // stored lines are reversed.
        const double quantity =
            std::find_if(totals.begin(), totals.end(), [&](const auto& p) {
                return p.first.compare(goods, Qt::CaseInsensitive) == 0;
            })->second;
        const auto row0 = GoodsStockTable(conn(), kStock).find(goods, header.storageCode);
        const double stockQty = row0 ? row0->quantity : 0;
        const double stored = storedQuantity(goods, header.storageCode);
        const double after = stockQty - stored + quantity;
        if (R(after, 4) < 0) {
            if (!row0 && state() == BillState::Add)
                stockError(goods + QStringLiteral(" 没有库存数量!"));
            else
                stockError(shortText(goods, stockQty, -after));
            return false;
        }
    }
    return true;
}

void PurchaseBill::SaveMaster(QVariantMap& master) {
    const LoginContext& ctx = Login();
    const AutoMoneyBill payments = AutoMoneyBill::payment(conn());
    const AutoMoneyBill::Values money{header.date, header.supplierCode, header.pay,
                                      header.account, header.operationerCode};
    const bool paying = header.pay != 0;
    QString payNo;
    if (state() == BillState::Edit) {
        QSqlQuery q = conn().exec(QStringLiteral("select FundBillNo, AccountNo, PaySum from "
                                                 "GoodsIn where BillNo = ?"),
                                  {CurrentBillNo()});
        if (q.next())
            payNo = q.value(0).toString();
        if (!payNo.isEmpty()) {
            if (paying)
                payments.update(payNo, money);
            else
                payments.remove(payNo);
            const QString oldAccount = q.value(1).toString();
            if (!oldAccount.isEmpty())
                poster().AccountBalance(TQMExportStock::OpIn, oldAccount, q.value(2).toDouble());
        }
    }
    if (payNo.isEmpty() && paying)
        payNo = payments.create(CurrentBillNo(), money);

    master[QStringLiteral("Supplier")] = header.supplierCode;
    master[QStringLiteral("Dates")] = text::dateText(header.date);
    master[QStringLiteral("OriginalNo")] = header.originalNo;
    master[QStringLiteral("Operator")] = ctx.UseName;
    master[QStringLiteral("Operationer")] = header.operationerCode;
    master[QStringLiteral("FormType")] = header.formType;
    master[QStringLiteral("AZhe")] = header.discount;
    master[QStringLiteral("DecSum")] = header.decSum;
    master[QStringLiteral("TotalSum")] = amountTotal();
    master[QStringLiteral("PaySum")] = paying ? header.pay : 0.0;
    master[QStringLiteral("AccountNo")] = paying ? header.account : QString();
    master[QStringLiteral("FundBillNo")] = paying ? payNo : QString();

    if (paying && !header.account.isEmpty())
        poster().AccountBalance(TQMExportStock::OpOut, header.account, header.pay);
    if (state() == BillState::Edit)
        for (const QSqlRecord& line : storedLines())
            reverseLine(line);
    if (!payNo.isEmpty())
        poster().FundDetail(TQMExportStock::OpOut, payNo, {}, {}, {}, {}, {}, 0, 0, {});
    if (paying && !header.account.isEmpty())
        poster().FundDetail(TQMExportStock::OpIn, payNo, header.date,
                            QStringLiteral("进货付款给【") + header.supplierName +
                                QStringLiteral("】单号:") + payNo,
                            header.account, header.originalNo, header.supplierName, 0,
                            header.pay, QStringLiteral("进货付款"));
}

void PurchaseBill::PostLine(int index) {
    const LoginContext& ctx = Login();
    const QString goods = lineText("GoodsId");
    const double quantity = lineNumber("Quantity");
    const double price = lineNumber("Price");
    const double sums = lineNumber("Sums");
    PriceMemory::suppliers(conn()).remember(goods, header.supplierCode, price,
                                            lineNumber("Rebate"));
    GoodsTable(conn()).setLastInPrice(goods, price);
    OrderLines::purchase(conn()).receive(lineText("OrderNo"), goods, quantity);
    setLine("StorageNo", header.storageCode);
    setLine("CostPrice", price);
    setLine("CostSum", sums);
    setLine("ItemIndex", index);

    const GoodsStockTable stockTable(conn(), kStock);
    if (const auto row = stockTable.find(goods, header.storageCode)) {
        const double n = row->quantity + quantity;
        // A purchase that empties the stock exactly takes the mean of the two prices.
        const double costPrice = !sameAt(n, 0, 4) ? R((row->costSum + sums) / n, ctx.PriceDeci)
                                                  : (price + row->costPrice) / 2;
        stockTable.add(row->id, quantity, costPrice, sums);
    } else {
        stockTable.insert(goods, header.storageCode, quantity, R(sums / quantity, ctx.PriceDeci),
                          sums);
    }
    poster().InOutDetail(TQMExportStock::OpIn, kind().ledgerText, header.date, CurrentBillNo(),
                         goods, header.storageCode, quantity, R(sums / quantity, ctx.PriceDeci),
                         sums,
                         QStringLiteral("从【") + header.supplierName + QStringLiteral("】进货【") +
                             lineText("GoodsName") + QStringLiteral("】仓库:") + header.storageName,
                         index, sums);
}

void PurchaseBill::reverseLine(const QSqlRecord& line) {
    const QString goods = line.value(QStringLiteral("GoodsId")).toString();
    const QString storage = line.value(QStringLiteral("StorageNo")).toString();
    const double quantity = line.value(QStringLiteral("Quantity")).toDouble();
    const double sums = line.value(QStringLiteral("Sums")).toDouble();
    OrderLines::purchase(conn()).receive(line.value(QStringLiteral("OrderNo")).toString(), goods,
                                         -quantity);
    const GoodsStockTable stockTable(conn(), kStock);
    if (const auto row = stockTable.find(goods, storage)) {
        const double rest = row->quantity - quantity;
        const double costPrice = !sameAt(rest, 0, 4)
                                     ? R((row->costSum - sums) / rest, Login().PriceDeci)
                                     : row->costPrice;
        stockTable.add(row->id, -quantity, costPrice, -sums);
    } else {
        // The row the line once raised is gone: keep stock and ledger in step all the same.
        stockTable.insert(goods, storage, -quantity, line.value(QStringLiteral("Price")).toDouble(),
                          -sums);
    }
    poster().DeleteInOutDetail(CurrentBillNo(), goods, storage,
                               line.value(QStringLiteral("ItemIndex")).toInt());
}

void PurchaseBill::UnpostLine(const QSqlRecord& line) { reverseLine(line); }

bool PurchaseBill::CanDelete() {
    if (AutoMoneyBill::payment(conn()).settles(billNo())) {
        ShowInfo(QStringLiteral("单据已经开始付款,请先到付款单删除!"));
        return false;
    }
    return true;
}

}  // namespace stock
