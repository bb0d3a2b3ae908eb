#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

// A refused change of the title tree (a node that is not in it, a run that does not exist).
class HeadTreeError : public std::runtime_error {
public:
    explicit HeadTreeError(const QString& text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// One cell of the multi-level title row. Siblings form a ring: the last sibling's next is the
// first, and a node alone points to itself. A host owns its children.
class THeadTreeNode {
public:
    THeadTreeNode(const QString& text, int width, int height);
    ~THeadTreeNode();  // a node without host frees its subtree
    THeadTreeNode(const THeadTreeNode&) = delete;
    THeadTreeNode& operator=(const THeadTreeNode&) = delete;

    QString text;
    int width = 0;
    int height = 0;
    THeadTreeNode* host = nullptr;
    THeadTreeNode* child = nullptr;  // first child
    THeadTreeNode* next = this;

    // A new sibling right after afterNode (which must be in this tree).
    THeadTreeNode* add(THeadTreeNode* afterNode, const QString& text, int width, int height);
    // A new last child of node (which must be in this tree).
    THeadTreeNode* addChild(THeadTreeNode* node, const QString& text, int width, int height);
    void freeAllChild();
    // Whether node is this node, a sibling of it, or in the subtree of one of them.
    bool find(const THeadTreeNode* node) const;
    // A new node that takes the place of the siblings fromNode..toNode and adopts them.
    THeadTreeNode* unite(THeadTreeNode* fromNode, THeadTreeNode* toNode, int height,
                         const QString& text);

    QList<THeadTreeNode*> children() const;
    // The earlier siblings of this node, first to last.
    QList<THeadTreeNode*> earlierSiblings() const;
    bool hasChildren() const { return child != nullptr; }
    int level() const;  // 0 directly under the root

private:
    bool findInSubtree(const THeadTreeNode* node) const;
};

// The title tree of a grid: one leaf per visible column, grouped by the "_" levels of the
// captions, with the heights of every band.
class TKZTitleTree {
public:
    struct Column {
        QString caption;
        int width = 0;
    };
    // Height of a text word-wrapped into a width; 0 when the text is empty.
    using TextHeight = std::function<int(const QString& text, int width)>;

    TKZTitleTree();
    void build(const QList<Column>& columns, const TextHeight& textHeight);

    THeadTreeNode* root() { return &m_root; }
    // The leaf of the i-th column given to build.
    THeadTreeNode* leaf(int i) const {
        return i >= 0 && i < m_leaves.size() ? m_leaves[i] : nullptr;
    }
    // Height of the whole title row.
    int titleHeight() const { return m_rootHeight - 1; }

private:
    int computeHeights(THeadTreeNode* node, const TextHeight& textHeight);

    THeadTreeNode m_root;
    QList<THeadTreeNode*> m_leaves;
    int m_rootHeight = 0;
};
