/*
 * Keeps the multi-level title row of a grid as a tree of THeadTreeNode cells whose siblings form
 * rings, and builds it from column captions. TKZTitleTree::build puts one leaf per column under
 * its root, then calls unite again and again to fold runs of adjacent sibling leaves that share a
 * first "_" segment under a new group node, one level per pass. computeHeights then sizes every
 * band from the word-wrapped texts. Structural changes check find first, so a node outside the
 * tree is refused with HeadTreeError.
 */
#include "components/data/KZHeadTree.h"

#include <algorithm>

THeadTreeNode::THeadTreeNode(const QString& t, int w, int h) : text(t), width(w), height(h) {}

// Only a detached node frees its subtree: freeAllChild clears host on each child before deleting
// it, so the child's destructor calls freeAllChild again, which returns at once because that
// child's pointer was already cleared.
THeadTreeNode::~THeadTreeNode() {
    if (!host)
        freeAllChild();
}

void THeadTreeNode::freeAllChild() {
    if (!child)
        return;
    const QList<THeadTreeNode*> kids = children();
    child = nullptr;
    for (THeadTreeNode* k : kids) {
        k->freeAllChild();
        k->host = nullptr;
        k->next = k;
        delete k;
    }
}

QList<THeadTreeNode*> THeadTreeNode::children() const {
    QList<THeadTreeNode*> out;
    if (!child)
        return out;
    THeadTreeNode* n = child;
    do {
        out << n;
        n = n->next;
    } while (n != child);
    return out;
}

QList<THeadTreeNode*> THeadTreeNode::earlierSiblings() const {
    QList<THeadTreeNode*> out;
    if (!host)
        return out;
    // Walks from the host's first child and stops at this node, or at the end of the ring when
    // this node is not among the host's children.
    for (THeadTreeNode* n = host->child; n && n != this; n = n->next) {
        out << n;
        if (n->next == host->child)
            break;
    }
    return out;
}

int THeadTreeNode::level() const {
    // Starts at -1 so a child of the root counts 0: its host is the root, whose host is null. The
    // root itself gives -1 and is clamped to 0.
    int l = -1;
    for (const THeadTreeNode* h = host; h; h = h->host)
        ++l;
    return std::max(l, 0);
}

bool THeadTreeNode::findInSubtree(const THeadTreeNode* node) const {
    if (this == node)
        return true;
    return child && child->find(node);
}

bool THeadTreeNode::find(const THeadTreeNode* node) const {
    const THeadTreeNode* n = this;
    do {
        if (n->findInSubtree(node))
            return true;
        n = n->next;
    } while (n != this);
    return false;
}

THeadTreeNode* THeadTreeNode::add(THeadTreeNode* afterNode, const QString& t, int w, int h) {
    if (!afterNode || !find(afterNode))
        throw HeadTreeError((afterNode ? afterNode->text : QString()) + u"结点不存在");
    auto* n = new THeadTreeNode(t, w, h);
    n->host = afterNode->host;
    n->next = afterNode->next;
    afterNode->next = n;
    return n;
}

THeadTreeNode* THeadTreeNode::addChild(THeadTreeNode* node, const QString& t, int w, int h) {
    if (!node || !find(node))
        throw HeadTreeError(QStringLiteral("Node not in Tree"));
    auto* n = new THeadTreeNode(t, w, h);
    n->host = node;
    // A first child keeps its default next, itself, forming a ring of one; later children go after
    // the last node, found as the one whose next is the first child, so children() returns them in
    // insertion order.
    if (!node->child) {
        node->child = n;
    } else {
        THeadTreeNode* last = node->child;
        while (last->next != node->child)
            last = last->next;
        last->next = n;
        n->next = node->child;
    }
    return n;
}

THeadTreeNode* THeadTreeNode::unite(THeadTreeNode* fromNode, THeadTreeNode* toNode, int h,
                                    const QString& t) {
    if (!fromNode || !find(fromNode))
        throw HeadTreeError(QStringLiteral("Node not in Tree"));
    THeadTreeNode* hostNode = fromNode->host;
    // first is where a walk along the ring wraps; reaching it before toNode means toNode does not
    // follow fromNode among these siblings, and the run is refused.
    THeadTreeNode* first = hostNode ? hostNode->child : fromNode;
    // The run fromNode..toNode, without passing the end of the ring.
    QList<THeadTreeNode*> run;
    THeadTreeNode* n = fromNode;
    while (true) {
        run << n;
        if (n == toNode)
            break;
        n = n->next;
        if (n == first)
            throw HeadTreeError((toNode ? toNode->text : QString()) + u"结点没找到");
    }
    // The node before the run in the ring.
    THeadTreeNode* before = fromNode;
    while (before->next != fromNode)
        before = before->next;
    THeadTreeNode* after = toNode->next;

    auto* u = new THeadTreeNode(t, 0, h);
    u->host = hostNode;
    const bool wholeRing = after == fromNode;
    if (wholeRing) {
        u->next = u;
    } else {
        before->next = u;
        u->next = after;
    }
    if (hostNode && (hostNode->child == fromNode || wholeRing ||
                     std::find(run.begin(), run.end(), hostNode->child) != run.end()))
        hostNode->child = u;
    int total = 0;
    for (int i = 0; i < run.size(); ++i) {
        THeadTreeNode* r = run[i];
        r->host = u;
        // The run closes into its own ring under the new node in its old order; each member loses
        // h to the group band, and the group's width adds one per boundary between members: widths
        // 80 and 60 give 141.
        r->next = run[(i + 1) % run.size()];
        r->height -= h;
        total += r->width + (i > 0 ? 1 : 0);
    }
    u->child = run.first();
    u->width = total;
    return u;
}

TKZTitleTree::TKZTitleTree() : m_root(QStringLiteral("根接点"), 0, 10) {}

namespace {
// Position of the second "_" segment of a text, or -1 when it has none.
int secondSegment(const QString& text) {
    // Leading underscores are skipped, then the first segment and the underscores after it:
    // "Sales_Qty" gives 6, "Sales__Qty" 7, while "Sales_" and "Qty" give -1.
    int i = 0;
    while (i < text.size() && text[i] == u'_')
        ++i;
    if (i == text.size())
        return -1;
    while (i < text.size() && text[i] != u'_')
        ++i;
    while (i < text.size() && text[i] == u'_')
        ++i;
    return i < text.size() ? i : -1;
}

QString firstSegment(const QString& text) {
    const QStringList parts = text.split(u'_', Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.first();
}
}  // namespace

void TKZTitleTree::build(const QList<Column>& columns, const TextHeight& textHeight) {
    m_root.freeAllChild();
    m_leaves.clear();
    for (const Column& c : columns)
        m_leaves << m_root.addChild(&m_root, c.caption, c.width, 0);

    // Merge runs of columns that share a leading segment, one level per pass.
    bool merged = true;
    while (merged) {
        merged = false;
        // Each pass merges the first leaf with a second segment and the following sibling leaves
        // sharing its first segment, then starts over. With Sales_Qty, Sales_Amount, Cost the
        // first pass strips the texts to Qty and Amount and unites them under a new Sales node;
        // the next pass finds nothing and stops.
        for (int i = 0; i < m_leaves.size() && !merged; ++i) {
            const QString text = m_leaves[i]->text;
            const int p = secondSegment(text);
            if (p < 0)
                continue;
            const QString g = firstSegment(text);
            int last = i;
            // Only siblings can share a cell: a run stops where the next leaf hangs elsewhere.
            while (last + 1 < m_leaves.size() && firstSegment(m_leaves[last + 1]->text) == g &&
                   m_leaves[last + 1]->host == m_leaves[i]->host)
                ++last;
            for (int k = i; k <= last; ++k)
                m_leaves[k]->text = m_leaves[k]->text.mid(p);
            m_root.unite(m_leaves[i], m_leaves[last], 20, g);
            merged = true;
        }
    }
    m_rootHeight = computeHeights(&m_root, textHeight);
}

// Returns the height below node: each child needs its subtree's height plus, when it has text,
// that text's wrapped height and 5. The largest need is h; leaves get all of h and groups h minus
// their subtree, replacing the heights unite set. Text heights 15 and 0 give h 20 for both leaves.
int TKZTitleTree::computeHeights(THeadTreeNode* node, const TextHeight& textHeight) {
    const QList<THeadTreeNode*> kids = node->children();
    if (kids.isEmpty())
        return 0;
    QList<int> subtree;
    int h = 0;
    for (THeadTreeNode* c : kids) {
        const int sub = computeHeights(c, textHeight);
        subtree << sub;
        const int th = textHeight ? textHeight(c->text, std::max(1, c->width - 4)) : 0;
        h = std::max(h, sub + (th > 0 ? th + 5 : 0));
    }
    for (int i = 0; i < kids.size(); ++i)
        kids[i]->height = kids[i]->hasChildren() ? h - subtree[i] : h;
    return h;
}
