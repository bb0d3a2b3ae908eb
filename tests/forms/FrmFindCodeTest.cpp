/*
 * Tests the code picker base through a small storage picker whose list is reloaded from a LIKE
 * query on every change of the search text. Each test runs the picker modally through the dialog
 * runner, with a scripted handler that plays the user's keys and clicks once the dialog is up;
 * afterwards it checks SelectedId and SelectedName. The tests cover filtering by a preset code,
 * the ways that take the current row (Esc, Enter, double-click, 确定), the ways that clear the
 * result (取消, the close box), an empty list, a one-column grid and sorting by a column title.
 */
#include "base/DataModules.h"
#include "components/data/KZDBGrid.h"
#include "forms/FrmFindCode.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace {

// A small storage picker on the base: it shows the storages whose code or name contains the
// search text, with the columns its caller asks for.
class StoragePicker : public TFrmFindCode {
public:
    explicit StoragePicker(bool nameColumn = true) : m_nameColumn(nameColumn) {
        setWindowTitle(QStringLiteral("选择仓库"));
        // Every edit of the search text reloads the list, including the preset written by
        // InitForm.
        connect(Edit1, &QLineEdit::textChanged, this, [this] { reload(); });
    }

protected:
    // The base InitForm runs first; setting Edit1 to the preset then triggers a reload through
    // textChanged, and the explicit reload covers an empty preset, which emits no change.
    void InitForm() override {
        TFrmFindCode::InitForm();
        TbCaption->setText(QStringLiteral("编码或名称"));
        Edit1->setText(SelectedId);
        reload();
    }

private:
    void reload() {
        // The search text is wrapped in % and passed as a bound value for both the code and the
        // name test, so any text matches as a substring.
        const QString like = u'%' + Edit1->text() + u'%';
        ADOQuery1.load(DMData().Conn(),
                       QStringLiteral("select Id, Name, Remarks from Storage "
                                      "where Id like ? or Name like ? order by Id"),
                       {like, like});
        // Columns are added only while the grid still has its default columns, so later reloads do
        // not add them again; the one-column test checks that exactly one column results.
        if (!DBGrid1->columns()->isDefaultState())
            return;
        // Remarks is queried but never given a column; Name is left out when the picker is built
        // without the name column.
        for (const char* f : {"Id", "Name"}) {
            if (!m_nameColumn && QByteArray(f) == "Name")
                continue;
            TKZColumn* c = DBGrid1->columns()->add();
            c->setFieldName(QString::fromLatin1(f));
        }
    }
    bool m_nameColumn;
};

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.openAccountSet(QStringLiteral("测试"));
        DMData().Conn().execScript(QStringLiteral(
            "insert into Storage (Id, Name) values ('CK01', '总仓'), ('CK02', '门市仓'),"
            "('CK03', '北仓'), ('CK12', '东仓');"));
    }
    void TearDown() override {
        DMData().Close();
        DMSystem().Close();
    }
    // Runs the picker the way its callers do, with the steps as the user's input.
    int pick(StoragePicker& p, const QString& preset, std::function<void(StoragePicker&)> steps) {
        p.SelectedId = preset;
        dialogs.onNext([&p, steps](QDialog*) {
            QApplication::setActiveWindow(&p);
            steps(p);
        });
        return ui::DialogRunner::instance().exec(&p);
    }
    // Reads the code of the query's current row, the one the grid highlights.
    static QString currentId(StoragePicker& p) { return p.ADOQuery1.text(QStringLiteral("Id")); }

    ProgramDir dir;
    ui::ScriptedMessages messages;
    ui::ScriptedDialogs dialogs;
};

}  // namespace

TEST_F(PickerTest, APresetCodeFiltersTheListAndEscTakesTheHighlightedRow) {
    StoragePicker p;
    pick(p, QStringLiteral("CK0"), [](StoragePicker& w) {
        EXPECT_EQ(w.Edit1->text(), QStringLiteral("CK0"));
        EXPECT_EQ(QApplication::focusWidget(), w.Edit1);
        // The filter %CK0% matches CK01, CK02 and CK03.
        EXPECT_EQ(w.ADOQuery1.recordCount(), 3);  // CK12 does not match
        EXPECT_EQ(w.SearchMode, 0);
        EXPECT_EQ(w.palette().color(QPalette::Window), QColor(255, 242, 222));
        EXPECT_EQ(w.DBGrid1->fixedColor(), QColor(220, 232, 251));
        // Down leaves the search box for the grid, Down again moves to the second row.
        QTest::keyClick(w.Edit1, Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), w.DBGrid1);
        QTest::keyClick(w.DBGrid1, Qt::Key_Down);
        EXPECT_EQ(currentId(w), QStringLiteral("CK02"));
        QTest::keyClick(w.DBGrid1, Qt::Key_Escape);
    });
    // Esc in the grid takes the highlighted row as the result rather than cancelling.
    EXPECT_EQ(p.SelectedId, QStringLiteral("CK02"));
    EXPECT_EQ(p.SelectedName, QStringLiteral("门市仓"));
    EXPECT_FALSE(p.isVisible());
}

TEST_F(PickerTest, EnterDoubleClickAndConfirmTakeTheRowAndCancelClears) {
    struct Case {
        const char* name;
        std::function<void(StoragePicker&)> take;
        const char* id;
        const char* label;
    };
    const Case cases[] = {
        {"one Enter in the search box",
         [](StoragePicker& w) {
             QTest::keyClicks(w.Edit1, QStringLiteral("03"));
             QTest::keyClick(w.Edit1, Qt::Key_Return);
         },
         "CK03", "北仓"},
        {"Down to the grid, the next row, Enter",
         [](StoragePicker& w) {
             QTest::keyClick(w.Edit1, Qt::Key_Down);
             QTest::keyClick(w.DBGrid1, Qt::Key_Down);
             QTest::keyClick(w.DBGrid1, Qt::Key_Return);
         },
         "CK02", "门市仓"},
        {"double-click",
         [](StoragePicker& w) {
             w.Edit1->setText(QStringLiteral("东"));
             // After filtering on 东 only CK12 is left; the double-click lands on its name cell in
             // row 0.
             QTest::mouseDClick(w.DBGrid1->viewport(), Qt::LeftButton, {},
                                w.DBGrid1->visualRect(w.DBGrid1->model()->index(0, 1)).center());
         },
         "CK12", "东仓"},
        {"确定", [](StoragePicker& w) { QTest::mouseClick(w.BtConfirm, Qt::LeftButton); }, "CK01",
         "总仓"},
        {"Esc in the search box",
         [](StoragePicker& w) { QTest::keyClick(w.Edit1, Qt::Key_Escape); }, "CK01", "总仓"},
        {"取消", [](StoragePicker& w) { QTest::mouseClick(w.BtCancel, Qt::LeftButton); }, "", ""},
        {"the close box", [](StoragePicker& w) { w.close(); }, "", ""},
    };
    for (const Case& c : cases) {
        StoragePicker p;
        // The stale name shows that each way of closing overwrites SelectedName, either with the
        // row's name or with an empty string.
        p.SelectedName = QStringLiteral("旧名称");
        pick(p, QString(), c.take);
        EXPECT_EQ(p.SelectedId, QString::fromUtf8(c.id)) << c.name;
        EXPECT_EQ(p.SelectedName, QString::fromUtf8(c.label)) << c.name;
        EXPECT_FALSE(p.isVisible()) << c.name;
    }
}

TEST_F(PickerTest, AnEmptyListLeavesThePresetAndOnlyConfirmCloses) {
    StoragePicker p;
    pick(p, QStringLiteral("CK02"), [](StoragePicker& w) {
        w.Edit1->setText(QStringLiteral("没有这个"));
        ASSERT_TRUE(w.ADOQuery1.isEmpty());
        // With no rows, Enter in either control and a double-click leave the picker open; only 确定
        // closes it.
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        QTest::mouseDClick(w.DBGrid1->viewport(), Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        QTest::mouseClick(w.BtConfirm, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    });
    // The preset code survives because no row was there to replace it, and the name stays empty.
    EXPECT_EQ(p.SelectedId, QStringLiteral("CK02"));
    EXPECT_TRUE(p.SelectedName.isEmpty());
}

TEST_F(PickerTest, OneColumnReturnsNoNameAndATitleClickSorts) {
    StoragePicker p(false);
    pick(p, QString(), [](StoragePicker& w) {
        ASSERT_EQ(w.DBGrid1->columns()->count(), 1);
        // The query's current row is moved directly, and Esc in the grid takes it.
        w.ADOQuery1.last();
        QTest::keyClick(w.DBGrid1, Qt::Key_Escape);
    });
    EXPECT_EQ(p.SelectedId, QStringLiteral("CK12"));
    // Without a Name column the picker returns no name even though the query selects Name.
    EXPECT_TRUE(p.SelectedName.isEmpty());

    StoragePicker sorted;
    pick(sorted, QString(), [](StoragePicker& w) {
        // Loaded in code order; the 名称 title sorts by name.
        QHeaderView* header = w.DBGrid1->horizontalHeader();
        const int section = 1;
        // Clicks five pixels into the title of section 1, the Name column.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, 5));
        QStringList names;
        // Rows are read from the query in its own order, so the title click reorders the data set
        // itself, not only the view; the expected order is ascending by character code.
        for (int r = 0; r < w.ADOQuery1.recordCount(); ++r)
            names << w.ADOQuery1.valueAt(r, QStringLiteral("Name")).toString();
        EXPECT_EQ(names, (QStringList{QStringLiteral("东仓"), QStringLiteral("北仓"),
                                      QStringLiteral("总仓"), QStringLiteral("门市仓")}));
        QTest::mouseClick(w.BtCancel, Qt::LeftButton);
    });
}
