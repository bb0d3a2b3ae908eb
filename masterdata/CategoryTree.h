#pragma once

#include <QList>
#include <QString>

namespace db {
class Connection;
}

// One category hierarchy (goods, clients or suppliers). A node's key is its parent's key
// followed by two digits; the unstored root "全部" has the key "00".
class CategoryTree {
public:
    enum class Kind { Goods, Client, Supplier };

    struct Node {
        QString key;
        QString name;
        QString parentKey;
        QList<Node> children;
    };

    CategoryTree(db::Connection& conn, Kind kind);

    static QString rootKey() { return QStringLiteral("00"); }
    static QString rootName() { return QStringLiteral("全部"); }
    QString table() const;
    // The window's caption: 商品分类, 客户分类, 供应商分类.
    QString caption() const;

    // The whole hierarchy: the root with its children, then the rows whose parent is missing
    // (shown beside the root).
    QList<Node> load() const;
    // The children of a node, in key order.
    QList<Node> children(const QString& parentKey) const;
    QString nameOf(const QString& key) const;

    // Each returns an empty text on success, otherwise the message to show (nothing changed).
    QString add(const QString& parentKey, const QString& name, QString* newKey = nullptr);
    // Also carries the new name into the goods, client or supplier rows filed under the key.
    QString rename(const QString& key, const QString& name);
    // Deletes the node and all its sub-categories unless a row is still filed under them.
    QString remove(const QString& key);
    // The message when rows are still filed under the category or its sub-categories.
    QString inUseMessage(const QString& key) const;

private:
    QString masterTable() const;

    db::Connection& m_conn;
    Kind m_kind;
};
