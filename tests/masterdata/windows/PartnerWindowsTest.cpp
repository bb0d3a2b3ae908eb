// The supplier and client lists, edit dialogs, pickers and remarks dialogs driven with keys and
// buttons on a real account set; modal windows are answered by script. With JXC_SHOTS set the
// windows' pictures are saved there.
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGrid.h"
#include "masterdata/windows/FrmFindPartner.h"
#include "masterdata/windows/FrmPartnerData.h"
#include "masterdata/windows/FrmPartnerDataEdit.h"
#include "masterdata/windows/FrmSortData.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {
using Kind = PartnerRecord::Kind;

// What differs between the supplier and the client windows.
struct Side {
    // Chooses which list window openList builds and which picker makePicker builds, and is
    // compared with Kind::Supplier wherever a check differs by side.
    Kind kind;
    // Names the partner table; SetUp also uses it with "Sort" appended for the category table, and
    // in the bill and price tables the partner's code sits in a column of this same name.
    QString table;
    // The word the windows put into their titles, labels and message texts, so the expected
    // strings are built from it.
    QString noun;
    QString bills;   // the bill table the delete check looks at
    QString money;   // a money-bill table that names the partner but does not block deleting
    QString prices;  // the price memory the rename carries along
};

// Exactly two sides; every test loops over both, with SCOPED_TRACE naming the table so a failure
// shows which side broke.
const Side kSides[] = {
    {Kind::Supplier, QStringLiteral("Supplier"), QStringLiteral("供应商"),
     QStringLiteral("GoodsIn"), QStringLiteral("GoodsPay"), QStringLiteral("SupplierPrice")},
    {Kind::Client, QStringLiteral("Client"), QStringLiteral("客户"), QStringLiteral("GoodsOut"),
     QStringLiteral("GoodsGet"), QStringLiteral("ClientPrice")},
};

// Types text key by key; any character, not only ASCII.
void Type(QWidget* w, const QString& text) {
    // Each character goes out as its own key event with Qt::Key_unknown and the character as text,
    // so Chinese text arrives as typed input; QTest::keyClicks is used elsewhere only for ASCII
    // text.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Does nothing unless JXC_SHOTS is set; otherwise the widget as currently drawn is saved as
// name.png in that directory.
void Shot(QWidget* w, const QString& name) {
    if (qEnvironmentVariableIsSet("JXC_SHOTS"))
        w->grab().save(qEnvironmentVariable("JXC_SHOTS") + u'/' + name + QStringLiteral(".png"));
}

// Each test opens the same account set, seeds two categories and three partners for each side, and
// then drives one window. Message boxes are answered by messages, modal dialogs by the handlers
// queued in dialogs, and list holds the window under test.
class PartnerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // All later reads and writes go through the data modules that the account set opens, so
        // biz() and sys() depend on this call.
        dir.openAccountSet(QStringLiteral("测试"));
        // The fixed system date is what the tests later expect in FirstDate for newly added
        // partners.
        Login().SysDate = QDate(2026, 3, 9);
        for (const Side& s : kSides) {
            // The child category's code 0101 begins with its parent's code 01, and its third value
            // is the parent's code; the quick search relies on that prefix when it finds a
            // category's partners.
            biz().execScript(QStringLiteral("insert into %1Sort values ('01', '厂家', '00');"
                                            "insert into %1Sort values ('0101', '一级厂家', '01');")
                                 .arg(s.table));
            // Not in code order: the quick search keeps the table's order.
            biz().exec(QStringLiteral("insert into ") + s.table +
                       QStringLiteral(" (Id, Name, py, SortCode, SortName, Contact, Tel, "
                                      "FirstOwe, Balance, IsStop, Remarks) values "
                                      "('C009', '利民商店', 'lmsd', '01', '厂家', '张三', "
                                      "'0571-1', 100, 20, 0, '老客户'), "
                                      "('A', '华东五金', 'hdwj', null, null, null, '1380', "
                                      "0, 0, 0, null), "
                                      "('S1', '停用户', 'tyh', '01', '厂家', null, null, 0, 0, "
                                      "1, null)"));
        }
        // Only the Client table has BeliveSum, so only C009 on the client side carries a credit
        // amount (5000).
        biz().exec(QStringLiteral("update Client set BeliveSum = 5000 where Id = 'C009'"));
    }
    // The window is destroyed before the data modules close.
    void TearDown() override {
        list.reset();
        // AnyMonthClosed lives in the shared login state and outlives the fixture, so it is reset
        // here as well, in case a test that set it stopped early on a failed ASSERT.
        Login().AnyMonthClosed = false;
        DMData().Close();
        DMSystem().Close();
    }
    // biz() reaches the business tables; sys() reaches the system tables where rights (UserModule)
    // and stored picker modes (ModuleTable) are kept.
    const db::Connection& biz() { return DMData().Conn(); }
    const db::Connection& sys() { return DMSystem().SysConn(); }
    QVariant scalar(const QString& sql, const QVariantList& v = {}) { return biz().scalar(sql, v); }

    // Assigning to list destroys any window opened before it. Showing the window and making it
    // active lets key clicks and focus checks reach it.
    void openList(Kind kind) {
        if (kind == Kind::Supplier)
            list = std::make_unique<TFrmSupplierData>();
        else
            list = std::make_unique<TFrmClientData>();
        list->show();
        QApplication::setActiveWindow(list.get());
    }
    // Lists the Id of every record in the list's data set in its current order, for example
    // "A,C009,S1"; an empty data set gives an empty string.
    QString ids() {
        QStringList out;
        for (int r = 0; r < list->Data().recordCount(); ++r)
            out << list->Data().valueAt(r, QStringLiteral("Id")).toString();
        return out.join(u',');
    }
    // The text a grid shows in the field's column of a row.
    static QString cell(TKZDBGrid* grid, int row, const QString& field) {
        for (int c = 0; c < grid->columns()->count(); ++c)
            if (grid->columns()->item(c)->fieldName() == field)
                return grid->model()->index(row, c).data().toString();
        ADD_FAILURE() << field.toStdString();
        return {};
    }
    // Returns the column captions in the order the grid shows them.
    static QStringList titles(TKZDBGrid* grid) {
        QStringList out;
        for (int c = 0; c < grid->columns()->count(); ++c)
            out << grid->columns()->item(c)->title()->caption();
        return out;
    }
    // The next dialog is the edit dialog; the steps act in it.
    void inDialog(std::function<void(TFrmPartnerDataEdit&)> steps) {
        dialogs.onNext([steps](QDialog* d) {
            auto* edit = qobject_cast<TFrmPartnerDataEdit*>(d);
            ASSERT_NE(edit, nullptr);
            QApplication::setActiveWindow(edit);
            steps(*edit);
        });
    }
    // The next dialog is a category tree in pick mode; it chooses the key.
    void choosesCategory(const QString& key) {
        dialogs.onNext([key](QDialog* d) {
            auto* tree = qobject_cast<TFrmSortData*>(d);
            ASSERT_NE(tree, nullptr);
            EXPECT_EQ(tree->PickMode, 1);
            tree->TreeView1->setCurrentItem(tree->ItemOfKey(key));
            tree->Choose();
        });
    }
    // A purchase (sales) bill naming the partner.
    void inStockBill(const Side& s, const QString& code) {
        biz().exec(QStringLiteral("insert into ") + s.bills + QStringLiteral(" (BillNo, ") +
                       s.table + QStringLiteral(") values ('B1', ?)"),
                   {code});
    }
    // Writes a UserModule row for user Admin with the value shown in the column for the given
    // right. QuickSearchByTextOrCategory shows that a RBrow row written this way makes the search
    // refuse.
    void refuse(const QString& module, const QString& right) {
        sys().exec(QStringLiteral("insert into UserModule (UseCode, ModuleId, ") + right +
                       QStringLiteral(") values ('Admin', ?, 'ㄨ')"),
                   {module});
    }

    ProgramDir dir;
    // Records every message box text and returns answers queued with answer(); requests() and
    // texts() are empty when no box appeared.
    ui::ScriptedMessages messages;
    // A queue of handlers, each used by the next modal dialog; pending() counts the ones not yet
    // used, so checking it against 0 proves every expected dialog opened.
    ui::ScriptedDialogs dialogs;
    std::unique_ptr<TFrmPartnerData> list;
};

}  // namespace

TEST_F(PartnerWindowTest, ListsOpenFromTheirLayoutWithTheAmountsFormatted) {
    for (const Side& s : kSides) {
        SCOPED_TRACE(s.table.toStdString());
        openList(s.kind);
        const bool supplier = s.kind == Kind::Supplier;
        EXPECT_EQ(list->windowTitle(), s.noun + QStringLiteral("资料"));
        // The list opens in code order (A, C009, S1), not in the order the rows were inserted.
        EXPECT_EQ(ids(), QStringLiteral("A,C009,S1"));
        const QStringList head = titles(list->DBGrid1).mid(0, 3);
        EXPECT_EQ(head, (QStringList{s.noun + QStringLiteral("编码"),
                                     s.noun + QStringLiteral("名称"), QStringLiteral("类别")}));
        // Row 1 is C009 because of that code order.
        EXPECT_EQ(cell(list->DBGrid1, 1, QStringLiteral("FirstOwe")), QStringLiteral("100.00"));
        EXPECT_EQ(cell(list->DBGrid1, 1, QStringLiteral("Balance")), QStringLiteral("20.00"));
        if (!supplier) {
            EXPECT_EQ(cell(list->DBGrid1, 1, QStringLiteral("BeliveSum")),
                      QStringLiteral("5000.00"));
        }
        EXPECT_EQ(list->ReportFile,
                  supplier ? QStringLiteral("SupplierData.rmf") : QStringLiteral("ClientData.rmf"));
        EXPECT_EQ(list->HelpTopic,
                  supplier ? QStringLiteral("gyszl.htm") : QStringLiteral("khzl.htm"));
        EXPECT_EQ(list->Label1->text(), s.noun + QStringLiteral("编码/名称/类别:"));
        EXPECT_EQ(list->SbtSort->toolTip(), QStringLiteral("选择类别"));
        EXPECT_EQ(list->SbtFind->text(), QStringLiteral("查询"));
        EXPECT_EQ(list->Excel2->text(), QStringLiteral("从Excel导入"));
        EXPECT_TRUE(list->Excel2->isEnabled());
        // Only the supplier pass saves a picture, at a fixed size, so the file is not overwritten
        // by the client pass.
        if (supplier) {
            list->resize(760, 300);
            Shot(list.get(), QStringLiteral("partner-list"));
        }
    }
    // The test passes only if no message box appeared; lastText() explains a failure.
    EXPECT_TRUE(messages.requests().isEmpty()) << messages.lastText().toStdString();
}

TEST_F(PartnerWindowTest, AddingProposesTheCodeTakesTheCategoryAndCopiesTheLastPartner) {
    for (const Side& s : kSides) {
        SCOPED_TRACE(s.table.toStdString());
        openList(s.kind);
        list->ChkAdd->setChecked(true);
        inDialog([this, &s](TFrmPartnerDataEdit& d) {
            EXPECT_EQ(d.windowTitle(), s.noun);
            EXPECT_EQ(d.EditMode, 1);
            // The proposed code follows C009 as C010, and each save-and-add moves it on by one:
            // C011, then C012.
            EXPECT_EQ(d.EditCode->text(), QStringLiteral("C010"));
            EXPECT_EQ(d.EditFirstOwe->text(), QStringLiteral("0.00"));
            // The credit-amount box exists only in the client dialog; in the supplier dialog the
            // pointer is null.
            EXPECT_EQ(d.EditBeliveSum != nullptr, s.kind == Kind::Client);
            EXPECT_EQ(QApplication::focusWidget(), d.EditCode);
            // A partner being added has no old code, so there is nothing for a rename to carry
            // into the bills.
            EXPECT_TRUE(d.OldCode().isEmpty());
            d.EditName->setText(QStringLiteral("新华书店"));
            d.EditTel->setText(QStringLiteral("0571-8"));
            // F5 in the category box opens the tree; the key is not typed into the box.
            choosesCategory(QStringLiteral("0101"));
            QTest::keyClick(d.EditSort, Qt::Key_F5);
            // The box shows the category's name, while SortCode() holds its key; both are what
            // gets saved.
            EXPECT_EQ(d.EditSort->text(), QStringLiteral("一级厂家"));
            EXPECT_EQ(d.SortCode(), QStringLiteral("0101"));
            d.EditFirstOwe->setText(QStringLiteral("12.5"));
            if (s.kind == Kind::Supplier)
                Shot(&d, QStringLiteral("partner-edit"));
            // ChkCopy is set before the save so that the save starts the next partner as a copy of
            // this one.
            d.ChkCopy->setChecked(true);
            // Save-and-add stays in the same dialog, still in add mode, and proposes the next
            // code.
            d.BtSaveAdd->click();

            // The next partner starts as a copy with a fresh code.
            EXPECT_EQ(d.EditMode, 1);
            EXPECT_EQ(d.EditCode->text(), QStringLiteral("C011"));
            EXPECT_EQ(d.EditName->text(), QStringLiteral("新华书店"));
            EXPECT_EQ(d.EditTel->text(), QStringLiteral("0571-8"));
            // The typed 12.5 comes back formatted with two decimals.
            EXPECT_EQ(d.EditFirstOwe->text(), QStringLiteral("12.50"));
            EXPECT_EQ(d.EditSort->text(), QStringLiteral("一级厂家"));
            EXPECT_EQ(d.SortCode(), QStringLiteral("0101"));
            EXPECT_EQ(QApplication::focusWidget(), d.EditCode);
            d.EditName->setText(QStringLiteral("新华二店"));
            // Without the copy the next one starts empty.
            d.ChkCopy->setChecked(false);
            // This saves C011, named 新华二店; C012 starts empty and is then dropped by BtCancelExit,
            // so it never reaches the table.
            d.BtSaveAdd->click();
            EXPECT_EQ(d.EditCode->text(), QStringLiteral("C012"));
            EXPECT_TRUE(d.EditName->text().isEmpty());
            EXPECT_TRUE(d.EditSort->text().isEmpty());
            EXPECT_TRUE(d.SortCode().isEmpty());
            d.BtCancelExit->click();
        });
        // The click runs the dialog modally, and the queued handler, including the nested category
        // pick, runs inside it. pending() being 0 afterwards shows both handlers were used.
        QTest::mouseClick(list->BtAdd, Qt::LeftButton);
        EXPECT_EQ(dialogs.pending(), 0);
        // One concatenated string per row checks several columns at once. py is derived from the
        // name (新华书店 gives xhsd), and FirstDate comes from SysDate.
        const QString row = QStringLiteral(
                                "select Name || '|' || SortCode || '|' || SortName || "
                                "'|' || FirstDate || '|' || FirstOwe || '|' || py "
                                "from ") +
                            s.table + QStringLiteral(" where Id = ?");
        EXPECT_EQ(scalar(row, {QStringLiteral("C010")}).toString(),
                  QStringLiteral("新华书店|0101|一级厂家|2026-03-09|12.5|xhsd"));
        EXPECT_EQ(scalar(row, {QStringLiteral("C011")}).toString(),
                  QStringLiteral("新华二店|0101|一级厂家|2026-03-09|12.5|xhed"));
        // Five rows: the three seeded ones plus C010 and C011; C012 was cancelled.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from ") + s.table).toInt(), 5);
        // The list shows the new rows and is back on the row it was on.
        EXPECT_EQ(ids(), QStringLiteral("A,C009,S1,C010,C011"));
        // After adding, the current row is back on A, the row the list was on before 增加 was
        // clicked.
        EXPECT_EQ(list->Data().text(QStringLiteral("Id")), QStringLiteral("A"));
        EXPECT_TRUE(messages.requests().isEmpty()) << messages.lastText().toStdString();
    }
}

TEST_F(PartnerWindowTest, EditingGuardsTheCodeAndCarriesARenameIntoTheBills) {
    for (const Side& s : kSides) {
        SCOPED_TRACE(s.table.toStdString());
        // The bill and the price row both name C009, so the rename below has something to carry
        // along.
        inStockBill(s, QStringLiteral("C009"));
        biz().exec(QStringLiteral("insert into ") + s.prices + QStringLiteral(" (GoodsId, ") +
                   s.table + QStringLiteral(") values ('G1', 'C009')"));
        // With a closed month the dialog disables the opening amount; the flag is reset at the end
        // of each pass.
        Login().AnyMonthClosed = true;
        openList(s.kind);
        // locate moves the current row to C009, which is the row 修改 edits.
        ASSERT_TRUE(list->Data().locate(QStringLiteral("Id"), {QStringLiteral("C009")}));
        inDialog([this, &s](TFrmPartnerDataEdit& d) {
            EXPECT_EQ(d.EditMode, 2);
            EXPECT_EQ(d.OldCode(), QStringLiteral("C009"));
            EXPECT_EQ(d.EditSort->text(), QStringLiteral("厂家"));
            EXPECT_EQ(d.SortCode(), QStringLiteral("01"));
            EXPECT_EQ(d.EditFirstOwe->text(), QStringLiteral("100.00"));
            // After a month was closed the opening amount stays as it is.
            EXPECT_FALSE(d.EditFirstOwe->isEnabled());

            // Leaving the code box with another partner's code puts the old one back.
            d.EditCode->setFocus();
            d.EditCode->selectAll();
            // selectAll followed by typing "a" replaces the code with "a". The duplicate message
            // that follows shows the check matches the existing code "A" regardless of case.
            QTest::keyClicks(d.EditCode, QStringLiteral("a"));
            QTest::keyClick(d.EditCode, Qt::Key_Return);
            EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("该") + s.noun +
                                                    QStringLiteral("已有重码！请重新录入")});
            // The rejected text is replaced by the code the partner had.
            EXPECT_EQ(d.EditCode->text(), QStringLiteral("C009"));

            // The navigator saves and moves: the next row shows its own category.
            d.BtNext->click();
            // The next row in the list's code order after C009 is S1, and OldCode follows the row
            // the dialog is on.
            EXPECT_EQ(d.EditCode->text(), QStringLiteral("S1"));
            EXPECT_EQ(d.OldCode(), QStringLiteral("S1"));
            d.BtPrior->click();
            EXPECT_EQ(d.EditCode->text(), QStringLiteral("C009"));

            // Renaming to C100 and saving makes the code change reach the other tables.
            d.EditCode->setText(QStringLiteral("C100"));
            d.BtSaveExit->click();
            EXPECT_EQ(d.result(), QDialog::Accepted);
        });
        QTest::mouseClick(list->BtEdit, Qt::LeftButton);
        EXPECT_EQ(dialogs.pending(), 0);
        // group_concat over the whole table equals "C100" only if that table's single row now
        // names C100, so no C009 is left behind.
        for (const QString& t : {s.bills, s.prices})
            EXPECT_EQ(scalar(QStringLiteral("select group_concat(") + s.table +
                             QStringLiteral(") from ") + t)
                          .toString(),
                      QStringLiteral("C100"))
                << t.toStdString();
        // The opening amount is unchanged because its box was disabled while the month was closed.
        EXPECT_EQ(scalar(QStringLiteral("select FirstOwe from ") + s.table +
                         QStringLiteral(" where Id = 'C100'"))
                      .toDouble(),
                  100.0);
        // The list's current row follows the partner to its new code.
        EXPECT_EQ(list->Data().text(QStringLiteral("Id")), QStringLiteral("C100"));
        // Both are reset so the client pass starts with no recorded texts and sets the flag again
        // itself.
        messages.clear();
        Login().AnyMonthClosed = false;
    }
}

TEST_F(PartnerWindowTest, EmptiedAmountsBecomeZeroAndRemarksOpenInTheirOwnDialog) {
    for (const Side& s : kSides) {
        SCOPED_TRACE(s.table.toStdString());
        openList(s.kind);
        ASSERT_TRUE(list->Data().locate(QStringLiteral("Id"), {QStringLiteral("C009")}));
        inDialog([this, &s](TFrmPartnerDataEdit& d) {
            // No month is closed in this test, so the opening amount can be edited.
            EXPECT_TRUE(d.EditFirstOwe->isEnabled());
            QList<QLineEdit*> amounts = {d.EditFirstOwe};
            if (d.EditBeliveSum)
                amounts << d.EditBeliveSum;
            // Each amount box is emptied and then left by moving focus to EditTel; leaving the box
            // turns the empty text into "0.00".
            for (QLineEdit* box : amounts) {
                box->setFocus();
                box->clear();
                d.EditTel->setFocus();
                EXPECT_EQ(box->text(), QStringLiteral("0.00")) << box->objectName().toStdString();
            }

            // OK takes the edited text, 取消 keeps the box as it was.
            dialogs.onNext([&s](QDialog* m) {
                auto* memo = qobject_cast<TFrmPartnerMemo*>(m);
                ASSERT_NE(memo, nullptr);
                EXPECT_EQ(memo->windowTitle(), s.noun + QStringLiteral("备注"));
                EXPECT_EQ(memo->Memo1->toPlainText(), QStringLiteral("老客户"));
                EXPECT_EQ(memo->BtOK->text(), QStringLiteral("确定(&O)"));
                memo->Memo1->setPlainText(QStringLiteral("老客户\n月结"));
                memo->BtOK->click();
            });
            // A double click in the remarks box opens its dialog, which starts with the stored
            // text 老客户; OK writes the edited text back into the box.
            QTest::mouseDClick(d.EditRemarks->viewport(), Qt::LeftButton);
            EXPECT_EQ(d.EditRemarks->toPlainText(), QStringLiteral("老客户\n月结"));
            // static_cast is enough here because the first handler already checked the dialog's
            // type.
            dialogs.onNext([](QDialog* m) {
                auto* memo = static_cast<TFrmPartnerMemo*>(m);
                memo->Memo1->setPlainText(QStringLiteral("不要"));
                memo->BtCancel->click();
            });
            // 取消 discards the text 不要, so the box keeps the text that OK set before.
            QTest::mouseDClick(d.EditRemarks->viewport(), Qt::LeftButton);
            EXPECT_EQ(d.EditRemarks->toPlainText(), QStringLiteral("老客户\n月结"));
            d.BtSaveExit->click();
        });
        QTest::mouseClick(list->BtEdit, Qt::LeftButton);
        EXPECT_EQ(dialogs.pending(), 0);
        // Supplier rows have no BeliveSum column, so the supplier query puts a literal 0 in that
        // place. The expected string then reads "0.0|0|…" for suppliers and "0.0|0.0|…" for
        // clients.
        const QString cols = s.kind == Kind::Supplier ? QStringLiteral("FirstOwe || '|' || 0")
                                                      : QStringLiteral(
                                                            "FirstOwe || '|' || "
                                                            "BeliveSum");
        EXPECT_EQ(scalar(QStringLiteral("select ") + cols +
                         QStringLiteral(" || '|' || Remarks "
                                        "from ") +
                         s.table + QStringLiteral(" where Id = 'C009'"))
                      .toString(),
                  QStringLiteral("0.0|0|老客户\n月结")
                      .replace(QStringLiteral("|0|"), s.kind == Kind::Supplier
                                                          ? QStringLiteral("|0|")
                                                          : QStringLiteral("|0.0|")));
        // The advance balance is the money bills' to keep.
        EXPECT_EQ(scalar(QStringLiteral("select Balance from ") + s.table +
                         QStringLiteral(" where Id = 'C009'"))
                      .toDouble(),
                  20.0);
        // Emptying the amounts and saving must not raise a message box.
        EXPECT_TRUE(messages.requests().isEmpty()) << messages.lastText().toStdString();
    }
}

TEST_F(PartnerWindowTest, DeleteIsRefusedOnlyWhileAStockBillNamesThePartner) {
    for (const Side& s : kSides) {
        SCOPED_TRACE(s.table.toStdString());
        // C009 is named by a stock bill, and A only by a money bill.
        inStockBill(s, QStringLiteral("C009"));
        biz().exec(QStringLiteral("insert into ") + s.money + QStringLiteral(" (FundBillNo, ") +
                   s.table + QStringLiteral(") values ('F1', 'A')"));
        openList(s.kind);
        ASSERT_TRUE(list->Data().locate(QStringLiteral("Id"), {QStringLiteral("C009")}));
        messages.clear();
        // The refusal comes straight away, with no confirmation, and the list keeps all three
        // rows.
        QTest::mouseClick(list->BtDelete, Qt::LeftButton);
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("该") + s.noun +
                                                QStringLiteral("还有业务数据,不能删除!")});
        EXPECT_EQ(ids(), QStringLiteral("A,C009,S1"));

        // A partner named only by a money bill may go.
        ASSERT_TRUE(list->Data().locate(QStringLiteral("Id"), {QStringLiteral("A")}));
        messages.clear();
        // The queued answer 确定 is given to the confirmation box that the delete asks next.
        messages.answer(QStringLiteral("确定"));
        QTest::mouseClick(list->BtDelete, Qt::LeftButton);
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("是否删除此记录？")});
        // Only A is removed; the money bill that names it did not block the delete.
        EXPECT_EQ(ids(), QStringLiteral("C009,S1"));
    }
}

TEST_F(PartnerWindowTest, QuickSearchByTextOrCategory) {
    for (const Side& s : kSides) {
        SCOPED_TRACE(s.table.toStdString());
        openList(s.kind);
        // Type is used because the text is Chinese; Return then runs the search.
        Type(list->EditFind, QStringLiteral("利民"));
        QTest::keyClick(list->EditFind, Qt::Key_Return);
        EXPECT_EQ(ids(), QStringLiteral("C009"));
        // After a search the list carries a filter.
        EXPECT_FALSE(list->ListFilter().isEmpty());

        // An empty text lists every partner in the table's order.
        list->EditFind->clear();
        QTest::mouseClick(list->SbtFind, Qt::LeftButton);
        // An empty search lists the rows in insertion order (C009, A, S1), stopped partner
        // included, unlike the code order the list opens with.
        EXPECT_EQ(ids(), QStringLiteral("C009,A,S1"));

        // A category finds its partners and those of the categories below it.
        biz().exec(QStringLiteral("update ") + s.table +
                   QStringLiteral(" set SortCode = '0101' where Id = 'S1'"));
        choosesCategory(QStringLiteral("01"));
        QTest::mouseClick(list->SbtSort, Qt::LeftButton);
        EXPECT_EQ(list->EditFind->text(), QStringLiteral("厂家"));
        EXPECT_EQ(list->FindSortCode(), QStringLiteral("01"));
        // C009 (in 01) and S1 (in 0101) are found; A has no category and is left out.
        EXPECT_EQ(ids(), QStringLiteral("C009,S1"));
        // Typing drops the category.
        QTest::keyClicks(list->EditFind, QStringLiteral("x"));
        EXPECT_TRUE(list->FindSortCode().isEmpty());
        QTest::keyClick(list->EditFind, Qt::Key_Return);
        EXPECT_TRUE(list->Data().isEmpty());

        // Without the browse right nothing is read.
        refuse(list->ModuleCode(), QStringLiteral("RBrow"));
        list->EditFind->clear();
        messages.clear();
        // With the right refused, even an empty search is stopped with a message and leaves the
        // list empty.
        QTest::mouseClick(list->SbtFind, Qt::LeftButton);
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("对不起,你没有查询权限!")});
        EXPECT_TRUE(list->Data().isEmpty());
        messages.clear();
    }
}

TEST_F(PartnerWindowTest, PickersSearchInTheModeLastChosenAndAddPartners) {
    for (const Side& s : kSides) {
        SCOPED_TRACE(s.table.toStdString());
        const bool supplier = s.kind == Kind::Supplier;
        // Builds a fresh picker of this side's kind; it is called again so that the second picker
        // reads the mode stored by the first.
        auto makePicker = [&s]() -> std::unique_ptr<TFrmFindPartner> {
            if (s.kind == Kind::Supplier)
                return std::make_unique<TFrmFindSupplier>();
            return std::make_unique<TFrmFindClient>();
        };
        // Lists the Id of each record in the picker's query, in its current order.
        auto rows = [](TFrmFindPartner& p) {
            QStringList out;
            for (int r = 0; r < p.ADOQuery1.recordCount(); ++r)
                out << p.ADOQuery1.valueAt(r, QStringLiteral("Id")).toString();
            return out.join(u',');
        };

        std::unique_ptr<TFrmFindPartner> p = makePicker();
        // The preset id becomes the first search text; "c0" finds C009 in the default code-or-name
        // mode, so the match ignores case.
        p->SelectedId = QStringLiteral("c0");
        // Registered before exec below; the handler works through p rather than through the dialog
        // pointer it is given.
        dialogs.onNext([&](QDialog*) {
            QApplication::setActiveWindow(p.get());
            EXPECT_EQ(p->windowTitle(), QStringLiteral("选择") + s.noun);
            EXPECT_EQ(p->Edit1->text(), QStringLiteral("c0"));
            EXPECT_EQ(rows(*p), QStringLiteral("C009"));
            EXPECT_EQ(p->TbCaption->text(), QStringLiteral("按编码或名称"));
            EXPECT_EQ(titles(p->DBGrid1),
                      supplier ? (QStringList{QStringLiteral("编码"), QStringLiteral("名称"),
                                              QStringLiteral("类别"), QStringLiteral("联系人"),
                                              QStringLiteral("电话")})
                               : (QStringList{QStringLiteral("编号"), QStringLiteral("名称"),
                                              QStringLiteral("类别"), QStringLiteral("信用额度"),
                                              QStringLiteral("联系人"), QStringLiteral("电话")}));
            if (!supplier) {
                EXPECT_EQ(cell(p->DBGrid1, 0, QStringLiteral("BeliveSum")),
                          QStringLiteral("5000.00"));
            }
            // An empty text offers every partner but the stopped one.
            p->Edit1->clear();
            // An empty text offers A and C009 in code order; S1 is left out because it is stopped.
            EXPECT_EQ(rows(*p), QStringLiteral("A,C009"));
            p->N5->trigger();  // by telephone: sorted by it at once
            EXPECT_EQ(p->TbCaption->text(), QStringLiteral("按电话查找"));
            // Sorted by telephone, '0571-1' comes before '1380', so C009 comes before A.
            EXPECT_EQ(rows(*p), QStringLiteral("C009,A"));
            QTest::keyClicks(p->Edit1, QStringLiteral("0571"));
            EXPECT_EQ(rows(*p), QStringLiteral("C009"));
            if (supplier)
                Shot(p.get(), QStringLiteral("partner-picker"));
            // Return chooses the current row and fills SelectedId and SelectedName.
            QTest::keyClick(p->Edit1, Qt::Key_Return);
        });
        ui::DialogRunner::instance().exec(p.get());
        EXPECT_EQ(p->SelectedId, QStringLiteral("C009"));
        EXPECT_EQ(p->SelectedName, QStringLiteral("利民商店"));

        // The next picker of the kind, for any user, opens by telephone; F6 stores the mode again.
        EXPECT_EQ(
            sys()
                .scalar(QStringLiteral("select OrderNo from ModuleTable where ModuleCode = ?"),
                        {p->objectName()})
                .toInt(),
            3);
        // The new picker reads the stored mode, so it opens in telephone mode (SearchMode 3).
        p = makePicker();
        dialogs.onNext([&](QDialog*) {
            QApplication::setActiveWindow(p.get());
            EXPECT_EQ(p->SearchMode, 3);
            EXPECT_EQ(p->TbCaption->text(), QStringLiteral("按电话查找"));
            // OrderNo is set to 0 first, so the 3 read after this dialog can only have been
            // written by F6.
            sys().exec(QStringLiteral("update ModuleTable set OrderNo = 0 where ModuleCode = ?"),
                       {p->objectName()});
            QTest::keyClick(p->Edit1, Qt::Key_F6);

            // The category toggle: only the category's partners, then all again.
            choosesCategory(QStringLiteral("01"));
            // The button toggles the category filter, and its caption swaps between 取消类别 and 选择类别.
            p->SpeedButton1->click();
            EXPECT_TRUE(p->SortChosen);
            EXPECT_EQ(p->SpeedButton1->text(), QStringLiteral("取消类别(&S)"));
            // Only C009 remains: A has no category, and S1 is stopped.
            EXPECT_EQ(rows(*p), QStringLiteral("C009"));
            p->SpeedButton1->click();
            EXPECT_FALSE(p->SortChosen);
            EXPECT_EQ(p->SpeedButton1->text(), QStringLiteral("选择类别(&S)"));
            EXPECT_EQ(rows(*p), QStringLiteral("C009,A"));

            // 增加: a partner added here (never with a proposed code) can be chosen at once.
            inDialog([](TFrmPartnerDataEdit& d) {
                EXPECT_TRUE(d.EditCode->text().isEmpty());
                d.EditCode->setText(QStringLiteral("D1"));
                d.EditName->setText(QStringLiteral("新户"));
                d.EditTel->setText(QStringLiteral("0100"));
                d.BtSaveExit->click();
            });
            p->BtAdd->click();
            // The telephone sort puts D1 ('0100') first, before C009 ('0571-1') and A ('1380').
            EXPECT_EQ(rows(*p), QStringLiteral("D1,C009,A"));
            // Cancelling closes the picker without choosing, which leaves SelectedId and
            // SelectedName empty.
            p->BtCancel->click();
        });
        ui::DialogRunner::instance().exec(p.get());
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_TRUE(p->SelectedId.isEmpty());
        EXPECT_TRUE(p->SelectedName.isEmpty());
        EXPECT_EQ(
            sys()
                .scalar(QStringLiteral("select OrderNo from ModuleTable where ModuleCode = ?"),
                        {p->objectName()})
                .toInt(),
            3);
        // A partner added through the picker also gets SysDate as its FirstDate.
        EXPECT_EQ(scalar(QStringLiteral("select FirstDate from ") + s.table +
                         QStringLiteral(" where Id = 'D1'"))
                      .toString(),
                  QStringLiteral("2026-03-09"));
        EXPECT_TRUE(messages.requests().isEmpty()) << messages.lastText().toStdString();
    }
}
