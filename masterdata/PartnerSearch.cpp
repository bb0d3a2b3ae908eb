#include "masterdata/PartnerSearch.h"

#include "platform/db/Connection.h"

namespace partners {

QString table(Kind kind) {
    return kind == Kind::Supplier ? QStringLiteral("Supplier") : QStringLiteral("Client");
}

db::Condition listCondition(const QString& text, const QString& sortCode) {
    // Every field the search bar names: code, name and its search codes, category name.
    db::Condition c;
    for (const char* column : {"Id", "Name", "PY", "WB", "WBH", "SortName"})
        c.orWith(db::Condition::contains(QString::fromLatin1(column), text));
    if (!sortCode.isEmpty())
        c.orWith(db::Condition::startsWith(QStringLiteral("SortCode"), sortCode));
    return c;
}

QString modeEntry(int mode) {
    switch (mode) {
        case BySort:
            return QStringLiteral("按类别查找");
        case ByContact:
            return QStringLiteral("按l联系人查找");
        case ByTel:
            return QStringLiteral("按电话查找");
        default:
            return QStringLiteral("按编码或名称");
    }
}

QString modeCaption(int mode) {
    return mode == ByContact ? QStringLiteral("按联系人查找") : modeEntry(mode);
}

QString modeSortColumn(int mode) {
    switch (mode) {
        case BySort:
            return QStringLiteral("SortName");
        case ByContact:
            return QStringLiteral("Contact");
        case ByTel:
            return QStringLiteral("Tel");
        default:
            return QStringLiteral("Id");
    }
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
    return {QStringLiteral("select * from ") + table(kind) + where.whereClause() +
                QStringLiteral(" order by ") + modeSortColumn(mode),
            where.values()};
}

QString pickerModule(Kind kind) {
    return kind == Kind::Supplier ? QStringLiteral("FrmFindSupplier")
                                  : QStringLiteral("FrmFindClient");
}

int loadMode(const db::Connection& sys, Kind kind) {
    const int mode = sys.scalar(QStringLiteral("select OrderNo from ModuleTable where "
                                               "ModuleCode = ?"),
                                {pickerModule(kind)})
                         .toInt();
    return mode >= 0 && mode < kSearchModes ? mode : ByCodeOrName;
}

void storeMode(const db::Connection& sys, Kind kind, int mode) {
    sys.exec(QStringLiteral("update ModuleTable set OrderNo = ? where ModuleCode = ?"),
             {mode, pickerModule(kind)});
}

}  // namespace partners
