/*
 * Builds the search conditions and picker SQL for suppliers and clients. It covers the list's
 * quick search, each picker mode's condition on typed text and its sort column, and a check for a
 * single match so the picker can be skipped. The picker's last mode is kept in the system
 * database.
 */
#include "masterdata/PartnerSearch.h"

#include "platform/db/Connection.h"

#include <QSqlQuery>
#include <QStringList>

namespace partners {

QString table(Kind kind) {
    return kind == Kind::Supplier ? QStringLiteral("Supplier") : QStringLiteral("Client");
}

db::Condition listCondition(const QString& text, const QString& sortCode) {
    // Every field the search bar names: code, name and its search codes, category name.
    db::Condition c;
    // The terms are joined by or, so a row matching the text in any one column passes.
    for (const char* column : {"Id", "Name", "PY", "WB", "WBH", "SortName"})
        c.orWith(db::Condition::contains(QString::fromLatin1(column), text));
    // The category is or-ed too, so it widens the quick search rather than narrowing it.
    if (!sortCode.isEmpty())
        c.orWith(db::Condition::startsWith(QStringLiteral("SortCode"), sortCode));
    return c;
}

namespace {
// Per search mode, in the order of SearchMode: its menu entry and the column it sorts by.
struct ModeNames {
    const char16_t* entry;
    const char16_t* sortColumn;
};
// The array is indexed by SearchMode, so these entries must stay in the order of the enum values 0
// to 3.
constexpr ModeNames kModes[] = {
    {u"按编码或名称", u"Id"},
    {u"按类别查找", u"SortName"},
    {u"按l联系人查找", u"Contact"},
    {u"按电话查找", u"Tel"},
};

// Any other number searches by code or name.
const ModeNames& modeNames(int mode) {
    // An out-of-range mode such as -1 or 7 falls back to index 0, code or name.
    return kModes[mode >= BySort && mode <= ByTel ? mode : ByCodeOrName];
}
}  // namespace

QString modeEntry(int mode) {
    return QString::fromUtf16(modeNames(mode).entry);
}

QString modeCaption(int mode) {
    // The contact caption is its own literal rather than the menu entry.
    return mode == ByContact ? QStringLiteral("按联系人查找") : modeEntry(mode);
}

QString modeSortColumn(int mode) {
    return QString::fromUtf16(modeNames(mode).sortColumn);
}

db::Condition modeCondition(int mode, const QString& text) {
    using db::Condition;
    switch (mode) {
        case BySort:
            return Condition::contains(QStringLiteral("SortName"), text);
        case ByContact:
            return Condition::contains(QStringLiteral("Contact"), text);
        case ByTel:
            return Condition::startsWith(QStringLiteral("Tel"), text);
        default: {
            Condition c = Condition::startsWith(QStringLiteral("Id"), text);
            for (const char* column : {"Name", "PY", "WB", "WBH"})
                c.orWith(Condition::contains(QString::fromLatin1(column), text));
            return c;
        }
    }
}

db::Condition sortCondition(const QString& sortCode) {
    if (sortCode.isEmpty())
        return {};
    return db::Condition::startsWith(QStringLiteral("SortCode"), sortCode);
}

PickerQuery pickerQuery(Kind kind, int mode, const db::Condition& sort,
                        const db::Condition& search) {
    // The category narrows the whole search, not its last term (andWith groups both sides).
    db::Condition where(QStringLiteral("coalesce(IsStop, 0) = 0"));
    where.andWith(sort).andWith(search);
    // A null IsStop counts as not stopped.
    return {QStringLiteral("select * from ") + table(kind) + where.whereClause() +
                QStringLiteral(" order by ") + modeSortColumn(mode),
            where.values()};
}

QString onlyMatch(const db::Connection& conn, Kind kind, int mode, const QString& text) {
    if (text.trimmed().isEmpty())
        return {};
    const PickerQuery q = pickerQuery(kind, mode, {}, modeCondition(mode, text));
    // At most two rows are read: one code is the match, while zero or two rows give empty. For
    // example, "A0" matching both A01 and A02 gives empty.
    QSqlQuery rows = conn.exec(
        QStringLiteral("select Id from (") + q.sql + QStringLiteral(") limit 2"), q.values);
    QStringList codes;
    while (rows.next())
        codes << rows.value(0).toString();
    return codes.size() == 1 ? codes.first() : QString();
}

QString pickerModule(Kind kind) {
    return kind == Kind::Supplier ? QStringLiteral("FrmFindSupplier")
                                  : QStringLiteral("FrmFindClient");
}

int loadMode(const db::Connection& sys, Kind kind) {
    // A missing row gives an invalid value whose toInt is 0, and any value outside 0 to 3 also
    // falls back to code or name.
    const int mode = sys.scalar(QStringLiteral("select OrderNo from ModuleTable where "
                                               "ModuleCode = ?"),
                                {pickerModule(kind)})
                         .toInt();
    return mode >= 0 && mode < kSearchModes ? mode : ByCodeOrName;
}

void storeMode(const db::Connection& sys, Kind kind, int mode) {
    // Only an existing module row is updated; without one, the mode is not kept.
    sys.exec(QStringLiteral("update ModuleTable set OrderNo = ? where ModuleCode = ?"),
             {mode, pickerModule(kind)});
}

}  // namespace partners
