#pragma once

#include <QString>

namespace stock {

// goods + " 库存数量不足!", a line break, "库存为:" stock ",少了" shortfall.
QString shortText(const QString& goodsId, double stockQuantity, double shortfall);
// The same said of a delete.
QString removalShortText(const QString& goodsId, double stockQuantity, double shortfall);

}  // namespace stock
