#include "components/controls/KZImeLookup.h"

#include "components/controls/KZUtils.h"

#include "platform/data/DataSet.h"
#include "platform/db/Connection.h"

#include <QHash>

namespace {
ImeLookupSources g_sources;

struct Kind {
    const char* fields;
    const char* table;
    const char* order;
    bool system;
};

const QHash<QString, Kind>& kinds() {
    static const QHash<QString, Kind> k = {
        {QStringLiteral("iitemname"),
         {"ItemName as 零件名称", "tMaterialName", "orderID,ItemName", true}},
        {QStringLiteral("icname"), {"CName as 名称", "tClient", "CName", false}},
        {QStringLiteral("iccode"), {"CCode as 编号,CName as 名称", "tClient", "CName", false}},
        {QStringLiteral("isname"), {"SName as 名称", "tSupplier", "SName", false}},
        {QStringLiteral("iscode"), {"SCode as 编号,SName as 名称", "tSupplier", "SName", false}},
        {QStringLiteral("isjname"), {"SJName as 名称", "tSupplier", "SJName", false}},
        {QStringLiteral("icjname"), {"CJName as 名称", "tClient", "CJName", false}},
        {QStringLiteral("isitemname"), {"SItemName as 名称", "tServiceItem", "SItemName", false}},
        {QStringLiteral("isitemcode"),
         {"SItemCode as 编号,SItemName as 名称", "tServiceItem", "SItemName", false}},
    };
    return k;
}
}  // namespace

void SetImeLookupSources(ImeLookupSources sources) {
    g_sources = std::move(sources);
}

bool ImeLookup::IsLookupKey(const QString& key) {
    return kinds().contains(key.toLower());
}

QString ImeLookup::SearchColumn(int inputMode, const QString& key) {
    const QString column = InputModeColumn(inputMode);
    return column.isEmpty() ? key.mid(1).left(60) : column;
}

void ImeLookup::Find(data::DataSet& out, const QString& key, int inputMode, const QString& typed) {
    Find(out, key, inputMode, typed, g_sources.system ? g_sources.system() : nullptr,
         g_sources.business ? g_sources.business() : nullptr);
}

void ImeLookup::Find(data::DataSet& out, const QString& key, int inputMode, const QString& typed,
                     db::Connection* system, db::Connection* business) {
    out.close();
    out.setFields({});
    const auto it = kinds().constFind(key.toLower());
    if (it == kinds().constEnd())
        return;
    const Kind& kind = *it;
    db::Connection* conn = kind.system ? system : business;
    const QString table = QString::fromUtf8(kind.table);
    if (!conn || !conn->hasTable(table))
        return;
    // The search column comes from the key or the mode; it must be one of the table's.
    const QString column = conn->column(table, SearchColumn(inputMode, key));
    if (column.isEmpty())
        return;
    out.load(*conn,
             QStringLiteral("select ") + QString::fromUtf8(kind.fields) + QStringLiteral(" from ") +
                 table + QStringLiteral(" where ") + column + QStringLiteral(" like ? order by ") +
                 QString::fromUtf8(kind.order) + QStringLiteral(" limit 20"),
             QVariantList{QString(typed + u'%')});
}
