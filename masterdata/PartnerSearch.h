#pragma once

#include "masterdata/PartnerRecord.h"
#include "platform/db/Condition.h"

#include <QString>

namespace db {
class Connection;
}

// The searches of the supplier and client lists and pickers.
namespace partners {

using Kind = PartnerRecord::Kind;

// "Supplier" or "Client".
QString table(Kind kind);

// The list's quick search: the code, name, its search codes (pinyin, wubi) or category name
// contains the text, or (with a category code) the partner is in that category or one below it.
db::Condition listCondition(const QString& text, const QString& sortCode);

// The picker's search modes: by code or name, by category, by contact, by telephone.
enum SearchMode { ByCodeOrName = 0, BySort = 1, ByContact = 2, ByTel = 3 };
constexpr int kSearchModes = 4;

// The mode's menu entry and button caption.
QString modeEntry(int mode);
QString modeCaption(int mode);
// The column the picker sorts by in the mode.
QString modeSortColumn(int mode);
// The mode's condition on the search text: codes and telephones match from their start, the
// other columns anywhere.
db::Condition modeCondition(int mode, const QString& text);
// The category condition of the picker: the category or any below it.
db::Condition sortCondition(const QString& sortCode);

// The rows a picker offers: partners not stopped, within the category and the search condition
// (either may be empty), ordered by the mode's column.
struct PickerQuery {
    QString sql;
    QVariantList values;
};
PickerQuery pickerQuery(Kind kind, int mode, const db::Condition& sort,
                        const db::Condition& search);

// The code of the one partner the picker in the mode would offer for a typed text, so that it is
// taken without the picker; empty when none or several.
QString onlyMatch(const db::Connection& conn, Kind kind, int mode, const QString& text);

// The picker's last mode, kept for every user in the system database's module row
// ("FrmFindSupplier" / "FrmFindClient"); 0 without a row or for an unknown value.
QString pickerModule(Kind kind);
int loadMode(const db::Connection& sys, Kind kind);
void storeMode(const db::Connection& sys, Kind kind, int mode);

}  // namespace partners
