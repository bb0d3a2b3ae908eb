#pragma once

#include "stock/BillHeaderQuery.h"

namespace money {

// The header query of a money bill kind by its master table (receipt, payment, fee, other
// income and expense); an empty one for another table. A receipt or payment lists the total of
// its settlement lines; its slip prints none, so an advance without lines prints too.
const stock::BillHeaderQuery& moneyHeaderQuery(const QString& masterTable);

}  // namespace money
