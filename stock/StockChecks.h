#pragma once

#include <QString>

namespace stock {

// The error box of the stock and line checks (error icon, one OK button).
void stockError(const QString& text);
// goods + " 库存数量不足!", a line break, "库存为:" stock ",少了" shortfall.
QString shortText(const QString& goodsId, double stockQuantity, double shortfall);

}  // namespace stock
