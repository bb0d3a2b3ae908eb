#include "masterdata/GoodsSearch.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace GoodsSearch {

namespace {
// Only Goods.Id has an index, and its prefix test always stands in an "or" with contains tests:
// no prefix test here can use an index, so none makes the statement be planned per text.
db::Condition prefix(const QString& column, const QString& text) {
    return db::Condition::startsWith(column, text, false);
}

const QString kPickerModule = QStringLiteral("FrmFindGoods");
const QString kColumns = QStringLiteral(
    "Id,Id1,Name,Unit,SortCode,Factory,Package,Positions,SortName,Supplier,PY,WB,WBH");

// Narrows a condition on the goods columns to the items whose trigram index holds the text in one
// of those columns. The condition itself still decides, so the rows are the same as without the
// index; texts under three characters have no trigram and are left to the condition alone.
db::Condition indexed(const db::Condition& condition, const QStringList& columns,
                      const QString& text) {
    if (text.toUcs4().size() < 3)
        return condition;
    QString phrase = text;
    phrase.replace(u'"', QStringLiteral("\"\""));
    const QString match = u'{' + columns.join(u' ') + QStringLiteral("} : \"") + phrase + u'"';
    db::Condition c(QStringLiteral("Id in (select g.Id from GoodsFts f join Goods g on g.AutoId "
                                   "= f.rowid where GoodsFts match ?)"),
                    {match});
    c.andWith(condition);
    return c;
}
}  // namespace

db::Condition listCondition(const QString& text, const QString& categoryKey) {
    // Every field the search bar names: codes, name and its search codes, category name.
    QStringList columns;
    db::Condition c;
    for (const char16_t* column : {u"Id", u"Id1", u"Name", u"SortName", u"py", u"wb", u"wbh"}) {
        c.orWith(db::Condition::contains(QString::fromUtf16(column), text));
        columns << QString::fromUtf16(column);
    }
    c = indexed(c, columns, text);
    // The barcode is not in the trigram index: a scanned code is looked up beside it.
    if (!text.isEmpty())
        c.orWith(db::Condition::contains(QStringLiteral("Barcode"), text));
    if (!categoryKey.isEmpty())
        c.orWith(prefix(QStringLiteral("SortCode"), categoryKey));
    return c;
}

const QList<Mode>& modes() {
    static const QList<Mode> all = {
        {QStringLiteral("按编码或名称"), QStringLiteral("按编码或名称"), QStringLiteral("Id")},
        {QStringLiteral("按类别查找"), QStringLiteral("按类别查找"), QStringLiteral("SortName")},
        {QStringLiteral("按产地查找"), QStringLiteral("按产地查找"), QStringLiteral("Factory")},
        {QStringLiteral("按货位查找"), QString(), QStringLiteral("Positions")},
        {QStringLiteral("按简码查找"), QStringLiteral("按简码查找"), QStringLiteral("Id1")},
        {QStringLiteral("按供方查找"), QStringLiteral("按供应商查找"), QStringLiteral("Supplier")},
    };
    return all;
}

namespace {
int known(int number) {
    return number < 0 || number >= modes().size() ? 0 : number;
}
}  // namespace

const Mode& mode(int number) {
    return modes()[known(number)];
}

db::Condition modeCondition(int number, const QString& text) {
    using db::Condition;
    const auto one = [&](const QString& column, Condition c) { return indexed(c, {column}, text); };
    switch (known(number)) {
        case 1:
            return one(QStringLiteral("SortName"),
                       Condition::contains(QStringLiteral("SortName"), text));
        case 2:
            return one(QStringLiteral("Factory"),
                       Condition::contains(QStringLiteral("Factory"), text));
        case 3:
            return one(QStringLiteral("Positions"), prefix(QStringLiteral("Positions"), text));
        case 4:
            return one(QStringLiteral("Id1"), prefix(QStringLiteral("Id1"), text));
        case 5:
            return one(QStringLiteral("Supplier"), prefix(QStringLiteral("Supplier"), text));
        default: {
            Condition c = prefix(QStringLiteral("Id"), text);
            QStringList columns{QStringLiteral("Id")};
            for (const char16_t* column : {u"Name", u"PY", u"WB", u"WBH"}) {
                c.orWith(Condition::contains(QString::fromUtf16(column), text));
                columns << QString::fromUtf16(column);
            }
            const Condition any =
                indexed(Condition(u'(' + c.sql() + u')', c.values()), columns, text);
            return Condition(u'(' + any.sql() + u')', any.values());
        }
    }
}

Query candidates(int number, const QString& text, const QString& categoryKey) {
    db::Condition where(QStringLiteral("coalesce(IsStop, 0) = 0"));
    if (!categoryKey.isEmpty())
        where.andWith(prefix(QStringLiteral("SortCode"), categoryKey));
    if (!text.isEmpty())
        where.andWith(modeCondition(number, text));
    return {QStringLiteral("select ") + kColumns + QStringLiteral(" from QueryGoods") +
                where.whereClause() + QStringLiteral(" order by ") + mode(number).column +
                QStringLiteral(", Id limit %1").arg(kMaxCandidates),
            where.values()};
}

Query candidatesWithStock(int number, const QString& text, const QString& categoryKey,
                          const QString& storageNo) {
    Query q = candidates(number, text, categoryKey);
    QString stock =
        QStringLiteral("select sum(s.Quantity) from GoodsStock s where s.GoodsId = g.Id");
    QVariantList values;
    if (!storageNo.isEmpty()) {
        stock += QStringLiteral(" and s.StorageNo = ?");
        values << storageNo;
    }
    values << q.values;
    return {QStringLiteral("select 0 as Tick, g.*, coalesce((") + stock +
                QStringLiteral("), 0) as Quantity from (") + q.sql +
                QStringLiteral(") g order by g.") + mode(number).column + QStringLiteral(", g.Id"),
            values};
}

int storedMode(const db::Connection& sys) {
    const int n = sys.scalar(QStringLiteral("select OrderNo from ModuleTable where ModuleCode = ?"),
                             {kPickerModule})
                      .toInt();
    return known(n);
}

void storeMode(const db::Connection& sys, int number) {
    sys.exec(QStringLiteral("update ModuleTable set OrderNo = ? where ModuleCode = ?"),
             {number, kPickerModule});
}

QString stockSql() {
    return QStringLiteral(
        "select a.GoodsId, b.Name as StorageName, sum(a.Quantity) as Quantity "
        "from GoodsStock a, Storage b where a.StorageNo = b.Id and a.GoodsId = ? "
        "group by a.GoodsId, b.Name");
}

}  // namespace GoodsSearch
