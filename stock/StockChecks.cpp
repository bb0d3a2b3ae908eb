#include "stock/StockChecks.h"

#include "platform/text/NumberFormat.h"
#include "platform/text/Round.h"

namespace stock {

QString shortText(const QString& goodsId, double stockQuantity, double shortfall) {
    return goodsId + QStringLiteral(" 库存数量不足!\n库存为:") +
           text::shortest(R(stockQuantity, 4)) + QStringLiteral(",少了") +
           text::shortest(R(shortfall, 4));
}

QString removalShortText(const QString& goodsId, double stockQuantity, double shortfall) {
    return goodsId + QStringLiteral(" 库存数量不足,不能删除!\n库存为:") +
           text::shortest(R(stockQuantity, 4)) + QStringLiteral(",少了") +
           text::shortest(R(shortfall, 4));
}

}  // namespace stock
