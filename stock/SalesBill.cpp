#include "stock/SalesBill.h"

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
const BillKind& salesKind() { return *billKindByMaster(QStringLiteral("GoodsOut")); }
}  // namespace

SalesBill::SalesBill() : StockBill(salesKind()) { ClearHeader(); }

void SalesBill::ClearHeader() {
    header = SalesHeader();
    header.date = Login().SysDate;
}

void SalesBill::ShowBill(const QSqlRecord& m) {
    header.date = QDate::fromString(m.value(QStringLiteral("Dates")).toString(), Qt::ISODate);
    header.originalNo = m.value(QStringLiteral("OriginalNo")).toString();
    header.clientCode = m.value(QStringLiteral("Client")).toString();
    header.operationerCode = m.value(QStringLiteral("Operationer")).toString();
    header.limitDay = m.value(QStringLiteral("limitDay")).toInt();
    header.account = m.value(QStringLiteral("AccountNo")).toString();
    header.pay = m.value(QStringLiteral("PaySum")).toDouble();
    header.formType = m.value(QStringLiteral("FormType")).toString();
    header.deliAddr = m.value(QStringLiteral("DeliAddr")).toString();
    header.discount = m.value(QStringLiteral("AZhe")).toDouble();
    header.decSum = m.value(QStringLiteral("DecSum")).toDouble();
    header.storageCode = lines().isEmpty() ? QString()
                                           : lines().valueAt(0, QStringLiteral("StorageNo")).toString();
    header.clientName =
        conn()
            .scalar(QStringLiteral("select Name from Client where Id = ?"), {header.clientCode})
            .toString();
    header.storageName = conn()
                             .scalar(QStringLiteral("select Name from Storage where Id = ?"),
                                     {header.storageCode})
                             .toString();
}

void SalesBill::AfterGoodsChosen() {
    const QString goods = lineText("GoodsId");
    const int priceDeci = Login().PriceDeci;
    if (const auto memory = PriceMemory::clients(conn()).find(goods, header.clientCode)) {
        setLine("Price", R(memory->price, priceDeci));
        setLine("Rebate", memory->rebate);
    } else {
        const auto goodsRow = GoodsTable(conn()).prices(goods);
        setLine("Price", R(goodsRow ? goodsRow->singlePrice : 0.0, priceDeci));
        setLine("Rebate", 0.0);
    }
    setLine("TaxRate", Login().TaxRate);
    if (header.discount > 0)
        setLine("Rebate", header.discount / 100);
    setLine("CostPrice", 0.0);
    computeLine(lines());
}

bool SalesBill::ValidateBill() {
    if (!FirstValidations(header.date))
        return false;
    if (header.clientCode.isEmpty() || header.storageCode.isEmpty()) {
        ShowInfo(QStringLiteral("请输入客户编码和仓库编码,否则不能保存!"));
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
        if (lines().valueAt(row, QStringLiteral("Quantity")).toDouble() == 0) {
            stockError(goods + QStringLiteral("数量为零,不能存盘!"));
            return false;
        }
        if (Login().IfExcess || checked.contains(goods, Qt::CaseInsensitive))
            continue;
        checked << goods;
        // All lines of the goods item count together; an edited bill's stored lines come back
        // into stock before the new ones leave.
        const double quantity =
            std::find_if(totals.begin(), totals.end(), [&](const auto& p) {
                return p.first.compare(goods, Qt::CaseInsensitive) == 0;
            })->second;
        const auto stockRow =
            GoodsStockTable(conn(), QStringLiteral("GoodsStock")).find(goods, header.storageCode);
        if (!stockRow && state() == BillState::Add) {
            stockError(goods + QStringLiteral(" 没有库存数量!"));
            return false;
        }
        const double stockQty = stockRow ? stockRow->quantity : 0;
        const double available = stockQty + storedQuantity(goods, header.storageCode);
        if (R(quantity - available, 4) > 0) {
            stockError(shortText(goods, stockQty, quantity - available));
            return false;
        }
    }
    return true;
}

void SalesBill::SaveMaster(QVariantMap& master) {
    const AutoMoneyBill receipts = AutoMoneyBill::receipt(conn());
    const AutoMoneyBill::Values money{header.date, header.clientCode, header.pay, header.account,
                                      header.operationerCode};
    const bool receiving = header.pay != 0;
    QString receiptNo;
    if (state() == BillState::Edit) {
        QSqlQuery q = conn().exec(QStringLiteral("select FundBillNo, AccountNo, PaySum from "
                                                 "GoodsOut where BillNo = ?"),
                                  {CurrentBillNo()});
        if (q.next())
            receiptNo = q.value(0).toString();
        if (!receiptNo.isEmpty()) {
            if (receiving)
                receipts.update(receiptNo, money);
            else
                receipts.remove(receiptNo);
            const QString oldAccount = q.value(1).toString();
            if (!oldAccount.isEmpty())
                poster().AccountBalance(TQMExportStock::OpOut, oldAccount, q.value(2).toDouble());
        }
    }
    if (receiptNo.isEmpty() && receiving)
        receiptNo = receipts.create(CurrentBillNo(), money);

    master[QStringLiteral("Client")] = header.clientCode;
    master[QStringLiteral("Dates")] = text::dateText(header.date);
    master[QStringLiteral("OriginalNo")] = header.originalNo;
    master[QStringLiteral("Operator")] = Login().UseName;
    master[QStringLiteral("Operationer")] = header.operationerCode;
    master[QStringLiteral("limitDay")] = header.limitDay;
    master[QStringLiteral("FormType")] = header.formType;
    master[QStringLiteral("DeliAddr")] = header.deliAddr;
    master[QStringLiteral("DecSum")] = header.decSum;
    master[QStringLiteral("TotalSum")] = amountTotal();
    master[QStringLiteral("PaySum")] = receiving ? header.pay : 0.0;
    master[QStringLiteral("AccountNo")] = receiving ? header.account : QString();
    master[QStringLiteral("FundBillNo")] = receiving ? receiptNo : QString();
    master[QStringLiteral("AZhe")] = header.discount;

    if (receiving && !header.account.isEmpty())
        poster().AccountBalance(TQMExportStock::OpIn, header.account, header.pay);
    if (state() == BillState::Edit)
        for (const QSqlRecord& line : storedLines())
            reverseLine(line);
    if (!receiptNo.isEmpty())
        poster().FundDetail(TQMExportStock::OpOut, receiptNo, {}, {}, {}, {}, {}, 0, 0, {});
    if (receiving && !header.account.isEmpty())
        poster().FundDetail(TQMExportStock::OpIn, receiptNo, header.date,
                            QStringLiteral("从") + header.clientName + QStringLiteral("收款 单号:") +
                                receiptNo,
                            header.account, header.originalNo, header.clientName, header.pay, 0,
                            QStringLiteral("销售收款"));
}

void SalesBill::PostLine(int index) {
    const LoginContext& ctx = Login();
    const QString goods = lineText("GoodsId");
    const double quantity = lineNumber("Quantity");
    const double price = lineNumber("Price");
    PriceMemory::clients(conn()).remember(goods, header.clientCode, price, lineNumber("Rebate"));
    GoodsTable(conn()).setLastSalePrice(goods, price);
    OrderLines::sales(conn()).receive(lineText("OrderNo"), goods, quantity);
    setLine("StorageNo", header.storageCode);
    setLine("ItemIndex", index);

    double costSum;
    const double savedCostPrice = lineNumber("CostPrice");
    if (state() == BillState::Edit && savedCostPrice != 0) {
        // A line saved before keeps the cost price it first got.
        costSum = R(quantity * savedCostPrice, ctx.SumDeci);
        poster().MoveAtCost(TQMExportStock::OpOut, goods, header.storageCode, quantity, costSum);
    } else {
        costSum = poster().MoveAtAverageCost(TQMExportStock::OpOut, goods, header.storageCode,
                                             quantity, lineNumber("Sums"));
        setLine("CostPrice", R(costSum / quantity, ctx.PriceDeci));
    }
    setLine("CostSum", costSum);
    poster().InOutDetail(TQMExportStock::OpOut, kind().ledgerText, header.date, CurrentBillNo(),
                         goods, header.storageCode, quantity, R(costSum / quantity, ctx.PriceDeci),
                         costSum,
                         QStringLiteral("销货【") + lineText("GoodsName") + QStringLiteral("】给【") +
                             header.clientName + QStringLiteral("】仓库:") + header.storageName,
                         index, lineNumber("Sums"));
}

void SalesBill::reverseLine(const QSqlRecord& line) {
    const QString goods = line.value(QStringLiteral("GoodsId")).toString();
    const QString storage = line.value(QStringLiteral("StorageNo")).toString();
    const double quantity = line.value(QStringLiteral("Quantity")).toDouble();
    OrderLines::sales(conn()).receive(line.value(QStringLiteral("OrderNo")).toString(), goods,
                                      -quantity);
    poster().MoveAtCost(TQMExportStock::OpIn, goods, storage, quantity,
                        line.value(QStringLiteral("CostSum")).toDouble());
    poster().DeleteInOutDetail(CurrentBillNo(), goods, storage,
                               line.value(QStringLiteral("ItemIndex")).toInt());
}

void SalesBill::UnpostLine(const QSqlRecord& line) { reverseLine(line); }

bool SalesBill::CanDelete() {
    if (AutoMoneyBill::receipt(conn()).settles(billNo())) {
        ShowInfo(QStringLiteral("单据已经开始收款,请先到收款单删除!"));
        return false;
    }
    return true;
}

}  // namespace stock
