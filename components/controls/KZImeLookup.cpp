/*
 * Runs the look-up window's query. A lower-cased key picks a kind from a fixed table that gives
 * the selected fields, the table, the sort order and the standard search column. The input mode,
 * or else that standard column, names the search column. Rows whose search column starts with the
 * typed text are loaded, at most 20, from the business database registered through
 * SetImeLookupSources.
 */
#include "components/controls/KZImeLookup.h"

#include "platform/text/KZUtils.h"

#include "platform/data/DataSet.h"
#include "platform/db/Condition.h"
#include "platform/db/Connection.h"

#include <QHash>

namespace {
ImeLookupSources g_sources;

// The look-up kinds read this system's own master-data tables: clients, suppliers and goods.
struct Kind {
    // A field list with display aliases, pasted verbatim after "select".
    const char* fields;
    const char* table;
    const char* order;
    const char* standard;  // searched in standard mode
};

const QHash<QString, Kind>& kinds() {
    static const QHash<QString, Kind> k = {
        {QStringLiteral("iitemname"), {"Name as 商品名称", "Goods", "Name", "Name"}},
        {QStringLiteral("icname"), {"Name as 名称", "Client", "Name", "Name"}},
        {QStringLiteral("iccode"), {"Id as 编号,Name as 名称", "Client", "Name", "Id"}},
        {QStringLiteral("isname"), {"Name as 名称", "Supplier", "Name", "Name"}},
        {QStringLiteral("iscode"), {"Id as 编号,Name as 名称", "Supplier", "Name", "Id"}},
        {QStringLiteral("isjname"), {"Name as 名称", "Supplier", "Name", "Name"}},
        {QStringLiteral("icjname"), {"Name as 名称", "Client", "Name", "Name"}},
        {QStringLiteral("isitemname"), {"Name as 名称", "Goods", "Name", "Name"}},
        {QStringLiteral("isitemcode"), {"Id as 编号,Name as 名称", "Goods", "Name", "Id"}},
    };
    return k;
}
}  // namespace

void SetImeLookupSources(ImeLookupSources sources) {
    g_sources = std::move(sources);
}

const ImeLookupSources& CurrentImeLookupSources() {
    return g_sources;
}

bool ImeLookup::IsLookupKey(const QString& key) {
    // Keys are stored lower-case, so "ICName" and "icname" both match.
    return kinds().contains(key.toLower());
}

QString ImeLookup::SearchColumn(int inputMode, const QString& key) {
    const QString column = InputModeColumn(inputMode);
    if (!column.isEmpty())
        return column;
    const auto it = kinds().constFind(key.toLower());
    // When the mode gives no column, "ICCode" yields "Id". A key that is no kind falls back to its
    // text after the first character, at most 60 characters, so "IFooBar" gives "FooBar".
    return it == kinds().constEnd() ? key.mid(1).left(60) : QString::fromUtf8(it->standard);
}

void ImeLookup::Find(data::DataSet& out, const QString& key, int inputMode, const QString& typed) {
    // Unregistered sources pass null connections, which yield no rows.
    Find(out, key, inputMode, typed, g_sources.system ? g_sources.system() : nullptr,
         g_sources.business ? g_sources.business() : nullptr);
}

void ImeLookup::Find(data::DataSet& out, const QString& key, int inputMode, const QString& typed,
                     db::Connection* system, db::Connection* business) {
    // Closing and clearing the fields first means every early return leaves out empty.
    out.close();
    out.setFields({});
    const auto it = kinds().constFind(key.toLower());
    if (it == kinds().constEnd())
        return;
    const Kind& kind = *it;
    Q_UNUSED(system);
    // Only the business database is queried; the system connection is not used.
    db::Connection* conn = business;
    const QString table = QString::fromUtf8(kind.table);
    if (!conn || !conn->hasTable(table))
        return;
    // The search column comes from the key or the mode; it must be one of the table's.
    const QString column = conn->column(table, SearchColumn(inputMode, key));
    if (column.isEmpty())
        return;
    // What was typed is matched as it stands: a "%" or "_" in it is no wildcard.
    const db::Condition match = db::Condition::startsWith(column, typed);
    // Example: "ICCode" builds "select Id as 编号,Name as 名称 from Client", then the condition's
    // where clause, then "order by Name limit 20". The typed text goes in as the condition's
    // values rather than into the statement text.
    out.load(*conn,
             QStringLiteral("select ") + QString::fromUtf8(kind.fields) + QStringLiteral(" from ") +
                 table + match.whereClause() + QStringLiteral(" order by ") +
                 QString::fromUtf8(kind.order) + QStringLiteral(" limit 20"),
             match.values());
}
