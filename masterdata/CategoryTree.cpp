/*
 * Reads and edits one category table (goods, clients or suppliers) chosen by Kind. Keys encode the
 * path: a child's key is its parent's key plus two digits, so a prefix test finds a whole subtree
 * and key order puts parents before children. load builds the tree from one ordered query, while
 * add, rename and remove each run in their own transaction and report failure as a message instead
 * of throwing. Rename also rewrites the name copied into master rows, and remove first asks
 * inUseMessage whether any master row sits in the subtree.
 */
#include "masterdata/CategoryTree.h"

#include "platform/db/Condition.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QHash>
#include <QSqlQuery>

namespace {
// Keys grow two characters per level below the root "00", so a parent key of 14 characters would
// give a 16-character child, which add refuses.
constexpr int kMaxKeyLength = 15;
const QString kSaveFailed = QStringLiteral("保存失败！");

// Walks down by key prefix: for parentKey "000102" it matches "0001" at this level and recurses
// into that node's children, where "000102" matches exactly. It stops at the first prefix match
// and returns null if the parent is not found there; the pointer refers into level and holds only
// while that list is unchanged.
CategoryTree::Node* findParent(QList<CategoryTree::Node>& level, const QString& parentKey) {
    for (CategoryTree::Node& n : level) {
        if (n.key == parentKey)
            return &n;
        if (parentKey.startsWith(n.key))
            return findParent(n.children, parentKey);
    }
    return nullptr;
}

// What a kind of tree names, in the order of CategoryTree::Kind: its table, the master table
// its categories sort, its caption and the refusal to delete a category still in use.
struct KindNames {
    const char16_t* table;
    const char16_t* masterTable;
    const char16_t* caption;
    const char16_t* inUse;
};
// Indexed by the Kind value, so the rows must stay in the order Goods, Client, Supplier.
constexpr KindNames kKinds[] = {
    {u"GoodsSort", u"Goods", u"商品分类", u"该类别还有商品数据,不能删除!"},
    {u"ClientSort", u"Client", u"客户分类", u"该类别还有客户数据,不能删除!"},
    {u"SupplierSort", u"Supplier", u"供应商分类", u"该类别还有供应商数据,不能删除!"},
};

const KindNames& namesOf(CategoryTree::Kind kind) {
    return kKinds[static_cast<int>(kind)];
}
}  // namespace

CategoryTree::CategoryTree(db::Connection& conn, Kind kind) : m_conn(conn), m_kind(kind) {}

QString CategoryTree::table() const {
    return QString::fromUtf16(namesOf(m_kind).table);
}

QString CategoryTree::masterTable() const {
    return QString::fromUtf16(namesOf(m_kind).masterTable);
}

QString CategoryTree::caption() const {
    return QString::fromUtf16(namesOf(m_kind).caption);
}

QList<CategoryTree::Node> CategoryTree::load() const {
    QList<Node> top;
    // The root is not stored; it is built here with an empty parent key, so top[0] is always the
    // root.
    top << Node{rootKey(), rootName(), QString(), {}};
    QSqlQuery q = m_conn.exec(QStringLiteral("select sKey, SortName, ParentKey from ") + table() +
                              QStringLiteral(" order by sKey"));
    while (q.next()) {
        Node n{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), {}};
        // Rows come in key order, so a parent is always placed before its children.
        Node* parent = n.parentKey.size() <= 2 ? &top[0] : findParent(top[0].children, n.parentKey);
        if (parent)
            parent->children << n;
        else
            top << n;  // an orphan shows beside the root
    }
    return top;
}

QList<CategoryTree::Node> CategoryTree::children(const QString& parentKey) const {
    QList<Node> out;
    QSqlQuery q = m_conn.exec(QStringLiteral("select sKey, SortName, ParentKey from ") + table() +
                                  QStringLiteral(" where ParentKey = ? order by sKey"),
                              {parentKey});
    while (q.next())
        out << Node{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), {}};
    return out;
}

QString CategoryTree::nameOf(const QString& key) const {
    if (key == rootKey())
        return rootName();
    return m_conn
        .scalar(
            QStringLiteral("select SortName from ") + table() + QStringLiteral(" where sKey = ?"),
            {key})
        .toString();
}

QString CategoryTree::add(const QString& parentKey, const QString& name, QString* newKey) {
    if (parentKey.isEmpty())
        return QStringLiteral("请选择左边父类别名称!");
    try {
        db::Transaction t(m_conn);
        const QString max = m_conn
                                .scalar(QStringLiteral("select max(sKey) from ") + table() +
                                            QStringLiteral(" where ParentKey = ?"),
                                        {parentKey})
                                .toString();
        QString key;
        if (max.isEmpty()) {
            key = parentKey + QStringLiteral("01");
        } else {
            bool ok = false;
            // The last two digits of the largest sibling give the next number: "000107" gives 7
            // and the new key parent + "08"; a parent with no children starts at "01".
            const int n = max.right(2).toInt(&ok);
            if (!ok)
                return kSaveFailed;
            // A largest sibling ending in "99" means the parent is full, so one parent takes at
            // most 99 children.
            if (n > 98)
                return QStringLiteral("该分类已用完,请重建分类!");
            key = parentKey + QStringLiteral("%1").arg(n + 1, 2, 10, QLatin1Char('0'));
        }
        if (key.size() > kMaxKeyLength)
            return QStringLiteral("分类不支持8层以上,请重新建类!");
        m_conn.exec(QStringLiteral("insert into ") + table() +
                        QStringLiteral(" (sKey, SortName, ParentKey) values (?, ?, ?)"),
                    {key, name, parentKey});
        t.commit();
        if (newKey)
            *newKey = key;
        return {};
    } catch (const db::DbError&) {
        return kSaveFailed;
    }
}

QString CategoryTree::rename(const QString& key, const QString& name) {
    // The root and an empty key return an empty text without touching the database.
    if (key.isEmpty() || key == rootKey())
        return {};
    try {
        db::Transaction t(m_conn);
        m_conn.exec(QStringLiteral("update ") + table() +
                        QStringLiteral(" set SortName = ? where sKey = ?"),
                    {name, key});
        // Master rows keep a copy of the category name; only rows whose SortCode equals this key
        // are rewritten, as rows in sub-categories carry their own category's name.
        m_conn.exec(QStringLiteral("update ") + masterTable() +
                        QStringLiteral(" set SortName = ? where SortCode = ?"),
                    {name, key});
        t.commit();
        return {};
    } catch (const db::DbError&) {
        return kSaveFailed;
    }
}

QString CategoryTree::inUseMessage(const QString& key) const {
    // The category itself and every sub-category: their keys begin with the key.
    const db::Condition c = db::Condition::startsWith(QStringLiteral("SortCode"), key);
    const bool used = m_conn
                          .scalar(QStringLiteral("select 1 from ") + masterTable() +
                                      c.whereClause() + QStringLiteral(" limit 1"),
                                  c.values())
                          .isValid();
    return used ? QString::fromUtf16(namesOf(m_kind).inUse) : QString();
}

QString CategoryTree::remove(const QString& key) {
    if (key.isEmpty() || key == rootKey())
        return {};
    const QString used = inUseMessage(key);
    if (!used.isEmpty())
        return used;
    // Each level adds exactly two digits, so a prefix match on sKey hits the node and every
    // descendant but no sibling.
    const db::Condition c = db::Condition::startsWith(QStringLiteral("sKey"), key);
    try {
        db::Transaction t(m_conn);
        m_conn.exec(QStringLiteral("delete from ") + table() + c.whereClause(), c.values());
        t.commit();
        return {};
    } catch (const db::DbError& e) {
        return e.message();
    }
}
