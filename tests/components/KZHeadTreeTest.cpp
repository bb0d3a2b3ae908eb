/*
 * Tests the column-title tree. TKZTitleTree::build splits captions at underscores into nested
 * header groups and sizes every node from a text-height callback. THeadTreeNode keeps its children
 * as a circular sibling list and offers add, addChild, find and unite, which report bad input by
 * throwing HeadTreeError.
 */
#include "components/data/KZHeadTree.h"

#include <gtest/gtest.h>

namespace {
// "text(child,child)" for a node list, to compare whole trees at once.
QString shape(const THeadTreeNode* host) {
    QStringList parts;
    // Recurses into nodes with children only, so a leaf whose text is empty shows as nothing
    // between commas, as in "A(x,)".
    for (const THeadTreeNode* c : host->children())
        parts << (c->hasChildren() ? c->text + u'(' + shape(c) + u')' : c->text);
    return parts.join(u',');
}

TKZTitleTree::TextHeight fixedLine(int h) {
    // Every non-empty text is one line of h pixels; the int argument is ignored.
    return [h](const QString& t, int) { return t.isEmpty() ? 0 : h; };
}
}  // namespace

TEST(TitleTree, GroupsAdjacentCaptionsLevelByLevel) {
    struct Case {
        QStringList captions;
        QString tree;
    };
    // Only adjacent captions are grouped, so "A_x, C, A_y" makes two separate A groups. A bare "A"
    // after "A_x" becomes an empty leaf inside the group. "A__x" drops the empty part, while "_B"
    // stays whole.
    const QList<Case> cases = {
        {{QStringLiteral("A_x"), QStringLiteral("A_y"), QStringLiteral("B")},
         QStringLiteral("A(x,y),B")},
        {{QStringLiteral("A_B_x"), QStringLiteral("A_B_y"), QStringLiteral("A_C")},
         QStringLiteral("A(B(x,y),C)")},
        {{QStringLiteral("A_x"), QStringLiteral("C"), QStringLiteral("A_y")},
         QStringLiteral("A(x),C,A(y)")},
        {{QStringLiteral("A_x"), QStringLiteral("A")}, QStringLiteral("A(x,)")},
        {{QStringLiteral("账套_编号"), QStringLiteral("账套_名称")},
         QStringLiteral("账套(编号,名称)")},
        {{QStringLiteral("A__x"), QStringLiteral("_B")}, QStringLiteral("A(x),_B")},
        // A leaf already inside another group never joins a run outside it.
        {{QStringLiteral("A_B_x"), QStringLiteral("B_y")}, QStringLiteral("A(B(x)),B(y)")},
    };
    for (const Case& c : cases) {
        TKZTitleTree tree;
        QList<TKZTitleTree::Column> cols;
        for (const QString& cap : c.captions)
            cols << TKZTitleTree::Column{cap, 50};
        tree.build(cols, fixedLine(14));
        EXPECT_EQ(shape(tree.root()), c.tree) << c.captions.join(u' ').toStdString();
    }
}

TEST(TitleTree, HeightsEndEveryLeafAtTheBottom) {
    TKZTitleTree tree;
    tree.build({{QStringLiteral("A_B_x"), 40},
                {QStringLiteral("A_B_y"), 60},
                {QStringLiteral("A_C"), 30},
                {QStringLiteral("D"), 20}},
               fixedLine(14));
    // Three bands of 14 + 5 pixels.
    EXPECT_EQ(tree.titleHeight(), 3 * 19 - 1);
    const THeadTreeNode* a = tree.root()->child;
    EXPECT_EQ(a->text, u"A");
    EXPECT_EQ(a->width, 40 + 60 + 30 + 2);  // one pixel between columns
    EXPECT_EQ(a->height, 19);
    EXPECT_EQ(tree.leaf(0)->height, 19);
    // C sits one level below A and spans the two remaining bands, 2 x 19 = 38; D spans all three,
    // 3 x 19 = 57.
    EXPECT_EQ(tree.leaf(2)->height, 38);  // C fills both bands below A
    EXPECT_EQ(tree.leaf(3)->height, 57);  // D fills the whole title
    // leaf(0) is x, whose host is the B group; leaf(1) is y, whose only earlier sibling is x.
    EXPECT_EQ(tree.leaf(0)->host->text, u"B");
    EXPECT_EQ(tree.leaf(1)->earlierSiblings().size(), 1);
}

TEST(TitleTree, NodeOperationsAndTheirErrors) {
    THeadTreeNode root(QStringLiteral("根接点"), 0, 10);
    // add places b after a among root's children; with two nodes each next points to the other.
    THeadTreeNode* a = root.addChild(&root, QStringLiteral("a"), 10, 0);
    THeadTreeNode* b = root.add(a, QStringLiteral("b"), 20, 0);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, a);  // a ring
    EXPECT_TRUE(root.find(b));

    // Uniting the whole ring leaves the new node as the host's only child.
    THeadTreeNode* u = root.unite(a, b, 20, QStringLiteral("G"));
    EXPECT_EQ(root.child, u);
    EXPECT_EQ(u->next, u);
    // 31 is a's width 10 plus b's width 20 plus one pixel between them.
    EXPECT_EQ(u->width, 31);
    EXPECT_EQ(shape(&root), u"G(a,b)");

    THeadTreeNode other(QStringLiteral("x"), 0, 0);
    try {
        root.add(&other, QStringLiteral("c"), 1, 1);
        FAIL();
    } catch (const HeadTreeError& e) {
        // The message begins with the text of the node that is not in the tree, here "x".
        EXPECT_EQ(e.text(), u"x结点不存在");
    }
    EXPECT_THROW(root.addChild(&other, QStringLiteral("c"), 1, 1), HeadTreeError);
    try {
        root.unite(b, a, 20, QStringLiteral("H"));  // a does not come after b
        FAIL();
    } catch (const HeadTreeError& e) {
        // Searching the ring from b does not reach a before the end, so the error names a.
        EXPECT_EQ(e.text(), u"a结点没找到");
    }
}
