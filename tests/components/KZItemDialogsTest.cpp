// The bill-structure table on a real account set (defaults, sequence, typed codes, saving), the
// grid laid out from a structure and back, and the item dialogs driven by keys.
#include "components/controls/KZDBCtrls.h"
#include "components/controls/KZImeLookup.h"
#include "components/controls/KZStdCtrls.h"
#include "components/data/KZADODB.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridColumns.h"
#include "components/data/KZDBVGrid.h"
#include "components/data/KZGridTools.h"
#include "components/data/KZItemDialogs.h"
#include "components/data/KZRctStr.h"
#include "components/data/KZRctStrGrid.h"
#include "components/data/KZSelect.h"
#include "platform/data/DataSet.h"
#include "platform/db/Condition.h"
#include "platform/db/Connection.h"
#include "platform/text/KZUtils.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDir>
#include <QPointer>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTest>
#include <tuple>

namespace {
// Turns a u"" literal into a QString, so Chinese text can be written inline.
QString S(const char16_t* s) {
    return QString::fromUtf16(s);
}

void screenshot(QWidget* w, const QString& name) {
    // The grab is taken and checked every time, but the file is saved only when JXC_SCREENSHOT_DIR
    // is set.
    const QString dir = qEnvironmentVariable("JXC_SCREENSHOT_DIR");
    const QImage img = w->grab().toImage();
    EXPECT_FALSE(img.isNull());
    if (!dir.isEmpty())
        img.save(QDir(dir).filePath(name));
}

class StructureTest : public ::testing::Test {
protected:
    // Builds an account set with three goods and a TLine table, and stores a structure for it in
    // tRctStr under the code TLine. It then installs the lookup sources, the application folder,
    // and the scripted dialogs and messages.
    void SetUp() override {
        dir.addAccountSet(S(u"001"), S(u"测试"));
        business = dir.open(S(u"Data/001/GoodsManage.mdb"));
        system = dir.open(S(u"Data/001/SysData.mdb"));
        const struct {
            const char16_t *id, *name, *unit;
        } goods[] = {{u"G01", u"红色铅笔", u"支"},
                     {u"G02", u"蓝色铅笔", u"支"},
                     {u"G03", u"绘图橡皮", u"块"}};
        // G01 and G02 are both pencils (铅笔) sold by 支; G03 is the only eraser (橡皮).
        for (const auto& g : goods)
            business->execute(S(u"insert into Goods (Id, Name, Unit) values (?, ?, ?)"),
                              {S(g.id), S(g.name), S(g.unit)});
        business->exec(
            S(u"create table TLine (BillNo text, ItemIndex integer, ItemCode text, "
              u"ItemName text, Unit text, Qty real, Flag boolean, Dates date, "
              u"Remark text)"));
        // A bill line: its number, the goods typed by code filling name and unit.
        TKZRctStr stored;
        // Every section is visible and belongs to TLine, so only the fields that differ need
        // setting below.
        auto sec = [](const char16_t* field, const char16_t* caption) {
            TMstSection m;
            m.FieldName = S(field);
            m.CFieldName = S(caption);
            m.TableName = S(u"TLine");
            m.Visible = true;
            return m;
        };
        TMstSection code = sec(u"ItemCode", u"商品编号");
        code.LookUp = S(u"Goods[Id]");
        code.ActionType = S(u"BMaterial");
        // CanNull false makes the field required, which the grid shows as a navy title.
        code.CanNull = false;
        TMstSection name = sec(u"ItemName", u"商品名称");
        // Name and unit are filled from the goods row that the typed code finds through ItemCode.
        name.LookupKey = S(u"ItemCode[Name]");
        TMstSection unit = sec(u"Unit", u"单位");
        unit.LookupKey = S(u"ItemCode[Unit]");
        TMstSection flag = sec(u"Flag", u"标记");
        // A quoted '1' becomes true for the boolean Flag; 系统时间 gives today's date, and '无' gives
        // the text 无.
        flag.DefaultValue = S(u"'1'");
        TMstSection dates = sec(u"Dates", u"日期");
        dates.DefaultValue = S(u"系统时间");
        TMstSection remark = sec(u"Remark", u"备注");
        remark.DefaultValue = S(u"'无'");
        remark.RightField = S(u"Remark");
        stored.MstSections = {sec(u"BillNo", u"单号"),
                              sec(u"ItemIndex", u"序号"),
                              code,
                              name,
                              unit,
                              sec(u"Qty", u"数量"),
                              flag,
                              dates,
                              remark};
        // BillNo is hidden, so the grid gives it no column.
        stored.MstSections[0].Visible = false;
        stored.MstTableName = S(u"TLine");
        stored.MstSQL =
            S(u"select BillNo, ItemIndex, ItemCode, ItemName, Unit, Qty, Flag, Dates, "
              u"Remark from TLine");
        system->execute(S(u"insert into tRctStr (RctCode, RctName, RctData) values (?, ?, ?)"),
                        {S(u"TLine"), S(u"测试单"), stored.WriteData()});
        SetImeLookupSources({[this] { return system.get(); }, [this] { return business.get(); }});
        oldDir = AppDir();
        SetAppDir(dir.path());
        ui::DialogRunner::setInstance(&dialogs);
        ui::MessageService::setInstance(&messages);
        RegisterPickList();
    }
    void TearDown() override {
        // Every hook that a test can change is reset here, so a test that fails part-way does not
        // leak its hook into the next one.
        SetSelectByInputTypeHook(nullptr);
        TKZCustomDBGrid::lookupHandler() = DefaultGridLookup;
        TKZDBEDIT::lookupHandler() = nullptr;
        TKZRctStr::pickItemByNameHook() = nullptr;
        TKZRctStr::forbiddenFieldHook() = nullptr;
        ui::DialogRunner::setInstance(nullptr);
        ui::MessageService::setInstance(nullptr);
        SetImeLookupSources({});
        SetAppDir(oldDir);
    }
    // A typed text, as the grid or an edit hands it over.
    static void type(data::DataSet& t, const QString& field, const QString& text) {
        // Goes through the field's onSetText rather than setValue, so the lookup and name-pick
        // handling run as they would for a typed entry.
        if (!t.isEditing())
            t.edit();
        t.field(t.fieldIndex(field)).onSetText(t, text);
    }

    // The bill lines' structure over its table t.
    void openLines() { ASSERT_TRUE(s.OpenStructure(*system, *business, S(u"TLine"), t, true)); }

    ProgramDir dir;
    TKZRctStr s;
    data::DataSet t;
    std::unique_ptr<db::Connection> business;
    std::unique_ptr<db::Connection> system;
    ui::ScriptedDialogs dialogs;
    ui::ScriptedMessages messages;
    QString oldDir;
};
}  // namespace

TEST_F(StructureTest, NewRowsTakeDefaultsAndNumbersDeletedRowsRenumber) {
    ASSERT_NO_FATAL_FAILURE(openLines());
    // ItemIndex is taken as the numbering field; the required flag comes from CanNull false.
    EXPECT_EQ(s.ItemField, S(u"ItemIndex"));
    EXPECT_EQ(t.findField(S(u"ItemCode"))->caption, S(u"商品编号"));
    EXPECT_TRUE(t.findField(S(u"ItemCode"))->required);
    EXPECT_EQ(t.findField(S(u"Flag"))->type, QMetaType::Bool);
    for (int i = 0; i < 4; ++i) {
        t.append();
        t.setValue(S(u"Qty"), i + 1);
        ASSERT_TRUE(t.post());
    }
    EXPECT_EQ(t.valueAt(3, S(u"ItemIndex")).toInt(), 4);
    EXPECT_TRUE(t.valueAt(0, S(u"Flag")).toBool());  // '1' in quotes is true
    EXPECT_EQ(t.valueAt(0, S(u"Dates")).toDate(), QDate::currentDate());
    EXPECT_EQ(t.valueAt(0, S(u"Remark")).toString(), S(u"无"));
    t.moveTo(1);
    // Row 1 held Qty 2. The rows left are renumbered 1..3, and the cursor stays at index 1, now
    // the row with Qty 3.
    ASSERT_TRUE(t.remove());
    ASSERT_EQ(t.recordCount(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(t.valueAt(r, S(u"ItemIndex")).toInt(), r + 1) << r;
    EXPECT_EQ(t.valueAt(1, S(u"Qty")).toInt(), 3);  // the row after the deleted one
    EXPECT_EQ(t.currentRow(), 1);

    // An empty code, and a code no structure has: an empty table and a message.
    TKZRctStr none;
    data::DataSet t2;
    // An empty code fails before anything is read, posts the message, and leaves t2 closed.
    EXPECT_FALSE(none.OpenStructure(*system, *business, QString(), t2, false));
    EXPECT_EQ(messages.lastText(), S(u"RctStr 不能为空"));
    EXPECT_FALSE(t2.isActive());
}

TEST_F(StructureTest, TypedCodeFillsItsFieldsOrHandsOverToTheNamePick) {
    ASSERT_NO_FATAL_FAILURE(openLines());
    t.append();
    type(t, S(u"ItemCode"), S(u"g02"));
    // The lowercase code finds G02, but the field keeps the text as typed.
    EXPECT_EQ(t.text(S(u"ItemCode")), S(u"g02"));
    EXPECT_EQ(t.text(S(u"ItemName")), S(u"蓝色铅笔"));
    EXPECT_EQ(t.text(S(u"Unit")), S(u"支"));
    type(t, S(u"Qty"), S(u"5"));
    EXPECT_EQ(t.value(S(u"Qty")).toDouble(), 5.0);

    // A code that finds nothing: the field keeps the text and the name pick takes over.
    QStringList handed;
    // The hook receives the data set, the field name and the typed text, and records them as
    // "field=text".
    TKZRctStr::pickItemByNameHook() = [&](data::DataSet&, const QString& f, const QString& x) {
        handed << f + u'=' + x;
    };
    type(t, S(u"ItemCode"), S(u"铅笔"));
    EXPECT_EQ(handed, QStringList{S(u"ItemCode=铅笔")});
    EXPECT_EQ(t.text(S(u"ItemCode")), S(u"铅笔"));
    // An empty code clears what it filled.
    type(t, S(u"ItemCode"), QString());
    EXPECT_TRUE(t.value(S(u"ItemName")).isNull());
    // Clearing the code does not call the name pick a second time.
    EXPECT_EQ(handed.size(), 1);
}

TEST_F(StructureTest, SaveRowsReplacesOrUpdatesInOneTransaction) {
    ASSERT_NO_FATAL_FAILURE(openLines());
    for (const char16_t* code : {u"G01", u"G03"}) {
        t.append();
        t.setValue(S(u"BillNo"), S(u"B1"));
        type(t, S(u"ItemCode"), S(code));
        ASSERT_TRUE(t.post());
    }
    business->execute(S(u"insert into TLine (BillNo, ItemIndex) values ('B1', 9), ('B2', 1)"));
    const db::Condition b1(S(u"BillNo = ?"), {S(u"B1")});
    ASSERT_TRUE(s.SaveRows(b1, false));
    EXPECT_EQ(business->scalar(S(u"select count(*) from TLine where BillNo = 'B1'")).toInt(), 2);
    EXPECT_EQ(business->scalar(S(u"select count(*) from TLine")).toInt(), 3);
    EXPECT_EQ(business
                  ->scalar(S(u"select ItemName from TLine where ItemIndex = 2 and BillNo = "
                             u"'B1'"))
                  .toString(),
              S(u"绘图橡皮"));
    // One row: the row the condition selects is updated.
    t.moveTo(0);
    t.setValue(S(u"Qty"), 7);
    // With true, the single row that the condition selects is updated, so the row count stays 3.
    ASSERT_TRUE(s.SaveRows(db::Condition(S(u"BillNo = ? and ItemIndex = ?"), {S(u"B1"), 1}), true));
    EXPECT_EQ(
        business->scalar(S(u"select Qty from TLine where BillNo = 'B1' and ItemIndex = 1")).toInt(),
        7);
    EXPECT_EQ(business->scalar(S(u"select count(*) from TLine")).toInt(), 3);
    // A failure (no such table) writes nothing and says why.
    s.MstTableName = S(u"NoSuchTable");
    QString error;
    // The missing table makes SaveRows fail; it returns false, fills error and leaves the 3 rows
    // as they were.
    EXPECT_FALSE(s.SaveRows(b1, false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(business->scalar(S(u"select count(*) from TLine")).toInt(), 3);
}

TEST_F(StructureTest, GridFromSectionsAndItsLayoutBack) {
    ASSERT_NO_FATAL_FAILURE(openLines());
    TKZRctStr::forbiddenFieldHook() = [](const QString& f) { return f == u"Remark"; };
    TKZDBGrid grid;
    grid.setDataSource(&t);
    TMstSection missing;
    missing.FieldName = S(u"Missing");
    // Added only to trigger the missing-field message, then removed, so the layout saved below has
    // only real sections.
    s.MstSections.append(missing);
    BuildGridColumns(&grid, s.MstSections);
    s.MstSections.removeLast();
    EXPECT_EQ(messages.lastText(), S(u"Missing不存在!!"));
    QStringList fields;
    for (int i = 0; i < grid.columns()->count(); ++i)
        fields << grid.columns()->item(i)->fieldName();
    // Hidden BillNo and the protected Remark get no column.
    EXPECT_EQ(fields, (QStringList{S(u"ItemIndex"), S(u"ItemCode"), S(u"ItemName"), S(u"Unit"),
                                   S(u"Qty"), S(u"Flag"), S(u"Dates")}));
    TKZColumn* code = grid.columnByFieldName(S(u"ItemCode"));
    EXPECT_EQ(code->title()->color(), QColor(0, 0, 0x80));  // required: navy title
    EXPECT_EQ(code->buttonStyle(), cbsEllipsis);
    EXPECT_EQ(code->inputType(), S(u"BMaterial"));
    // ItemIndex is the numbering field, so its column is read-only.
    EXPECT_TRUE(grid.columnByFieldName(S(u"ItemIndex"))->readOnly());

    // The user moved Unit first, widened it and hid Qty: asked once, and No keeps it shown.
    grid.columns()->move(3, 0);
    grid.columnByFieldName(S(u"Unit"))->setWidth(77);
    grid.columnByFieldName(S(u"Qty"))->setVisible(false);
    // Answer 1 keeps Qty visible. The new order and the width 77 are stored either way, as the
    // reload shows.
    messages.answer(1);
    SaveGridLayout(&grid, s, *system, S(u"TLine"), true);
    TKZRctStr back;
    ASSERT_TRUE(back.LoadRctStr(*system, S(u"TLine")));
    EXPECT_EQ(back.MstSections[0].MstSectionName(false), S(u"Unit"));
    EXPECT_EQ(back.MstSections[0].displaySize, 77);
    EXPECT_TRUE(back.MstSections[FindMstSection(back.MstSections, S(u"Qty"))].Visible);
    EXPECT_TRUE(messages.lastText().startsWith(S(u"是否真的要屏蔽字段!")));
    // Answer 0 to the same question stores Qty as hidden.
    messages.answer(0);
    SaveGridLayout(&grid, s, *system, S(u"TLine"), true);
    ASSERT_TRUE(back.LoadRctStr(*system, S(u"TLine")));
    EXPECT_FALSE(back.MstSections[FindMstSection(back.MstSections, S(u"Qty"))].Visible);
}

TEST_F(StructureTest, AddItemAsksForTheQuantityBelowTheName) {
    data::DataSet bill;
    bill.setFields({{S(u"ItemCode"), S(u"编号")},
                    {S(u"ItemName"), S(u"名称")},
                    {S(u"Qty"), S(u"数量"), QMetaType::Double}});
    bill.open();
    TKZDBGrid grid;
    grid.setDataSource(&bill);
    // Index 0 is the code column, which is what opens the quantity form.
    grid.setSelectedIndex(0);
    bill.append();
    bill.setValue(S(u"ItemCode"), S(u"G01"));
    bill.setValue(S(u"ItemName"), S(u"红色铅笔"));
    dialogs.onNext([](QDialog* d) {
        auto* f = static_cast<TFrmAddItemRct*>(d);
        ASSERT_EQ(f->Edits.size(), 3);
        EXPECT_FALSE(f->Edits[0]->isEnabled());
        EXPECT_EQ(f->Edits[2]->dataField(), S(u"Qty"));
        // The edits are 22 pixels apart, so the quantity edit sits directly below the name.
        EXPECT_EQ(f->Edits[2]->y(), f->Edits[1]->y() + 22);  // directly below the name
        EXPECT_EQ(f->Edits[2]->EditLabel()->text(), S(u"数量"));
        EXPECT_EQ(d->focusWidget(), f->Edits[2]);
        screenshot(d, S(u"FrmAddItemRct.png"));
        QTest::keyClicks(f->Edits[2], S(u"12"));
        // Return on the last edit posts the line, so bill leaves edit mode with Qty 12.
        QTest::keyClick(f->Edits[2], Qt::Key_Return);  // the last edit: saves
    });
    EXPECT_EQ(ShowAddItemRct(&grid), QDialog::Accepted);
    EXPECT_FALSE(bill.isEditing());
    EXPECT_EQ(bill.recordCount(), 1);
    EXPECT_EQ(bill.value(S(u"Qty")).toDouble(), 12.0);

    // Esc cancels the new line.
    bill.append();
    bill.setValue(S(u"ItemCode"), S(u"G02"));
    dialogs.onNext([](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    // Esc cancels the appended G02 line, leaving the single saved line.
    ShowAddItemRct(&grid);
    EXPECT_EQ(bill.recordCount(), 1);
    // Not on the code column: closes at once.
    grid.setSelectedIndex(2);
    QPointer<QDialog> shown;
    dialogs.onNext([&](QDialog* d) {
        shown = d;
        EXPECT_TRUE(static_cast<TFrmAddItemRct*>(d)->Edits.isEmpty());
    });
    ShowAddItemRct(&grid);
    QCoreApplication::processEvents();
    // shown only becomes null once the dialog is deleted, which the forced DeferredDelete delivery
    // lets the check see.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

TEST_F(StructureTest, PickByNameFillsChoosesOrOpensTheNewItemForm) {
    ASSERT_NO_FATAL_FAILURE(openLines());
    t.append();
    // One goods item holds "橡皮": taken without a window, and its name follows.
    type(t, S(u"ItemCode"), S(u"橡皮"));
    EXPECT_EQ(t.text(S(u"ItemCode")), S(u"G03"));
    EXPECT_EQ(t.text(S(u"ItemName")), S(u"绘图橡皮"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // Two hold "铅笔": the list, Down and Enter take the second.
    dialogs.onNext([](QDialog* d) {
        auto* f = static_cast<TFrmSelectItemName*>(d);
        EXPECT_EQ(f->QryItemName->recordCount(), 2);
        screenshot(d, S(u"FrmSelectItemName.png"));
        // Down moves from the first match (G01) to the second (G02) before Return takes it.
        QTest::keyClick(f->dbgridItemName, Qt::Key_Down);
        QTest::keyClick(f->dbgridItemName, Qt::Key_Return);
    });
    type(t, S(u"ItemCode"), S(u"铅笔"));
    // shown() records window titles; this one is the name-choice list.
    EXPECT_EQ(dialogs.shown().last(), S(u"请选择品种"));
    EXPECT_EQ(t.text(S(u"ItemCode")), S(u"G02"));
    EXPECT_EQ(t.text(S(u"ItemName")), S(u"蓝色铅笔"));

    // None: the field is cleared and the new-item form opens with the text as name; the user
    // gives a code with a blank, F5 saves it as a goods item with its search codes.
    dialogs.onNext([](QDialog* d) {
        auto* f = static_cast<TFrmNewMaterial*>(d);
        EXPECT_EQ(f->Material->text(S(u"ItemName")), S(u"钢笔"));
        EXPECT_GE(f->DBVBase->columnCount(), 3);
        f->Material->setValue(S(u"ItemCode"), S(u"ab 123"));
        screenshot(d, S(u"FrmNewMaterial.png"));
        // F5 saves the new goods item and hands its code back to the bill line.
        QTest::keyClick(f->DBVBase, Qt::Key_F5);
    });
    type(t, S(u"ItemCode"), S(u"钢笔"));
    EXPECT_EQ(dialogs.shown().last(), S(u"新件"));
    // The code "ab 123" is stored upper-cased as "AB 123", for both the line and the goods row.
    EXPECT_EQ(t.text(S(u"ItemCode")), S(u"AB 123"));
    EXPECT_EQ(t.text(S(u"ItemName")), S(u"钢笔"));
    QSqlQuery q = business->exec(S(u"select Name, Unit, py from Goods where Id = 'AB 123'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), S(u"钢笔"));
    EXPECT_EQ(q.value(1).toString(), S(u"个"));  // the structure's default
    EXPECT_FALSE(q.value(2).toString().isEmpty());
    // The level code is the part after the blank. With no first argument, the second ("p-1") gives
    // the upper-cased code "P-1".
    const NewItemCodes codes = MakeItemCodes(S(u"ab 123"), QString());
    EXPECT_EQ(codes.itemCode, S(u"AB 123"));
    EXPECT_EQ(codes.levelCode, S(u"123"));
    EXPECT_EQ(MakeItemCodes(QString(), S(u"p-1")).itemCode, S(u"P-1"));
}

TEST_F(StructureTest, NewItemWithATakenCodeStaysOpenWithTheMessage) {
    dialogs.onNext([this](QDialog* d) {
        auto* f = static_cast<TFrmNewMaterial*>(d);
        // The lowercase g01 still collides with the existing G01.
        f->Material->setValue(S(u"ItemCode"), S(u"g01"));
        f->Material->setValue(S(u"ItemName"), S(u"重复"));
        EXPECT_FALSE(f->Save());
        EXPECT_EQ(messages.lastText(), S(u"主键字段不得重复!"));
        EXPECT_TRUE(d->isVisible());
        f->Material->setValue(S(u"ItemCode"), QString());
        // With the code cleared, the empty-field message names the field by its caption 商品编号.
        EXPECT_FALSE(f->Save());
        EXPECT_EQ(messages.lastText(), S(u"字段 '商品编号' 值不能为空"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    ShowNewMaterial(nullptr, QString(), QString(), QString());
    // The refused saves and Esc leave three goods, and G01 keeps its own name.
    EXPECT_EQ(business->scalar(S(u"select count(*) from Goods")).toInt(), 3);
    EXPECT_EQ(business->scalar(S(u"select Name from Goods where Id = 'G01'")).toString(),
              S(u"红色铅笔"));
}

TEST_F(StructureTest, PickListAddsBillLinesWithPlusAndSortsByTitle) {
    data::DataSet bill;
    bill.setFields({{S(u"ItemCode"), S(u"编号")},
                    {S(u"ItemName"), S(u"名称")},
                    {S(u"Qty"), S(u"数量"), QMetaType::Double}});
    bill.open();
    TKZDBGrid grid;
    grid.setDataSource(&bill);
    // Giving the code column the BMaterial input type makes editButtonClick open the pick list.
    grid.columnByFieldName(S(u"ItemCode"))->setInputType(S(u"BMaterial"));
    grid.setSelectedIndex(0);
    int asked = 0;
    dialogs.onNext([&](QDialog* d) {
        auto* f = static_cast<TFrmSelect*>(d);
        EXPECT_TRUE(f->BtnAddRct->isVisible());
        EXPECT_TRUE(f->BtnAdd->isVisible());
        ASSERT_EQ(f->TblSelect->recordCount(), 3);
        // A click on the name title sorts by name: 红, 绘, 蓝 by their codes' order differs.
        TKZColumn* name = f->DBGrid->columnByFieldName(S(u"ItemName"));
        ASSERT_NE(name, nullptr);
        // The first click on a title sorts ascending (▲), the second descending (▼).
        Q_EMIT f->DBGrid->titleClick(name);
        EXPECT_TRUE(name->title()->caption().endsWith(u'▲'));
        Q_EMIT f->DBGrid->titleClick(name);
        EXPECT_TRUE(name->title()->caption().endsWith(u'▼'));
        screenshot(d, S(u"FrmSelectBMaterial.png"));
        f->EdtFind->setText(S(u"G03"));
        for (int i = 0; i < 2; ++i) {
            // Each add form is scripted before the key that opens it. The lambda runs inside the
            // outer callback, so capturing by reference is valid.
            dialogs.onNext([&](QDialog* q) {
                ++asked;
                auto* a = static_cast<TFrmAddItemRct*>(q);
                ASSERT_NE(a->FocusEdit, nullptr);
                QTest::keyClicks(a->FocusEdit, S(u"2"));
                QTest::keyClick(q, Qt::Key_F2);
            });
            // Each keypad Plus adds the found G03 as a line and asks for its quantity, here 2,
            // confirmed with F2.
            QTest::keyClick(f->EdtFind, Qt::Key_Plus, Qt::KeypadModifier);
        }
        EXPECT_TRUE(d->isVisible());  // stays open for more rows
        QTest::keyClick(d, Qt::Key_Escape);
    });
    grid.editButtonClick();
    EXPECT_EQ(asked, 2);
    // Two lines: the first is G03, and the second also took quantity 2 from its own form.
    ASSERT_EQ(bill.recordCount(), 2);
    EXPECT_EQ(bill.valueAt(0, S(u"ItemCode")).toString(), S(u"G03"));
    EXPECT_EQ(bill.valueAt(1, S(u"Qty")).toDouble(), 2.0);
}

TEST_F(StructureTest, FieldDictionaryCaptionsAndQueryValues) {
    // Unit has two dictionary rows; NoSuch matches no query field and is ignored.
    for (const auto& [field, caption, canNull] :
         {std::tuple{u"Name", u"名称", 1}, std::tuple{u"Unit", u"单位", 1},
          std::tuple{u"Unit", u"计量单位", 0}, std::tuple{u"NoSuch", u"无", 0}})
        system->execute(S(u"insert into tDictDlt (Tablename, FieldName, CFieldName, CanNull) "
                          u"values ('Goods', ?, ?, ?)"),
                        {S(field), S(caption), canNull});
    TKZADOQuery q;
    q.System = system.get();
    q.open(*business, S(u"select Id, Name, Unit from Goods order by Id"));
    EXPECT_EQ(q.findField(S(u"Name"))->caption, QString());  // no table named: nothing
    // The lowercase name still matches the rows stored for Goods.
    q.DictTableName = S(u"goods");
    q.setRefreshField(true);
    // refreshField is false again right after the refresh has been applied.
    EXPECT_FALSE(q.refreshField());
    EXPECT_EQ(q.findField(S(u"Name"))->caption, S(u"名称"));
    // CanNull 1 leaves Name optional; Unit's later row has CanNull 0, so Unit becomes required.
    EXPECT_FALSE(q.findField(S(u"Name"))->required);
    EXPECT_EQ(q.findField(S(u"Unit"))->caption, S(u"计量单位"));  // the later row wins
    EXPECT_TRUE(q.findField(S(u"Unit"))->required);

    QVariantList v;
    EXPECT_EQ(QueryValues(*business, S(u"select Name from Goods where Id = ?"), {S(u"G02")}, &v),
              1);
    EXPECT_EQ(v, QVariantList{S(u"蓝色铅笔")});
    EXPECT_EQ(QueryValues(*business, S(u"select Id, Name, Unit from Goods order by Id"), {}, &v),
              3);
    // v holds the first row's columns: Id, Name, Unit of G01, so index 2 is 支.
    EXPECT_EQ(v.value(2).toString(), S(u"支"));
    EXPECT_EQ(QueryValues(*business, S(u"select Id from Goods where Id = 'none'"), {}, &v), 0);
    // No row matched, so the count is 0 and v keeps the previous three values.
    EXPECT_EQ(v.size(), 3);  // unchanged
}

TEST_F(StructureTest, NewItemFormEditsAGivenItemAndEnterWalksItsParts) {
    dialogs.onNext([this](QDialog* d) {
        auto* f = static_cast<TFrmNewMaterial*>(d);
        // Opened for G03, the form's data set holds that single goods row.
        ASSERT_EQ(f->Material->recordCount(), 1);
        // Another item's code is refused; the item keeps its own row.
        f->Material->setValue(S(u"ItemCode"), S(u"G01"));
        EXPECT_FALSE(f->Save());
        EXPECT_EQ(messages.lastText(), S(u"主键字段不得重复!"));
        f->Material->setValue(S(u"ItemCode"), S(u"G03"));
        EXPECT_EQ(f->Material->text(S(u"ItemName")), S(u"绘图橡皮"));
        EXPECT_EQ(f->Material->findField(S(u"ItemCode"))->caption, S(u"商品编号"));
        // Enter on the last row of a part goes to the first row of the next one.
        f->DBVBase->setSelectedIndex(f->DBVBase->columnCount() - 1);
        QTest::keyClick(f->DBVBase, Qt::Key_Return);
        // Return on the last row of DBVBase moves focus to Base2, starting at row 0.
        EXPECT_EQ(d->focusWidget(), f->Base2);
        EXPECT_EQ(f->Base2->selectedIndex(), 0);
        f->Material->setValue(S(u"Unit"), S(u"盒"));
        // The last part opens with the form's own row, the price basis, before the structure's.
        ASSERT_GT(f->dbvPlus->columnCount(), 1);
        // The form's own price-basis row comes first, with its two choices, before the structure's
        // Barcode.
        const TVColumn& priceMode = f->dbvPlus->columns().first();
        EXPECT_EQ(priceMode.FieldName, S(u"NewPriceMode"));
        EXPECT_EQ(priceMode.Caption.value_or(QString()), S(u"价格取向"));
        EXPECT_EQ(priceMode.PickList, (QStringList{S(u"取旧价"), S(u"取新价")}));
        EXPECT_EQ(f->dbvPlus->columns().at(1).FieldName, S(u"Barcode"));
        f->dbvPlus->setSelectedIndex(f->dbvPlus->columnCount() - 1);
        QTest::keyClick(f->dbvPlus, Qt::Key_Return);  // the last part: saves
    });
    ShowNewMaterial(nullptr, QString(), S(u"G03"), QString());
    // Saving updated G03's unit to 盒 without adding a row.
    EXPECT_EQ(business->scalar(S(u"select Unit from Goods where Id = 'G03'")).toString(), S(u"盒"));
    EXPECT_EQ(business->scalar(S(u"select count(*) from Goods")).toInt(), 3);
}
