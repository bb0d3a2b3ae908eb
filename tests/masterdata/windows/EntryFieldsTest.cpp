// The entry fields of the master-data dialogs as a new user meets them, driven by keys: look-up
// fields that keep code and name together, the category picker, Enter through check boxes, date
// fields and numbers shown with the account set's decimals.
#include "WindowFixture.h"
#include "forms/MyEdit.h"
#include "masterdata/windows/FrmAccountData.h"
#include "masterdata/windows/FrmDepartmentData.h"
#include "masterdata/windows/FrmGoodsData.h"
#include "masterdata/windows/FrmGoodsDataEdit.h"
#include "masterdata/windows/FrmOperationerData.h"
#include "masterdata/windows/FrmPartnerData.h"
#include "masterdata/windows/FrmPartnerDataEdit.h"
#include "masterdata/windows/FrmSortData.h"
#include "masterdata/windows/FrmStorageData.h"
#include "platform/text/DateText.h"
#include "support/AltKey.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <deque>
#include <functional>
#include <memory>

namespace {

class EntryFields : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        Login().PriceDeci = 2;
        Login().QuantDeci = 0;
        Login().SumDeci = 2;
        biz().execScript(QStringLiteral(
            "insert into Supplier (Id, Name) values ('S1', '华东文具'), ('S2', '同名'),"
            "  ('S3', '同名');"
            "insert into GoodsSort (sKey, SortName, ParentKey) values ('01', '文具', '00'),"
            "  ('0101', '笔类', '01'), ('02', '五金', '00');"
            "insert into ClientSort (sKey, SortName, ParentKey) values ('01', '批发商', '00'),"
            "  ('02', '零售商', '00');"
            "insert into Department (Id, Remarks) values ('销售部', ''), ('财务部', '');"));
        // The supplier picker answers from the script; an empty code: closed without a choice.
        SupplierPicker() = [this](const QString& preset) {
            presets << preset;
            if (answers.empty())
                return LookUp{};
            const LookUp a = answers.front();
            answers.pop_front();
            return a;
        };
    }
    void TearDown() override {
        SupplierPicker() = nullptr;
        WindowFixture::TearDown();
    }
    // Types into a field from empty and leaves it with Enter.
    static void Enter(QLineEdit* field, const QString& text) {
        // Back in the dialog after a picker, as the desktop activates it again.
        QApplication::setActiveWindow(field->window());
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        Type(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // The next category tree: the node of the key is chosen, or (empty key) it is closed.
    void ChooseCategory(const QString& key, QString* highlighted = nullptr) {
        next<TFrmSortData>([key, highlighted](TFrmSortData& tree) {
            if (highlighted && tree.TreeView1->currentItem())
                *highlighted = tree.TreeView1->currentItem()->text(0);
            if (key.isEmpty()) {
                tree.BtExit->click();
                return;
            }
            tree.TreeView1->setCurrentItem(tree.ItemOfKey(key));
            tree.BtOK->click();
        });
    }

    QStringList presets;
    std::deque<LookUp> answers;
};

}  // namespace

TEST_F(EntryFields, GoodsLookUpsKeepCodeAndNameTogether) {
    TFrmGoodsData list;
    list.show();
    next<TFrmGoodsDataEdit>([this](TFrmGoodsDataEdit& d) {
        TMyEdit* supplier = d.EditSupplier;
        struct Case {
            const char* typed;
            int presets;  // picker openings so far
            const char* text;
            const char* code;
        };
        // A name or code of one supplier is taken; anything else opens the picker with the
        // text, and closing it without a choice puts the field back as it was.
        answers = {{}, {QStringLiteral("S3"), QStringLiteral("同名")}, {}};
        const Case cases[] = {
            {"yt", 1, "", ""},                  // closed: still empty
            {"华东文具", 1, "华东文具", "S1"},  // exactly one: no picker
            {"s1", 1, "华东文具", "S1"},        // the code, in any case
            {"同名", 2, "同名", "S3"},          // two rows: the picker, and its choice
            {"zz", 3, "同名", "S3"},            // closed: the choice before stays
        };
        for (const Case& c : cases) {
            Enter(supplier, QString::fromUtf8(c.typed));
            EXPECT_EQ(presets.size(), c.presets) << c.typed;
            EXPECT_EQ(supplier->text(), QString::fromUtf8(c.text)) << c.typed;
            EXPECT_EQ(supplier->Hint(), QString::fromUtf8(c.code)) << c.typed;
        }
        EXPECT_EQ(presets, (QStringList{QStringLiteral("yt"), QStringLiteral("同名"),
                                        QStringLiteral("zz")}));
        // Entering the field shows the code; leaving it untouched keeps the row.
        supplier->setFocus();
        EXPECT_EQ(supplier->text(), QStringLiteral("S3"));
        QTest::keyClick(supplier, Qt::Key_Return);
        EXPECT_EQ(supplier->text(), QStringLiteral("同名"));
        EXPECT_EQ(presets.size(), 3);

        // The category: a name of one category is taken; other text opens the tree with the
        // first node holding it highlighted.
        Enter(d.EditSort, QStringLiteral("文具"));
        EXPECT_EQ(d.EditSort->Hint(), QStringLiteral("01"));
        QString highlighted;
        ChooseCategory(QStringLiteral("0101"), &highlighted);
        Enter(d.EditSort, QStringLiteral("笔"));
        EXPECT_EQ(highlighted, QStringLiteral("笔类"));
        EXPECT_EQ(d.EditSort->text(), QStringLiteral("笔类"));
        EXPECT_EQ(d.EditSort->Hint(), QStringLiteral("0101"));
        ChooseCategory(QString());
        Enter(d.EditSort, QStringLiteral("零售店"));
        EXPECT_EQ(d.EditSort->text(), QStringLiteral("笔类"));
        EXPECT_EQ(d.EditSort->Hint(), QStringLiteral("0101"));

        d.EditId->setText(QStringLiteral("N1"));
        d.EditName->setText(QStringLiteral("铅笔"));
        d.BtSaveExit->click();
    });
    list.BtAdd->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(biz()
                  .scalar(QStringLiteral("select Supplier || '|' || SupplierName || '|' || "
                                         "SortCode || '|' || SortName from Goods where Id = 'N1'"))
                  .toString(),
              QStringLiteral("S3|同名|0101|笔类"));
}

// Leaving a look-up field for a button lets the button decide: 取消退出 drops the text without a
// picker, 保存退出 settles it before the save.
TEST_F(EntryFields, ButtonsDecideOverTextLeftInALookUpField) {
    TFrmGoodsData list;
    list.show();
    next<TFrmGoodsDataEdit>([](TFrmGoodsDataEdit& d) {
        d.EditSupplier->setFocus();
        Type(d.EditSupplier, QStringLiteral("yt"));
        QTest::mouseClick(d.BtCancelExit, Qt::LeftButton);
    });
    list.BtAdd->click();
    EXPECT_TRUE(presets.isEmpty());
    next<TFrmGoodsDataEdit>([](TFrmGoodsDataEdit& d) {
        d.EditId->setText(QStringLiteral("N2"));
        d.EditName->setText(QStringLiteral("橡皮"));
        d.EditSupplier->setFocus();
        Type(d.EditSupplier, QStringLiteral("华东文具"));
        QTest::mouseClick(d.BtSaveExit, Qt::LeftButton);
    });
    list.BtAdd->click();
    EXPECT_TRUE(presets.isEmpty());
    EXPECT_EQ(biz()
                  .scalar(QStringLiteral("select Supplier || '|' || SupplierName from Goods "
                                         "where Id = 'N2'"))
                  .toString(),
              QStringLiteral("S1|华东文具"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Goods")), 1);
}

TEST_F(EntryFields, ClientCategoryTypedByHandIsChosenAndShownAgain) {
    TFrmPartnerData list(PartnerRecord::Kind::Client);
    list.show();
    next<TFrmPartnerDataEdit>([this](TFrmPartnerDataEdit& d) {
        d.EditCode->setText(QStringLiteral("K1"));
        d.EditName->setText(QStringLiteral("街角小店"));
        // "零售店" is no category: the tree opens; nothing chosen leaves the field empty.
        ChooseCategory(QString());
        Enter(d.EditSort, QStringLiteral("零售店"));
        EXPECT_TRUE(d.EditSort->text().isEmpty());
        EXPECT_TRUE(d.SortCode().isEmpty());
        ChooseCategory(QStringLiteral("02"));
        Enter(d.EditSort, QStringLiteral("零售店"));
        EXPECT_EQ(d.EditSort->text(), QStringLiteral("零售商"));
        EXPECT_EQ(d.SortCode(), QStringLiteral("02"));
        d.BtSaveExit->click();
    });
    list.BtAdd->click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(biz()
                  .scalar(QStringLiteral("select SortCode || '|' || SortName from Client "
                                         "where Id = 'K1'"))
                  .toString(),
              QStringLiteral("02|零售商"));
    // Reopened, the field shows the category.
    ASSERT_TRUE(list.Data().locate(QStringLiteral("Id"), {QStringLiteral("K1")}));
    QString shown;
    next<TFrmPartnerDataEdit>([&shown](TFrmPartnerDataEdit& d) {
        shown = d.EditSort->text() + u'|' + d.SortCode();
        d.BtCancelExit->click();
    });
    list.BtEdit->click();
    EXPECT_EQ(shown, QStringLiteral("零售商|02"));
}

TEST_F(EntryFields, EmployeeDepartmentTypedOpensThePickerOnTheText) {
    TFrmOperationerData list;
    list.show();
    next<TFrmOperationerDataEdit>([this](TFrmOperationerDataEdit& d) {
        d.EditCode->setText(QStringLiteral("0001"));
        d.EditName->setText(QStringLiteral("张三"));
        Enter(d.EditDepartment, QStringLiteral("销售部"));  // one department: taken
        EXPECT_EQ(d.EditDepartment->Hint(), QStringLiteral("销售部"));
        EXPECT_TRUE(dialogs.shown().size() == 1);
        next<TFrmFindDepartment>([](TFrmFindDepartment& p) {
            EXPECT_EQ(p.Edit1->text(), QStringLiteral("财"));
            EXPECT_EQ(p.ADOQuery1.recordCount(), 1);
            QTest::keyClick(p.Edit1, Qt::Key_Return);  // the highlighted row
        });
        Enter(d.EditDepartment, QStringLiteral("财"));
        EXPECT_EQ(d.EditDepartment->text(), QStringLiteral("财务部"));
        d.BtSaveExit->click();
    });
    list.BtAdd->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Operationer where Id = '0001' and "
                                   "Department = '财务部'")),
              1);
}

TEST_F(EntryFields, CategoryPickerReturnsWhatWasHighlightedLastByKeys) {
    struct Case {
        const char* name;
        std::function<void(TFrmSortData&)> keys;
        const char* key;
    };
    const Case cases[] = {
        // Down in the tree shows the node's children; Tab to the grid and Enter on a row.
        {"enter on a grid row",
         [](TFrmSortData& t) {
             QTest::keyClick(t.TreeView1, Qt::Key_Down);  // 文具
             EXPECT_EQ(t.AdoQuerySort.recordCount(), 1);  // 笔类
             t.DBGrid1->setFocus();
             QTest::keyClick(t.DBGrid1, Qt::Key_Return);
         },
         "0101"},
        // A row highlighted in the grid, then 确定.
        {"ok after a grid row",
         [](TFrmSortData& t) {
             QTest::keyClick(t.TreeView1, Qt::Key_Down);
             t.DBGrid1->setFocus();
             t.BtOK->click();
         },
         "0101"},
        // Back in the tree after the grid: the node.
        {"ok after the tree again",
         [](TFrmSortData& t) {
             QTest::keyClick(t.TreeView1, Qt::Key_Down);
             t.DBGrid1->setFocus();
             t.TreeView1->setFocus();
             QTest::keyClick(t.TreeView1, Qt::Key_Down);  // 笔类 under 文具
             QTest::keyClick(t.TreeView1, Qt::Key_Down);  // 五金
             t.BtOK->click();
         },
         "02"},
        // Enter on a node.
        {"enter on a node",
         [](TFrmSortData& t) {
             QTest::keyClick(t.TreeView1, Qt::Key_Down);
             QTest::keyClick(t.TreeView1, Qt::Key_Return);
         },
         "01"},
    };
    for (const Case& c : cases) {
        next<TFrmSortData>([&c](TFrmSortData& t) {
            t.TreeView1->setFocus();
            ASSERT_EQ(t.TreeView1->currentItem()->text(0), QStringLiteral("全部"));
            c.keys(t);
        });
        const CategoryChoice chosen = PickCategory(QStringLiteral("Goods"));
        EXPECT_EQ(chosen.key, QString::fromUtf8(c.key)) << c.name;
    }
}

TEST_F(EntryFields, TheCategoryTreeRenamesANodeWithAltE) {
    TFrmGoodsSort tree;
    tree.show();
    QApplication::setActiveWindow(&tree);
    QApplication::processEvents();
    EXPECT_EQ(tree.BtEdit->text(), QStringLiteral("修改(&E)"));
    EXPECT_EQ(tree.BtExit->text(), QStringLiteral("退出(&E)"));
    tree.TreeView1->setCurrentItem(tree.ItemOfKey(QStringLiteral("01")));
    tree.TreeView1->setFocus();
    next<TFrmSortSetEdit>([](TFrmSortSetEdit& d) {
        d.Edit1->setText(QStringLiteral("文教"));
        d.BtOK->click();
    });
    // Alt+E is the first button's that marks E: 修改; the window stays.
    pressAltKey(tree.TreeView1, Qt::Key_E);
    QApplication::processEvents();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from GoodsSort where sKey = '01' and "
                                   "SortName = '文教'")),
              1);
    EXPECT_TRUE(tree.isVisible());
}

TEST_F(EntryFields, EnterPassesCheckBoxesWithoutTogglingThemAndShowsTheirFocus) {
    TFrmStorageData list;
    list.show();
    next<TFrmStorageDataEdit>([](TFrmStorageDataEdit& d) {
        d.EditCode->setText(QStringLiteral("K9"));
        d.EditName->setText(QStringLiteral("新仓"));
        d.EditCode->setFocus();
        // Enter to the check box, through it, and on to the end of the form.
        for (int i = 0; i < 6 && QApplication::focusWidget() != d.ChkStop; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), d.ChkStop);
        const QImage focused = d.ChkStop->grab().toImage();
        QTest::keyClick(d.ChkStop, Qt::Key_Return);
        EXPECT_FALSE(d.ChkStop->isChecked());
        EXPECT_NE(QApplication::focusWidget(), d.ChkStop);
        // The check box drew its focus while it had it.
        EXPECT_NE(focused, d.ChkStop->grab().toImage());
        d.BtSaveExit->click();
    });
    list.BtAdd->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Storage where Id = 'K9' and IsStop = 0")),
              1);
}

TEST_F(EntryFields, DateFieldsRefuseImpossibleDates) {
    TFrmOperationerData list;
    list.show();
    next<TFrmOperationerDataEdit>([this](TFrmOperationerDataEdit& d) {
        EXPECT_EQ(d.EditInDate->placeholderText(), QStringLiteral("年-月-日"));
        EXPECT_EQ(d.EditContractDate->placeholderText(), QStringLiteral("年-月-日"));
        d.EditCode->setText(QStringLiteral("0001"));
        d.EditName->setText(QStringLiteral("张三"));
        // Leaving an impossible date: the message, and the field keeps the focus.
        Enter(d.EditInDate, QStringLiteral("2026-13-45"));
        EXPECT_EQ(messages.lastText(), text::badDateMessage());
        EXPECT_EQ(QApplication::focusWidget(), d.EditInDate);
        // Saving it anyway is refused.
        const int shown = messages.texts().size();
        d.BtSaveExit->click();
        EXPECT_EQ(messages.texts().size(), shown + 1);
        EXPECT_EQ(messages.lastText(), text::badDateMessage());
        EXPECT_TRUE(d.isVisible());
        Enter(d.EditInDate, QStringLiteral("2026-02-28"));
        EXPECT_EQ(messages.texts().size(), shown + 1);
        // The other usual forms are written as the system writes dates.
        for (const char* typed : {"2026/1/9", "20260109", "2026.01.9"}) {
            Enter(d.EditContractDate, QString::fromLatin1(typed));
            EXPECT_EQ(d.EditContractDate->text(), QStringLiteral("2026-01-09")) << typed;
        }
        EXPECT_EQ(messages.texts().size(), shown + 1);
        d.BtSaveExit->click();
    });
    list.BtAdd->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Operationer where Id = '0001' and "
                                   "InDate = '2026-02-28'")),
              1);
}

TEST_F(EntryFields, NumbersShowTheAccountSetsDecimalsAlsoRightAfterTyping) {
    biz().execScript(QStringLiteral(
        "insert into FirstAccount (Id, BalanceSum) values ('现金', 2000);"
        "insert into AccountSet (Id, BalanceSum, FirstSum) values ('现金', 2000, 2000);"));
    TFrmGoodsData goods;
    goods.show();
    next<TFrmGoodsDataEdit>([](TFrmGoodsDataEdit& d) {
        Enter(d.EditInPrice, QStringLiteral("3.5"));
        EXPECT_EQ(d.EditInPrice->text(), QStringLiteral("3.50"));
        EXPECT_EQ(d.EditBatchPrice->text(), QStringLiteral("0.00"));
        Enter(d.EditMaxQuantity, QStringLiteral("12.4"));
        EXPECT_EQ(d.EditMaxQuantity->text(), QStringLiteral("12"));
        d.BtCancelExit->click();
    });
    goods.BtAdd->click();

    TFrmAccountData accounts;
    accounts.show();
    EXPECT_EQ(accounts.DBGrid1->cellText(0, 1), QStringLiteral("2000.00"));
    next<TFrmAccountDataEdit>([](TFrmAccountDataEdit& d) {
        d.EditCode->setText(QStringLiteral("工行"));
        Enter(d.EditBalance, QStringLiteral("50000.5"));
        EXPECT_EQ(d.EditBalance->text(), QStringLiteral("50000.50"));
        d.BtSaveExit->click();
    });
    accounts.BtAdd->click();
    ASSERT_TRUE(accounts.Data().locate(QStringLiteral("Id"), {QStringLiteral("工行")}));
    EXPECT_EQ(accounts.DBGrid1->cellText(accounts.Data().currentRow(), 1),
              QStringLiteral("50000.50"));
}

TEST_F(EntryFields, ANumberFieldRefusesTextItCannotReadWholeAndNamesTheField) {
    TFrmAccountData accounts;
    accounts.show();
    next<TFrmAccountDataEdit>([this](TFrmAccountDataEdit& d) {
        d.EditCode->setText(QStringLiteral("现金"));
        QApplication::setActiveWindow(&d);
        d.EditBalance->setFocus();
        d.EditBalance->clear();
        messages.clear();
        // Typed key by key: the digit is taken, the rest refused with a word each time.
        Type(d.EditBalance, QStringLiteral("5千"));
        EXPECT_EQ(d.EditBalance->text(), QStringLiteral("5"));
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_EQ(messages.lastText(), QStringLiteral("金额: 您输入的数字不合法: 千"));
        // Composed by an input method in one piece: refused whole.
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("千元"));
        QApplication::sendEvent(d.EditBalance, &composed);
        EXPECT_EQ(d.EditBalance->text(), QStringLiteral("5"));
        EXPECT_EQ(messages.lastText(), QStringLiteral("金额: 您输入的数字不合法: 千元"));
        // A number, typed or composed, goes in without a word.
        messages.clear();
        QInputMethodEvent digits;
        digits.setCommitString(QStringLiteral("00"));
        QApplication::sendEvent(d.EditBalance, &digits);
        Type(d.EditBalance, QStringLiteral(".5"));
        EXPECT_EQ(d.EditBalance->text(), QStringLiteral("500.5"));
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        d.BtSaveExit->click();
    });
    accounts.BtAdd->click();
    EXPECT_DOUBLE_EQ(
        biz()
            .scalar(QStringLiteral("select BalanceSum from FirstAccount where Id = '现金'"))
            .toDouble(),
        500.5);
}

TEST_F(EntryFields, TheListShowsNoPendingRowWhileItsEditDialogIsOpen) {
    TFrmStorageData list;
    list.show();
    const int before = list.DBGrid1->verticalHeader()->count();
    next<TFrmStorageDataEdit>([&list, before](TFrmStorageDataEdit& d) {
        d.EditCode->setText(QStringLiteral("K9"));
        d.EditName->setText(QStringLiteral("新仓"));
        // Neither the new row nor what is typed shows in the list before it is saved.
        EXPECT_EQ(list.DBGrid1->verticalHeader()->count(), before);
        d.BtSaveExit->click();
    });
    list.BtAdd->click();
    EXPECT_EQ(list.DBGrid1->verticalHeader()->count(), before + 1);
    EXPECT_TRUE(list.Data().locate(QStringLiteral("Id"), {QStringLiteral("K9")}));
    EXPECT_EQ(list.Data().state(), data::DataSetState::Browse);
}

// A master-data list opens in its rows, never on a button (帮助) the next Enter would press.
TEST_F(EntryFields, ListsOpenInTheirRowsNeverOnAButton) {
    const std::function<std::unique_ptr<QWidget>()> lists[] = {
        [] { return std::make_unique<TFrmGoodsData>(); },
        [] { return std::make_unique<TFrmClientData>(); },
        [] { return std::make_unique<TFrmStorageData>(); },
        [] { return std::make_unique<TFrmOperationerData>(); },
        [] { return std::make_unique<TFrmAccountData>(); }};
    for (const auto& make : lists) {
        std::unique_ptr<QWidget> w = make();
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << w->objectName().toStdString();
        EXPECT_EQ(qobject_cast<QAbstractButton*>(focus), nullptr)
            << w->objectName().toStdString() << " " << focus->objectName().toStdString();
    }
}
