/*
 * Tests CategoryTree against a freshly created account-set database. Keys grow by two digits per
 * level under the root key "00", and load() assembles the rows into a tree. remove() refuses while
 * rows are filed anywhere in the subtree, and rename() carries the new name into those rows. Each
 * test adds categories through the fixture's add helper, which fails the test on any refusal
 * message, and then checks the returned keys, messages or table counts.
 */
#include "masterdata/CategoryTree.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QSqlQuery>

namespace {
class CategoryFixture : public ::testing::Test {
protected:
    // Each test gets its own account set "001" and a connection to its goods database, so the
    // category tables start empty.
    void SetUp() override {
        dir.addAccountSet(QStringLiteral("001"), QStringLiteral("测试"));
        conn = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
    }
    // Adds one category and returns the key the tree wrote through the out-pointer; a non-empty
    // message from tree.add is a refusal and fails the current test.
    QString add(CategoryTree& tree, const QString& parent, const QString& name) {
        QString key;
        const QString msg = tree.add(parent, name, &key);
        EXPECT_TRUE(msg.isEmpty()) << msg.toStdString();
        return key;
    }
    // Counts a table's rows; the name is concatenated into the SQL, and the tests pass only the
    // fixed name GoodsSort.
    int rows(const QString& table) {
        return conn->scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }
    // Declared before conn, so the connection is destroyed first, while the program directory
    // holding its database file still exists.
    ProgramDir dir;
    std::unique_ptr<db::Connection> conn;
};
}  // namespace

TEST_F(CategoryFixture, KeysPerLevelAndTheLimits) {
    CategoryTree tree(*conn, CategoryTree::Kind::Goods);
    QStringList keys;
    // Each first-level key is the root "00" plus two digits, so the 99 children take 0001 to 0099
    // in order and a 100th has no key left.
    for (int i = 1; i <= 99; ++i)
        keys << add(tree, QStringLiteral("00"), QStringLiteral("类%1").arg(i));
    EXPECT_EQ(keys[0], QStringLiteral("0001"));
    EXPECT_EQ(keys[9], QStringLiteral("0010"));
    EXPECT_EQ(keys[98], QStringLiteral("0099"));
    EXPECT_EQ(tree.add(QStringLiteral("00"), QStringLiteral("满")),
              QStringLiteral("该分类已用完,请重建分类!"));
    EXPECT_EQ(rows(QStringLiteral("GoodsSort")), 99);

    QString key = QStringLiteral("0001");
    // Five more levels under 0001 add two digits each, 4 + 5 × 2 = 14 characters for the
    // sixth-level key, and a child of that key is refused.
    for (int level = 2; level <= 6; ++level)
        key = add(tree, key, QStringLiteral("层%1").arg(level));
    EXPECT_EQ(key.size(), 14);
    EXPECT_EQ(tree.add(key, QStringLiteral("第七层")),
              QStringLiteral("分类不支持8层以上,请重新建类!"));
    EXPECT_EQ(tree.add(QString(), QStringLiteral("x")), QStringLiteral("请选择左边父类别名称!"));
}

TEST_F(CategoryFixture, LoadBuildsTheTreeUnderTheRoot) {
    CategoryTree tree(*conn, CategoryTree::Kind::Client);
    const QString a = add(tree, QStringLiteral("00"), QStringLiteral("华东"));
    const QString a1 = add(tree, a, QStringLiteral("上海"));
    add(tree, a1, QStringLiteral("浦东"));
    add(tree, QStringLiteral("00"), QStringLiteral("华北"));
    // Inserted directly with a parent key no row has, to see where load() puts a node whose parent
    // is missing.
    conn->exec(QStringLiteral("insert into ClientSort values ('0905', '孤儿', '0909')"));
    const QList<CategoryTree::Node> top = tree.load();
    ASSERT_EQ(top.size(), 2);  // the root and the orphan beside it
    EXPECT_EQ(top[0].name, QStringLiteral("全部"));
    ASSERT_EQ(top[0].children.size(), 2);
    // 华东 was added first under the root, so children[0] leads through 华东 and 上海 to 浦东 three levels
    // down.
    EXPECT_EQ(top[0].children[0].children[0].children[0].name, QStringLiteral("浦东"));
    EXPECT_EQ(top[1].name, QStringLiteral("孤儿"));
    EXPECT_EQ(tree.children(a).size(), 1);
    EXPECT_EQ(tree.caption(), QStringLiteral("客户分类"));
}

TEST_F(CategoryFixture, DeleteTakesTheSubtreeUnlessRowsAreFiledThere) {
    CategoryTree tree(*conn, CategoryTree::Kind::Goods);
    const QString a = add(tree, QStringLiteral("00"), QStringLiteral("食品"));
    const QString a1 = add(tree, a, QStringLiteral("水果"));
    add(tree, a1, QStringLiteral("苹果"));
    const QString b = add(tree, QStringLiteral("00"), QStringLiteral("日用"));
    const QString b1 = add(tree, b, QStringLiteral("洗涤"));

    // The goods row is filed under b1, a child of b, so removing b is refused for a row anywhere
    // in its subtree and nothing is deleted.
    conn->exec(QStringLiteral("insert into Goods (Id, SortCode) values ('G1', ?)"), {b1});
    EXPECT_EQ(tree.remove(b), QStringLiteral("该类别还有商品数据,不能删除!"));
    EXPECT_EQ(rows(QStringLiteral("GoodsSort")), 5);
    // A key that only appears inside another key is not "in use" (0001 inside 000101 ...).
    conn->exec(QStringLiteral("insert into Goods (Id, SortCode) values ('G2', '010001')"));
    // Removing a deletes a, a1 and the category under a1, leaving b and b1: 5 − 3 = 2 rows.
    EXPECT_TRUE(tree.remove(a).isEmpty());
    EXPECT_EQ(rows(QStringLiteral("GoodsSort")), 2);
    // The root is no row of GoodsSort (99 adds gave 99 rows), so removing it reports success and
    // deletes nothing.
    EXPECT_TRUE(tree.remove(QStringLiteral("00")).isEmpty());  // the root stays
    EXPECT_EQ(rows(QStringLiteral("GoodsSort")), 2);
}

TEST_F(CategoryFixture, RenameCarriesTheNameIntoTheFiledRows) {
    CategoryTree tree(*conn, CategoryTree::Kind::Supplier);
    const QString a = add(tree, QStringLiteral("00"), QStringLiteral("本地"));
    // The supplier carries a copy of the category name in SortName, which the rename has to update
    // as well.
    conn->exec(QStringLiteral("insert into Supplier (Id, SortCode, SortName) values ('S1', ?, ?)"),
               {a, QStringLiteral("本地")});
    EXPECT_TRUE(tree.rename(a, QStringLiteral("本市")).isEmpty());
    EXPECT_EQ(tree.nameOf(a), QStringLiteral("本市"));
    EXPECT_EQ(conn->scalar(QStringLiteral("select SortName from Supplier")).toString(),
              QStringLiteral("本市"));
    // The root has a name although no row stores it.
    EXPECT_EQ(tree.nameOf(QStringLiteral("00")), QStringLiteral("全部"));
}

TEST_F(CategoryFixture, NamesWithQuotesAreStoredAsTyped) {
    CategoryTree tree(*conn, CategoryTree::Kind::Goods);
    // Single quotes in a name must survive storing and reading back unchanged.
    const QString k = add(tree, QStringLiteral("00"), QStringLiteral("O'Neil's"));
    EXPECT_EQ(tree.nameOf(k), QStringLiteral("O'Neil's"));
}
