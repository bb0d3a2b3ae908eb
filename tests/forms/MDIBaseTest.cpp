#include "base/BillContract.h"
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "base/ReportPrint.h"
#include "components/data/KZDBSumList.h"
#include "components/data/KZFooterGrid.h"
#include "forms/FrmFindCode.h"
#include "forms/MDIBase.h"
#include "forms/MyEdit.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "support/AltKey.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QBoxLayout>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <memory>
#include "support/TitleMenu.h"

namespace {

// A bill logic kept in memory: the commands check the module's rights as every logic does,
// saved bills are numbered T1, T2, ... and keep their memo, and each command is recorded.
class TestLogic : public bill::BillLogic {
public:
    explicit TestLogic(QString module) : m_module(std::move(module)) {}

    QString moduleCode() const override { return m_module; }
    bill::State state() const override { return m_state; }
    QString billNo() const override { return m_no; }
    bill::Outcome newBill() override {
        calls << QStringLiteral("newBill");
        if (m_state != bill::State::Browse)
            if (bill::Outcome o = save(); !o)
                return o;
        if (bill::Outcome o = right("RAdd"); !o)
            return o;
        m_state = bill::State::Add;
        m_no = QStringLiteral("新单");
        memo.clear();
        return bill::Outcome::done();
    }
    bill::Outcome showBill(const QString& number) override {
        if (!m_saved.contains(number))
            return bill::Outcome::refused(QStringLiteral("单据不存在!"));
        m_state = bill::State::Browse;
        m_no = number;
        memo = m_saved.value(number);
        return bill::Outcome::done();
    }
    bill::Outcome beginEdit() override {
        calls << QStringLiteral("beginEdit");
        if (bill::Outcome o = right("REdit"); !o)
            return o;
        if (locked)
            return bill::Outcome::declined();
        if (!m_saved.contains(m_no))
            return bill::Outcome::refused(QStringLiteral("请先查找单据,再修改!"));
        m_state = bill::State::Edit;
        return bill::Outcome::done();
    }
    bill::Outcome save() override {
        calls << QStringLiteral("save");
        if (m_state == bill::State::Add)
            m_no = QStringLiteral("T%1").arg(m_saved.size() + 1);
        m_saved.insert(m_no, memo);
        m_state = bill::State::Browse;
        m_lastSaved = m_no;
        ++m_saves;
        return bill::Outcome::done();
    }
    bill::Outcome remove() override {
        calls << QStringLiteral("remove");
        if (bill::Outcome o = right("RDelete"); !o)
            return o;
        return bill::Outcome::refused(QStringLiteral("请首先选择单据!"));
    }
    void cancel() override {
        calls << QStringLiteral("cancel");
        m_state = bill::State::Browse;
        if (!m_saved.contains(m_no))
            m_no.clear();
        memo = m_saved.value(m_no);
    }
    bill::Outcome navigate(bill::Nav nav) override {
        calls << QStringLiteral("navigate");
        if (bill::Outcome o = right("RBrow"); !o)
            return o;
        if (m_saved.isEmpty())
            return bill::Outcome::refused(QStringLiteral("没有单据!"));
        const bool first = nav == bill::Nav::First || nav == bill::Nav::Prior;
        return showBill(first ? m_saved.firstKey() : m_saved.lastKey());
    }
    int saveCount() const override { return m_saves; }
    QString savedBillNo() const override { return m_lastSaved; }

    QString memo;
    bool locked = false;  // the bill kind refuses the edit silently
    QStringList calls;

private:
    bill::Outcome right(const char* name) const {
        const QString r = QString::fromLatin1(name);
        if (DMSystem().CheckRight(m_module, r, false))
            return bill::Outcome::done();
        return bill::Outcome::refused(RightRefusal(r));
    }

    QString m_module;
    bill::State m_state = bill::State::Browse;
    QString m_no;
    QMap<QString, QString> m_saved;
    QString m_lastSaved;
    int m_saves = 0;
};

// A small bill window on the base: a memo header field bound to the logic's memo (written into
// it before a command, shown from it after) and focused on new and edit, and lines with a
// quantity.
class TestBill : public TMDIBase {
public:
    explicit TestBill(const QString& code = QStringLiteral("FrmBillIn"))
        : TestBill(std::make_unique<TestLogic>(code)) {}
    QLineEdit* EditMemo;
    QLabel* LbTotal;
    data::DataSet Lines;
    TestLogic& logic;
    QStringList calls;  // the window's hooks

protected:
    bool SaveBill() override {
        calls << QStringLiteral("SaveBill");
        return TMDIBase::SaveBill();
    }
    void ShowHeader() override {
        calls << QStringLiteral("ShowHeader");
        TMDIBase::ShowHeader();
    }
    QWidget* FirstHeaderField() const override { return EditMemo; }

private:
    explicit TestBill(std::unique_ptr<TestLogic> owned)
        : TMDIBase(*owned), logic(*owned), m_owned(std::move(owned)) {
        auto* header = static_cast<QVBoxLayout*>(Panel1->layout());
        EditMemo = new QLineEdit(Panel1);
        EditMemo->setObjectName(QStringLiteral("EditMemo"));
        header->addWidget(EditMemo);
        Fields.Bind(EditMemo, logic.memo);
        LbTotal = new QLabel(Panel4);
        Panel4->layout()->addWidget(LbTotal);
        Lines.setFields({{QStringLiteral("GoodsId"), QStringLiteral("商品编码")},
                         {QStringLiteral("GoodsName"), QStringLiteral("商品名称")},
                         {QStringLiteral("Quantity"), QStringLiteral("数量"), QMetaType::Double}});
        Lines.open();
        DBGrid1->setDataSource(&Lines);
        DBGrid1->setFooterSum(QStringLiteral("Quantity"));
        LbCaption->setText(QStringLiteral("进货单"));
    }
    std::unique_ptr<TestLogic> m_owned;
};

// The test bill with header fields: the memo, a date and a note with a picker, in that Enter
// order; it records which fields were left and when Enter passed the last one.
class HeaderBill : public TestBill {
public:
    HeaderBill() {
        Date = MakeDateEdit(QStringLiteral("DateTime"), Panel1);
        Fields.Add(FieldAt("DateTime", QStringLiteral("日    期:"), 0, 1), Date);
        Note = Fields.Field<QLineEdit>(
            FieldAt("EditNote", QStringLiteral("备    注:"), 1, 0).Length(20));
        Fields.SetPicker(Note, [this] { return std::make_unique<TFrmFindCode>(this); });
        Fields.SetOrder({EditMemo, Date, Note});
    }
    QDateEdit* Date;
    QLineEdit* Note;
    QStringList left;

protected:
    void HeaderFieldLeft(QWidget* field) override { left << field->objectName(); }
    void LeaveHeader() override { left << QStringLiteral("LeaveHeader"); }
};

// The test bill with an employee look-up after the memo, bound to its code and name.
class LookupBill : public TestBill {
public:
    LookupBill() {
        Clerk = Fields.Lookup(
            FieldAt("EditClerk", QStringLiteral("经办人:"), 1, 0), QStringLiteral("Operationer"),
            [this] { return std::make_unique<TFrmFindCode>(this); }, clerkCode, &clerkName);
        Fields.SetOrder({EditMemo, Clerk});
    }
    using TMDIBase::Fields;
    TMyEdit* Clerk;
    QString clerkCode, clerkName;
};

// The test bill with an employee look-up between the memo and a note, a picker button that
// takes no focus, and a record of the fields left; the picker chooses what a test sets.
class PickerBill : public TestBill {
public:
    PickerBill() {
        Clerk = Fields.Lookup(FieldAt("EditClerk", QStringLiteral("经办人:"), 1, 0),
                              QStringLiteral("Operationer"),
                              [this] { return std::make_unique<TFrmFindCode>(this); });
        Note = Fields.Field<QLineEdit>(
            FieldAt("EditNote", QStringLiteral("备    注:"), 1, 1).Length(20));
        ClerkButton = new QToolButton(Panel1);
        ClerkButton->setFocusPolicy(Qt::NoFocus);
        HeaderGrid->addWidget(ClerkButton, 1, 4);
        connect(ClerkButton, &QToolButton::clicked, this, [this] { Fields.Pick(Clerk); });
        Fields.SetOrder({EditMemo, Clerk, Note});
    }
    TMyEdit* Clerk;
    QLineEdit* Note;
    QToolButton* ClerkButton;
    QStringList left;

protected:
    void HeaderFieldLeft(QWidget* field) override { left << field->objectName(); }
};

// The test bill with an amount and a number of days after the memo, bound to the window's own
// values.
class NumberBill : public TestBill {
public:
    NumberBill() {
        Amount = Fields.Number(FieldAt("EditAmount", QStringLiteral("金    额:"), 1, 0),
                               NumberKind::Amount, amount);
        Days = Fields.Days(FieldAt("EditDays", QStringLiteral("期    限:"), 1, 1), days);
        Fields.SetOrder({EditMemo, Amount, Days});
    }
    QLineEdit* Amount;
    QLineEdit* Days;
    double amount = 0;
    int days = 0;
};

// The test bill with an account code after the memo whose kind knows two accounts, 现金 (xj)
// and 工行 (gh); it records the text each field had when the window heard it was left.
class CodeBill : public TestBill {
public:
    CodeBill() {
        Account = Fields.Code(
            FieldAt("EditAccount", QStringLiteral("帐    户:"), 1, 0),
            {.picker = [this] { return std::make_unique<TFrmFindCode>(this); },
             .find =
                 [](const QString& text) {
                     QStringList found;
                     for (const auto& [code, initials] :
                          {std::pair{u"现金", u"xj"}, std::pair{u"工行", u"gh"}})
                         if (text == code || text.compare(initials, Qt::CaseInsensitive) == 0)
                             found << QString::fromUtf16(code);
                     return found;
                 },
             .unknownText = QStringLiteral("帐户 %1 不存在,请重新选择!")},
            account);
        Fields.SetOrder({EditMemo, Account});
    }
    QLineEdit* Account;
    QString account;
    QStringList left;

protected:
    void HeaderFieldLeft(QWidget* field) override {
        left << field->objectName() + u'=' + static_cast<QLineEdit*>(field)->text();
    }
};

// The enabled toolbar and navigation buttons in the state table's order, as 0/1.
std::string enabledButtons(const TMDIBase& w) {
    std::string s;
    for (const QToolButton* b : {w.BtAdd, w.BtEdit, w.BtSave, w.BtClose, w.BtDelete, w.BtPrint,
                                 w.BtFind, w.BtPrior, w.BtNext, w.BtFirst, w.BtLast})
        s += b->isEnabled() ? '1' : '0';
    return s;
}

// Alt and the button's letter; the button shows itself pressed for a moment, then clicks.
void pressMnemonic(QToolButton* b, Qt::Key key) {
    QTest::keyClick(b->window(), key, Qt::AltModifier);
    EXPECT_TRUE(b->isDown());
    waitForPressedButtons(b->window());
}

class BillBaseTest : public ::testing::Test {
protected:
    void SetUp() override { dir.openAccountSet(QStringLiteral("测试")); }
    void TearDown() override {
        DMData().Close();
        DMSystem().Close();
    }
    // Refuses rights of a module to the logged-in user.
    void refuse(const QString& module, const QStringList& rights) {
        QString sql = QStringLiteral("insert into UserModule (UseCode, ModuleId");
        QString marks;
        QVariantList values{Login().UseCode, module};
        for (const QString& r : rights) {
            sql += u", " + r;
            marks += QStringLiteral(", ?");
            values << QStringLiteral("ㄨ");
        }
        DMSystem().SysConn().exec(sql + QStringLiteral(") values (?, ?") + marks + u')', values);
    }
    // The system log as "user|module|type" rows.
    QStringList logRows() {
        QStringList rows;
        QSqlQuery q = DMSystem().SysConn().exec(
            QStringLiteral("select UseCode, ModuleCode, Type, IntoTime from SystemLog "
                           "order by LogId"));
        while (q.next()) {
            rows << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' +
                        q.value(2).toString();
            EXPECT_EQ(q.value(3).toString().size(), 19);  // yyyy-MM-dd HH:mm:ss
        }
        return rows;
    }
    void show(QWidget* w) {
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
    }

    ProgramDir dir;
    ui::ScriptedMessages messages;
    ui::ScriptedDialogs dialogs;
};

}  // namespace

TEST_F(BillBaseTest, OpensInBrowseWithItsNameColoursAndInputMethod) {
    Login().CurrImeName = QStringLiteral("fcitx");
    TestBill w;
    show(&w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("进货入库"));
    EXPECT_EQ(Login().CurrentModuleName, QStringLiteral("进货入库"));
    EXPECT_EQ(w.BillState(), bill::State::Browse);
    EXPECT_EQ(w.LbState->text(), QStringLiteral("    状态:浏览"));
    // Saving is off in browse.
    EXPECT_EQ(enabledButtons(w), "11011111111");
    EXPECT_FALSE(w.Panel1->isEnabled());
    EXPECT_TRUE(w.DBGrid1->readOnly());
    EXPECT_EQ(w.Panel1->palette().color(QPalette::Window), QColor(220, 232, 251));
    EXPECT_EQ(w.Panel5->palette().color(QPalette::Window), QColor(220, 232, 251));
    EXPECT_EQ(w.PanelBt->palette().color(QPalette::Window), QColor(242, 228, 185));
    EXPECT_EQ(w.DBGrid1->fixedColor(), QColor(242, 228, 185));
    EXPECT_EQ(w.EditMemo->property("imeName").toString(), QStringLiteral("fcitx"));
    EXPECT_EQ(w.DBGrid1->property("imeName").toString(), QStringLiteral("fcitx"));
    EXPECT_EQ(w.BtSave->toolTip(), QStringLiteral("保存新增或修改,快捷键[Alt+S]"));
    EXPECT_EQ(QDateTime::fromString(w.EntryTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid(),
              true);

    // A module without a registry row keeps its caption and logs an empty name.
    TestBill unregistered(QStringLiteral("FrmNoSuchBill"));
    unregistered.setWindowTitle(QStringLiteral("自定义"));
    show(&unregistered);
    EXPECT_EQ(unregistered.windowTitle(), QStringLiteral("自定义"));
    EXPECT_TRUE(Login().CurrentModuleName.isEmpty());
    unregistered.close();
    w.close();
}

TEST_F(BillBaseTest, ButtonsAndKeysDriveTheLogicAndFollowItsState) {
    TestBill w;
    show(&w);
    w.calls.clear();

    // 新增 by its mnemonic: header, footer and lines open for entry.
    pressMnemonic(w.BtAdd, Qt::Key_A);
    EXPECT_EQ(w.logic.calls, QStringList{QStringLiteral("newBill")});
    EXPECT_EQ(w.calls, QStringList{QStringLiteral("ShowHeader")});
    EXPECT_EQ(w.BillState(), bill::State::Add);
    EXPECT_TRUE(w.EditMemo->hasFocus());
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("新单"));
    EXPECT_EQ(w.LbState->text(), QStringLiteral("    状态:增加"));
    EXPECT_EQ(enabledButtons(w), "10110000000");
    EXPECT_TRUE(w.Panel1->isEnabled());
    EXPECT_TRUE(w.Panel4->isEnabled());
    EXPECT_FALSE(w.DBGrid1->readOnly());
    QTest::keyClicks(w.EditMemo, QStringLiteral("first"));
    w.Lines.append();
    w.Lines.setValue(QStringLiteral("Quantity"), 2.5);
    w.Lines.post();
    w.Lines.append();
    w.Lines.setValue(QStringLiteral("Quantity"), 4);
    w.Lines.post();
    EXPECT_DOUBLE_EQ(w.DBSumList1->sumOf(QStringLiteral("Quantity")), 6.5);

    // 保存: the screen goes into the logic, which saves; the window shows the saved bill.
    w.calls.clear();
    w.logic.calls.clear();
    QTest::mouseClick(w.BtSave, Qt::LeftButton);
    EXPECT_EQ(w.calls, (QStringList{QStringLiteral("SaveBill"), QStringLiteral("ShowHeader")}));
    EXPECT_EQ(w.logic.calls, QStringList{QStringLiteral("save")});
    EXPECT_EQ(w.BillState(), bill::State::Browse);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("T1"));
    EXPECT_EQ(w.LbSaved->text(), QStringLiteral("单据 T1 已存盘"));
    EXPECT_EQ(enabledButtons(w), "11011111111");
    EXPECT_FALSE(w.Panel1->isEnabled());
    EXPECT_TRUE(w.DBGrid1->readOnly());

    // 修改: first and last stay on while prior and next go off.
    QTest::mouseClick(w.BtEdit, Qt::LeftButton);
    EXPECT_EQ(w.BillState(), bill::State::Edit);
    EXPECT_EQ(w.LbState->text(), QStringLiteral("    状态:修改"));
    EXPECT_EQ(enabledButtons(w), "11110000011");
    EXPECT_TRUE(w.Panel1->isEnabled());

    // 取消: back to browse with the stored bill shown again.
    w.EditMemo->setText(QStringLiteral("changed"));
    w.logic.calls.clear();
    pressMnemonic(w.BtClose, Qt::Key_C);
    EXPECT_EQ(w.logic.calls, QStringList{QStringLiteral("cancel")});
    EXPECT_EQ(w.LbState->text(), QStringLiteral("    状态:浏览"));
    EXPECT_EQ(w.EditMemo->text(), QStringLiteral("first"));

    // 新增 while a bill is entered saves it on its way.
    QTest::mouseClick(w.BtAdd, Qt::LeftButton);
    w.EditMemo->setText(QStringLiteral("second"));
    QTest::mouseClick(w.BtAdd, Qt::LeftButton);
    EXPECT_EQ(w.LbSaved->text(), QStringLiteral("单据 T2 已存盘"));
    EXPECT_EQ(w.BillState(), bill::State::Add);
    EXPECT_TRUE(w.EditMemo->text().isEmpty());

    // Moving between bills turns printing on again after an add; the new bill's lines are only
    // thrown away when the user says so.
    EXPECT_FALSE(w.BtPrint->isEnabled());
    messages.answer(ui::yesText());
    QTest::mouseClick(w.BtClose, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("当前单据尚未存盘,是否放弃?")});
    messages.clear();
    w.BtPrint->setEnabled(false);
    QTest::mouseClick(w.BtNext, Qt::LeftButton);
    EXPECT_TRUE(w.BtPrint->isEnabled());
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("T2"));
    EXPECT_EQ(w.EditMemo->text(), QStringLiteral("second"));
    EXPECT_TRUE(messages.requests().isEmpty());
    w.close();
}

// A bill shown for viewing from a report or a statement starts no new bill and is neither edited,
// deleted nor cancelled; from a statement it is neither printed nor paged either. Paging to a bill
// gives every button back.
TEST_F(BillBaseTest, ABillShownForViewingStartsNoNewBill) {
    TestBill w;
    show(&w);
    QTest::mouseClick(w.BtAdd, Qt::LeftButton);
    QTest::keyClicks(w.EditMemo, QStringLiteral("first"));
    QTest::mouseClick(w.BtSave, Qt::LeftButton);
    ASSERT_EQ(w.EditNo->text(), QStringLiteral("T1"));

    struct Case {
        bill::ViewMode mode;
        // 新增, 修改, 保存, 取消, 删除, 打印, 查单, 前单, 后单, 首单, 末单 (the last five on the
        // navigation panel)
        const char* buttons;
        bool paging;
    };
    for (const Case& c : {Case{bill::ViewMode::Report, "00000111111", true},
                          Case{bill::ViewMode::Statement, "00000000000", false}}) {
        SCOPED_TRACE(c.buttons);
        ASSERT_TRUE(w.ViewBill(QStringLiteral("T1"), c.mode));
        EXPECT_EQ(enabledButtons(w), c.buttons);
        EXPECT_EQ(w.Panel5->isEnabled(), c.paging);
        w.logic.calls.clear();
        pressAltKey(&w, Qt::Key_A);
        EXPECT_EQ(w.logic.calls, QStringList());
        EXPECT_EQ(w.BillState(), bill::State::Browse);
        EXPECT_EQ(w.EditNo->text(), QStringLiteral("T1"));
    }
    ASSERT_TRUE(w.ViewBill(QStringLiteral("T1")));
    QTest::mouseClick(w.BtFirst, Qt::LeftButton);
    EXPECT_EQ(enabledButtons(w), "11011111111");
    EXPECT_TRUE(messages.requests().isEmpty());
    w.close();
}

TEST_F(BillBaseTest, TheLogicsRefusalIsShownAndChangesNothing) {
    TestBill w;
    show(&w);
    // No bill saved yet: nothing to page to, edit or delete.
    const struct {
        QToolButton* button;
        const char* message;
    } cases[] = {{w.BtFirst, "没有单据!"},
                 {w.BtEdit, "请先查找单据,再修改!"},
                 {w.BtDelete, "请首先选择单据!"},
                 {w.BtPrint, "请首先选择单据!"}};
    for (const auto& c : cases) {
        messages.clear();
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)})
            << c.button->objectName().toStdString();
        EXPECT_EQ(w.BillState(), bill::State::Browse);
        EXPECT_EQ(enabledButtons(w), "11011111111");
    }
    w.close();
}

TEST_F(BillBaseTest, RefusedRightsLeaveStateAndButtons) {
    refuse(QStringLiteral("FrmBillIn"),
           {QStringLiteral("RAdd"), QStringLiteral("REdit"), QStringLiteral("RBrow"),
            QStringLiteral("RDelete"), QStringLiteral("RPrint")});
    TestBill w;
    show(&w);
    const std::string before = enabledButtons(w);
    struct Case {
        QToolButton* button;
        const char* message;
    };
    const Case cases[] = {
        {w.BtAdd, "对不起,你没有新增权限!"},    {w.BtEdit, "对不起,你没有修改权限!"},
        {w.BtDelete, "对不起,你没有删除权限!"}, {w.BtPrint, "对不起,你没有打印权限!"},
        {w.BtFind, "对不起,你没有查询权限!"},   {w.BtFirst, "对不起,你没有查询权限!"},
        {w.BtPrior, "对不起,你没有查询权限!"},  {w.BtNext, "对不起,你没有查询权限!"},
        {w.BtLast, "对不起,你没有查询权限!"},
    };
    for (const Case& c : cases) {
        messages.clear();
        w.calls.clear();
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)})
            << c.button->objectName().toStdString();
        EXPECT_EQ(w.BillState(), bill::State::Browse);
        EXPECT_EQ(w.LbState->text(), QStringLiteral("    状态:浏览"));
        EXPECT_EQ(enabledButtons(w), before);
        EXPECT_TRUE(w.calls.isEmpty());
    }
    // The lines grid's title menu gives nothing out either.
    for (const char* item : {"数据输出", "数据图表"}) {
        messages.clear();
        EXPECT_TRUE(ChooseTitleMenuItem(w.DBGrid1, QString::fromUtf8(item)));
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("对不起,你没有打印权限!")}) << item;
    }
    EXPECT_TRUE(dialogs.shown().isEmpty());
    w.close();
}

TEST_F(BillBaseTest, PrintIsAPlainButton) {
    TestBill w;
    show(&w);
    EXPECT_EQ(w.BtPrint->menu(), nullptr);
    EXPECT_EQ(w.BtPrint->popupMode(), QToolButton::DelayedPopup);
    w.close();
}

TEST_F(BillBaseTest, HeaderFieldsMoveByKeysAndOpenTheirPickers) {
    HeaderBill w;
    show(&w);
    QTest::mouseClick(w.BtAdd, Qt::LeftButton);
    ASSERT_TRUE(w.EditMemo->hasFocus());

    // Enter and Down go on, Up goes back; a date moves like the rest.
    QTest::keyClick(w.EditMemo, Qt::Key_Return);
    EXPECT_TRUE(w.Date->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_TRUE(w.Note->hasFocus());
    QTest::keyClick(w.Note, Qt::Key_Up);
    EXPECT_TRUE(w.Date->hasFocus());
    // A disabled field is passed over.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    w.Date->setEnabled(false);
    QTest::keyClick(w.Note, Qt::Key_Up);
    EXPECT_TRUE(w.EditMemo->hasFocus());
    w.Date->setEnabled(true);

    // F5 opens the note's picker with the field's text; the choice goes in and leaves the field.
    w.Note->setFocus();
    w.Note->setText(QStringLiteral("X"));
    QString preset;
    dialogs.onNext([&](QDialog* d) {
        auto* picker = static_cast<TFrmFindCode*>(d);
        preset = picker->SelectedId;
        picker->SelectedId = QStringLiteral("N01");
        d->accept();
    });
    w.left.clear();
    QTest::keyClick(w.Note, Qt::Key_F5);
    EXPECT_EQ(preset, QStringLiteral("X"));
    EXPECT_EQ(w.Note->text(), QStringLiteral("N01"));
    EXPECT_EQ(w.left, QStringList{QStringLiteral("EditNote")});
    // "+" opens it too; closing it without a choice keeps the field.
    QTest::keyClick(w.Note, Qt::Key_Plus);
    EXPECT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(w.Note->text(), QStringLiteral("N01"));

    // Enter in the last field leaves the header.
    w.left.clear();
    QTest::keyClick(w.Note, Qt::Key_Return);
    EXPECT_EQ(w.left, QStringList{QStringLiteral("LeaveHeader")});
    EXPECT_TRUE(messages.requests().isEmpty());
    messages.answer(0);
    w.close();
}

// A field declared once is written into the logic before a command and shown from it after;
// its options keep Up and Down in the field and let Enter move on without the picker.
TEST_F(BillBaseTest, DeclaredFieldsWriteIntoTheLogicShowFromItAndKeepTheirOptions) {
    DMData().Conn().exec(
        QStringLiteral("insert into Operationer (Id, Name) values ('E1', '张三'), ('E2', '李四')"));
    LookupBill w;
    show(&w);
    QTest::mouseClick(w.BtAdd, Qt::LeftButton);
    QTest::keyClicks(w.EditMemo, QStringLiteral("m1"));
    QTest::keyClick(w.EditMemo, Qt::Key_Return);
    ASSERT_TRUE(w.Clerk->hasFocus());

    // A text that names no employee opens the picker; closing it moves on, here past the last
    // field, which this window leaves where it is.
    QTest::keyClicks(w.Clerk, QStringLiteral("nobody"));
    QTest::keyClick(w.Clerk, Qt::Key_Return);
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(w.Clerk->hasFocus());
    // With Enter moving on, no picker: leaving the field empties the unknown text.
    w.Fields.SetOptions(w.Clerk, THeaderFields::EnterMovesOn);
    QTest::keyClick(w.Clerk, Qt::Key_Return);
    EXPECT_EQ(dialogs.shown().size(), 1);
    w.EditMemo->setFocus();
    EXPECT_EQ(w.Clerk->text(), QString());
    // Up and Down kept in the memo do not move.
    w.Fields.SetOptions(w.EditMemo, THeaderFields::ArrowsStay);
    QTest::keyClick(w.EditMemo, Qt::Key_Down);
    EXPECT_TRUE(w.EditMemo->hasFocus());

    w.Clerk->setFocus();
    QTest::keyClicks(w.Clerk, QStringLiteral("E1"));
    QTest::mouseClick(w.BtSave, Qt::LeftButton);
    EXPECT_EQ(w.logic.memo, QStringLiteral("m1"));
    EXPECT_EQ(w.clerkCode, QStringLiteral("E1"));
    EXPECT_EQ(w.clerkName, QStringLiteral("张三"));
    EXPECT_EQ(w.Clerk->text(), QStringLiteral("张三"));

    // What the logic holds is what the fields show.
    w.logic.memo = QStringLiteral("m2");
    w.clerkCode = QStringLiteral("E2");
    w.clerkName = QStringLiteral("李四");
    w.Fields.Show();
    EXPECT_EQ(w.EditMemo->text(), QStringLiteral("m2"));
    EXPECT_EQ(w.Clerk->Hint(), QStringLiteral("E2"));
    EXPECT_EQ(w.Clerk->text(), QStringLiteral("李四"));
    w.clerkCode.clear();
    w.Fields.Show();
    EXPECT_EQ(w.Clerk->text(), QString());
    EXPECT_EQ(w.Clerk->Hint(), QString());
    EXPECT_TRUE(messages.requests().isEmpty());
}

// A code field of a kind that knows its codes takes the one a text names by its code or initials
// and clears one that names nothing when it is left for another control, before the window hears
// of it. Enter on a text that names nothing says so and keeps the focus there, the text selected.
TEST_F(BillBaseTest, ACodeFieldTakesWhatItsTextNamesAndRefusesATextNamingNone) {
    CodeBill w;
    show(&w);
    QTest::mouseClick(w.BtAdd, Qt::LeftButton);
    struct Case {
        const char* typed;
        bool byEnter;
        const char* kept;
        const char* said;  // the message, none when empty
    };
    for (const Case& c :
         {Case{"农行", false, "", ""}, Case{" 现金 ", false, " 现金 ", ""},
          Case{"xj", false, "现金", ""}, Case{"农行", true, "农行", "帐户 农行 不存在,请重新选择!"},
          Case{"GH", true, "工行", ""}}) {
        SCOPED_TRACE(c.typed);
        w.Account->setFocus();
        w.Account->setText(QString::fromUtf8(c.typed));
        w.left.clear();
        messages.clear();
        if (c.byEnter) {
            // Enter past the last field moves nowhere; the field stays where it is.
            w.Fields.LeaveFieldOnKeys = true;
            QTest::keyClick(w.Account, Qt::Key_Return);
            w.Fields.LeaveFieldOnKeys = false;
        } else {
            w.EditMemo->setFocus();
        }
        EXPECT_EQ(w.Account->text(), QString::fromUtf8(c.kept));
        const QString said = QString::fromUtf8(c.said);
        EXPECT_EQ(messages.texts(), said.isEmpty() ? QStringList() : QStringList{said});
        EXPECT_EQ(w.left, said.isEmpty() ? QStringList{u"EditAccount=" + QString::fromUtf8(c.kept)}
                                         : QStringList());
        if (!said.isEmpty()) {
            EXPECT_TRUE(w.Account->hasFocus());
            EXPECT_EQ(w.Account->selectedText(), w.Account->text());
        }
    }
    QTest::mouseClick(w.BtSave, Qt::LeftButton);
    EXPECT_EQ(w.account, QStringLiteral("工行"));
    EXPECT_TRUE(messages.requests().isEmpty());
}

// A picker takes the focus for a while: the field it belongs to is not left meanwhile. Opened by
// Enter on a text that names no row it moves on when it closes, chosen or not, and the field is
// left then; opened by F5 or a button the focus comes back to the field.
TEST_F(BillBaseTest, APickerOpenedByEnterMovesOnAndThePickerIsNoLeaving) {
    DMData().Conn().exec(
        QStringLiteral("insert into Operationer (Id, Name) values ('E1', '张三')"));
    struct Case {
        const char* name;
        Qt::Key key;          // Enter or F5 on "nobody" typed; none: the button, from the memo
        QString chosen;       // empty: closed without a choice
        QString whilePicked;  // the clerk's text while the picker is open
        QString text;         // ... and afterwards
        const char* focus;    // where the focus is then
        QStringList left;     // the fields left, the picker's time included
    };
    const QString nobody = QStringLiteral("nobody");
    const QString clerk = QStringLiteral("EditClerk");
    const Case cases[] = {
        {"Enter, chosen",
         Qt::Key_Return,
         QStringLiteral("E1"),
         nobody,
         QStringLiteral("张三"),
         "EditNote",
         {clerk}},
        {"Enter, nothing chosen", Qt::Key_Return, {}, nobody, {}, "EditNote", {clerk}},
        {"F5, nothing chosen", Qt::Key_F5, {}, nobody, nobody, "EditClerk", {}},
        {"button, chosen",
         Qt::Key_unknown,
         QStringLiteral("E1"),
         {},
         QStringLiteral("张三"),
         "EditClerk",
         {QStringLiteral("EditMemo"), clerk}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PickerBill w;
        show(&w);
        QTest::mouseClick(w.BtAdd, Qt::LeftButton);
        const bool byButton = c.key == Qt::Key_unknown;
        if (!byButton) {
            w.Clerk->setFocus();
            QTest::keyClicks(w.Clerk, nobody);
        }
        w.left.clear();
        QString whilePicked;
        QStringList leftBefore;
        dialogs.onNext([&](QDialog* d) {
            // The picker takes the focus, as on screen.
            QApplication::setActiveWindow(d);
            whilePicked = w.Clerk->text();
            leftBefore = w.left;
            static_cast<TFrmFindCode*>(d)->SelectedId = c.chosen;
            if (c.chosen.isEmpty())
                d->reject();
            else
                d->accept();
        });
        const auto shown = dialogs.shown().size();
        if (byButton)
            QTest::mouseClick(w.ClerkButton, Qt::LeftButton);
        else
            QTest::keyClick(w.Clerk, c.key);
        QApplication::setActiveWindow(&w);
        EXPECT_EQ(dialogs.shown().size(), shown + 1);
        EXPECT_EQ(whilePicked, c.whilePicked);
        // Only the memo, left for the clerk's button, was left before the picker closed.
        EXPECT_EQ(leftBefore, byButton ? QStringList{QStringLiteral("EditMemo")} : QStringList());
        EXPECT_EQ(w.Clerk->text(), c.text);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus));
        EXPECT_EQ(w.left, c.left);
        EXPECT_TRUE(messages.requests().isEmpty());
        messages.answer(0);
        w.close();
        messages.clear();
    }
}

TEST_F(BillBaseTest, AnEditRefusedByTheBillKindStaysInBrowse) {
    TestBill w;
    show(&w);
    QTest::mouseClick(w.BtAdd, Qt::LeftButton);
    QTest::mouseClick(w.BtSave, Qt::LeftButton);
    w.logic.locked = true;
    w.logic.calls.clear();
    QTest::mouseClick(w.BtEdit, Qt::LeftButton);
    EXPECT_EQ(w.logic.calls, QStringList{QStringLiteral("beginEdit")});
    EXPECT_EQ(w.BillState(), bill::State::Browse);
    EXPECT_FALSE(w.BtSave->isEnabled());
    EXPECT_EQ(w.LbState->text(), QStringLiteral("    状态:浏览"));
    EXPECT_TRUE(messages.requests().isEmpty());  // a silent refusal
    w.close();
}

TEST_F(BillBaseTest, ClosingWithUnsavedWorkAsksAndNoKeepsTheEntries) {
    TestBill w;
    show(&w);
    QTest::mouseClick(w.BtAdd, Qt::LeftButton);
    QTest::keyClicks(w.EditMemo, QStringLiteral("draft"));
    w.Lines.append();
    w.Lines.setValue(QStringLiteral("Quantity"), 3);
    w.Lines.post();

    // 关闭, Esc and the close box all ask; No keeps everything.
    messages.answer(1);
    QTest::mouseClick(w.BtExit, Qt::LeftButton);
    messages.answer(1);
    QTest::keyClick(w.EditMemo, Qt::Key_Escape);
    messages.answer(1);
    w.close();
    EXPECT_EQ(messages.texts(), QStringList(3, QStringLiteral("数据未存盘，是否退出？")));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.BillState(), bill::State::Add);
    EXPECT_EQ(w.EditMemo->text(), QStringLiteral("draft"));
    EXPECT_EQ(w.Lines.recordCount(), 1);
    EXPECT_TRUE(w.DBSumList1->active());
    EXPECT_EQ(logRows(), QStringList{QStringLiteral("系统管理员|进货入库|进入")});

    messages.answer(0);  // Yes
    QTest::keyClick(w.EditMemo, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.DBSumList1->active());
    EXPECT_EQ(logRows(), (QStringList{QStringLiteral("系统管理员|进货入库|进入"),
                                      QStringLiteral("系统管理员|进货入库|退出")}));

    // In browse nothing is asked.
    messages.clear();
    show(&w);
    QTest::mouseClick(w.BtExit, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(messages.requests().isEmpty());
    EXPECT_EQ(logRows().size(), 4);
}

TEST_F(BillBaseTest, MdiChildrenLogTheirOwnNamesAndCloseThroughTheirSubWindows) {
    QMdiArea area;
    area.resize(1000, 700);
    QPointer<TestBill> in = new TestBill(QStringLiteral("FrmBillIn"));
    QPointer<TestBill> out = new TestBill(QStringLiteral("FrmBillOut"));
    QList<QPointer<QMdiSubWindow>> subs;
    for (TestBill* w : {in.data(), out.data()}) {
        w->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = area.addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        subs << sub;
    }
    show(&area);
    for (QMdiSubWindow* sub : subs)
        sub->show();
    EXPECT_EQ(in->windowTitle(), QStringLiteral("进货入库"));
    EXPECT_EQ(out->windowTitle(), QStringLiteral("销售出库"));
    EXPECT_EQ(Login().CurrentModuleName, QStringLiteral("销售出库"));

    // The purchase bill opened first and closed first still logs its own name.
    area.setActiveSubWindow(subs[0]);
    QTest::mouseClick(in->BtAdd, Qt::LeftButton);
    messages.answer(1);
    QTest::keyClick(in->EditMemo, Qt::Key_Escape);
    EXPECT_FALSE(subs[0].isNull());
    EXPECT_TRUE(subs[0]->isVisible());
    messages.answer(0);
    subs[0]->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(in.isNull());
    EXPECT_TRUE(subs[0].isNull());

    QTest::keyClick(out->EditMemo, Qt::Key_Escape);  // browse: closes at once
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(out.isNull());
    EXPECT_TRUE(subs[1].isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_EQ(logRows(), (QStringList{QStringLiteral("系统管理员|进货入库|进入"),
                                      QStringLiteral("系统管理员|销售出库|进入"),
                                      QStringLiteral("系统管理员|进货入库|退出"),
                                      QStringLiteral("系统管理员|销售出库|退出")}));
}

TEST_F(BillBaseTest, ANumberFieldRefusesWhatIsNoNumberOfItsKindBeforeAnythingIsWritten) {
    NumberBill w;
    show(&w);
    QTest::mouseClick(w.BtAdd, Qt::LeftButton);
    struct Case {
        const char *field, *typed, *message;
    };
    const Case cases[] = {
        {"EditAmount", "abc", "'abc' 不是有效的数值"},
        {"EditAmount", "1e400", "'1e400' 不是有效的数值"},
        {"EditDays", "10000", "'10000' 不是有效的天数"},
        {"EditDays", "1.5", "'1.5' 不是有效的天数"},
    };
    for (const Case& c : cases) {
        auto* e = w.findChild<QLineEdit*>(QString::fromLatin1(c.field));
        const QStringList refused{QString::fromUtf8(c.message)};
        e->setFocus();
        e->setText(QString::fromUtf8(c.typed));
        // Enter stays in the field, its text selected to be typed over.
        messages.clear();
        QTest::keyClick(e, Qt::Key_Return);
        EXPECT_EQ(messages.texts(), refused) << c.typed;
        EXPECT_TRUE(e->hasFocus()) << c.typed;
        EXPECT_EQ(e->selectedText(), QString::fromUtf8(c.typed));
        // Leaving it for another field brings the focus back.
        messages.clear();
        w.EditMemo->setFocus();
        EXPECT_EQ(messages.texts(), refused) << c.typed;
        EXPECT_TRUE(e->hasFocus()) << c.typed;
        // 保存 writes no field: the memo typed meanwhile stays out of the logic.
        w.EditMemo->setText(QStringLiteral("备注"));
        messages.clear();
        QTest::mouseClick(w.BtSave, Qt::LeftButton);
        EXPECT_EQ(messages.texts(), refused) << c.typed;
        EXPECT_EQ(w.BillState(), bill::State::Add);
        EXPECT_TRUE(w.logic.memo.isEmpty()) << c.typed;
        e->clear();
    }
    // Numbers of their kind go in with the rest; an empty one is 0.
    w.Amount->setText(QStringLiteral("12.5"));
    w.Days->setText(QStringLiteral("30"));
    messages.clear();
    QTest::mouseClick(w.BtSave, Qt::LeftButton);
    EXPECT_TRUE(messages.requests().isEmpty());
    EXPECT_EQ(w.BillState(), bill::State::Browse);
    EXPECT_DOUBLE_EQ(w.amount, 12.5);
    EXPECT_EQ(w.days, 30);
    EXPECT_EQ(w.logic.memo, QStringLiteral("备注"));
}

TEST_F(BillBaseTest, HelpWithoutTheHelpFileReportsIt) {
    TestBill w;
    show(&w);
    QTest::mouseClick(w.BtHelp, Qt::LeftButton);
    QTest::keyClick(w.EditMemo, Qt::Key_F1);
    ASSERT_EQ(messages.requests().size(), 2);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("Havrel.chm")));
    EXPECT_TRUE(w.isVisible());
    w.close();
}

// With JXC_SCREENSHOT_DIR set the picture of a bill in the add state is saved there.
TEST_F(BillBaseTest, AddStatePictureWithTheFooterSum) {
    TestBill w;
    w.resize(720, 420);
    show(&w);
    QTest::mouseClick(w.BtAdd, Qt::LeftButton);
    w.EditMemo->setText(QStringLiteral("三月进货"));
    const struct {
        const char* id;
        const char* name;
        double qty;
    } lines[] = {{"SP0001", "圆珠笔", 12}, {"SP0002", "笔记本", 3.5}, {"SP0003", "订书机", 2}};
    for (const auto& l : lines) {
        w.Lines.append();
        w.Lines.setValue(QStringLiteral("GoodsId"), QString::fromLatin1(l.id));
        w.Lines.setValue(QStringLiteral("GoodsName"), QString::fromUtf8(l.name));
        w.Lines.setValue(QStringLiteral("Quantity"), l.qty);
        w.Lines.post();
    }
    w.LbTotal->setText(QStringLiteral("数量合计: ") +
                       QString::number(w.DBSumList1->sumOf(QStringLiteral("Quantity"))));
    QApplication::processEvents();
    EXPECT_EQ(w.DBGrid1->footerText(2), QStringLiteral("17.5"));
    const QImage img = w.grab().toImage();
    ASSERT_FALSE(img.isNull());
    const QString shots = qEnvironmentVariable("JXC_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        img.save(QDir(shots).filePath(QStringLiteral("bill-base.png")));
    messages.answer(0);
    w.close();
}

TEST_F(BillBaseTest, AFocusedButtonShowsItsFocusHoweverItGotIt) {
    TestBill w;
    show(&w);
    for (QToolButton* b : {w.BtAdd, w.BtPrint, w.BtFind}) {
        w.EditMemo->setFocus();
        const QImage plain = b->grab().toImage();
        // Not by Tab: as when the window comes back after a message box.
        b->setFocus(Qt::ActiveWindowFocusReason);
        ASSERT_TRUE(b->hasFocus()) << b->objectName().toStdString();
        EXPECT_NE(b->grab().toImage(), plain) << b->objectName().toStdString();
    }
    w.close();
}
