#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

namespace {
void fill(data::DataSet& ds) {
    ds.setFields({{QStringLiteral("Code"), QStringLiteral("编号")},
                  {QStringLiteral("Name"), QStringLiteral("名称")},
                  {QStringLiteral("Price"), QStringLiteral("单价"), QMetaType::Double,
                   QStringLiteral("0.00")}});
    ds.open();
    const QList<QVariantList> rows = {{QStringLiteral("A01"), QStringLiteral("苹果"), 2.5},
                                      {QStringLiteral("b02"), QStringLiteral("Banana"), 3.125},
                                      {QStringLiteral("C03"), QStringLiteral("橙子"), 4.0}};
    for (const QVariantList& r : rows) {
        ds.append();
        for (int i = 0; i < r.size(); ++i)
            ds.setValue(i, r[i]);
        ASSERT_TRUE(ds.post());
    }
    ds.first();
}
}  // namespace

TEST(DataSet, StatesPostAndCancel) {
    data::DataSet ds;
    fill(ds);
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.state(), data::DataSetState::Browse);

    ds.edit();
    ds.setValue(QStringLiteral("name"), QStringLiteral("青苹果"));
    EXPECT_EQ(ds.state(), data::DataSetState::Edit);
    EXPECT_TRUE(ds.modified());
    ds.cancel();
    EXPECT_EQ(ds.text(QStringLiteral("Name")), QStringLiteral("苹果"));
    EXPECT_EQ(ds.state(), data::DataSetState::Browse);

    ds.insert();
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.state(), data::DataSetState::Insert);
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 3);

    // Moving away posts a pending edit.
    ds.setValue(QStringLiteral("Price"), QStringLiteral("9"));
    ds.next();
    EXPECT_EQ(ds.state(), data::DataSetState::Browse);
    EXPECT_DOUBLE_EQ(ds.valueAt(0, QStringLiteral("Price")).toDouble(), 9.0);
}

TEST(DataSet, GuardsCancelQuietly) {
    data::DataSet ds;
    fill(ds);
    ds.beforePost = [](data::DataSet& d) { return !d.text(QStringLiteral("Code")).isEmpty(); };
    ds.beforeDelete = [](data::DataSet& d) { return d.currentRow() != 0; };
    ds.append();
    EXPECT_FALSE(ds.post());
    EXPECT_EQ(ds.state(), data::DataSetState::Insert);
    ds.cancel();
    ds.first();
    EXPECT_FALSE(ds.remove());
    EXPECT_EQ(ds.recordCount(), 3);
    ds.last();
    EXPECT_TRUE(ds.remove());
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.currentRow(), 1);
}

TEST(DataSet, NavigationBookmarksAndLocate) {
    data::DataSet ds;
    fill(ds);
    EXPECT_TRUE(ds.bof());
    ds.last();
    EXPECT_TRUE(ds.eof());
    ds.next();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.currentRow(), 2);
    ds.moveTo(1);
    const auto mark = ds.bookmark();
    ds.first();
    ds.insert();  // rows shift; the bookmark follows its row
    ds.setValue(QStringLiteral("Code"), QStringLiteral("Z"));
    ds.post();
    ASSERT_TRUE(ds.gotoBookmark(mark));
    EXPECT_EQ(ds.text(QStringLiteral("Code")), QStringLiteral("b02"));

    struct Case {
        const char* fields;
        QVariantList values;
        data::LocateOptions opts;
        const char* wantCode;  // null: not found
    };
    const Case cases[] = {
        {"Code", {QStringLiteral("B02")}, {}, "b02"},
        {"Code", {QStringLiteral("B02")}, {false, false}, nullptr},
        {"Name", {QStringLiteral("ban")}, {true, true}, "b02"},
        {"Name", {QStringLiteral("ban")}, {true, false}, nullptr},
        {"Code;Price", {QStringLiteral("c03"), 4}, {}, "C03"},
        {"Missing", {1}, {}, nullptr},
    };
    for (const Case& c : cases) {
        ds.first();
        const bool found = ds.locate(QString::fromUtf8(c.fields), c.values, c.opts);
        EXPECT_EQ(found, c.wantCode != nullptr) << c.fields;
        if (c.wantCode && found) {
            EXPECT_EQ(ds.text(QStringLiteral("Code")), QString::fromUtf8(c.wantCode));
        }
    }
}

TEST(DataSet, DisabledControlsSendOneResetAtTheEnd) {
    data::DataSet ds;
    fill(ds);
    QSignalSpy changed(&ds, &data::DataSet::valueChanged);
    QSignalSpy reset(&ds, &data::DataSet::rowsReset);
    ds.disableControls();
    for (int i = 0; i < 3; ++i) {
        ds.moveTo(i);
        ds.setValue(QStringLiteral("Price"), i);
    }
    EXPECT_EQ(changed.count(), 0);
    ds.enableControls();
    EXPECT_EQ(reset.count(), 1);
}

TEST(DataSetModel, ShowsFormatsAndWritesThroughTheDataSet) {
    data::DataSet ds;
    fill(ds);
    data::DataSetModel model(&ds);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), QStringLiteral("3.12"));  // ties to even
    ds.field(1).visible = false;
    model.refreshColumns();
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_TRUE(model.setData(model.index(2, 1), 7.5));
    EXPECT_EQ(ds.currentRow(), 2);
    EXPECT_DOUBLE_EQ(ds.number(QStringLiteral("Price")), 7.5);
    ds.append();
    EXPECT_EQ(model.rowCount(), 4);
    ds.cancel();
    EXPECT_EQ(model.rowCount(), 3);
}

TEST(DataSet, SortKeepsTheCurrentRow) {
    data::DataSet ds;
    fill(ds);
    ds.append();
    ds.setValue(QStringLiteral("Code"), QStringLiteral("a00"));
    ds.post();
    ds.locate(QStringLiteral("Code"), {QStringLiteral("b02")});
    ASSERT_TRUE(ds.sort(QStringLiteral("Code")));
    QStringList codes;
    for (int r = 0; r < ds.recordCount(); ++r)
        codes << ds.valueAt(r, QStringLiteral("Code")).toString();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("a00"), QStringLiteral("A01"),
                                  QStringLiteral("b02"), QStringLiteral("C03")}));
    EXPECT_EQ(ds.text(QStringLiteral("Code")), QStringLiteral("b02"));
    ASSERT_TRUE(ds.sort(QStringLiteral("Price"), Qt::DescendingOrder));
    EXPECT_DOUBLE_EQ(ds.valueAt(0, QStringLiteral("Price")).toDouble(), 4.0);
    EXPECT_TRUE(ds.valueAt(3, QStringLiteral("Price")).isNull());  // empty values sort first
    EXPECT_FALSE(ds.sort(QStringLiteral("Missing")));
}

TEST(DataSet, ListenersOfACancelSeeTheBrowseState) {
    data::DataSet ds;
    fill(ds);
    int posted = 0;
    QObject::connect(&ds, &data::DataSet::afterPost, [&] { ++posted; });
    QObject::connect(&ds, &data::DataSet::rowRemoved, [&](int) {
        EXPECT_EQ(ds.state(), data::DataSetState::Browse);
        ds.moveTo(0);  // a grid following the removal
    });
    ds.last();
    ds.append();
    ds.setValue(QStringLiteral("Code"), QStringLiteral("X"));
    ds.cancel();
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_FALSE(ds.locate(QStringLiteral("Code"), {QStringLiteral("X")}));
}
