/*
 * Manages operators and their rights in the system database through five dialogs: the operator
 * list, add/edit, per-computer lockout clearing, the rights editor and the logged-in user's
 * password change. TFrmRightSet keeps its Users dataset's cursor on the grid's selected row. Each
 * of its buttons acts on the code under that cursor, opening one of the other dialogs and
 * reloading the list afterwards. The users and login functions called here return result enums
 * that the dialogs turn into messages and field focus, and database errors are caught and shown
 * without closing. The rights editor changes a RightsEditor in memory and writes it only on 保存.
 */
#include "shell/windows/FrmRightSet.h"

#include "base/ColumnLayout.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "forms/FieldKeys.h"
#include "forms/LayoutGrid.h"
#include "platform/data/DataSetModel.h"
#include "platform/db/DbError.h"
#include "platform/text/PasswordHash.h"
#include "platform/text/PlainText.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "shell/PasswordGuard.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Duty text that marks a super user; compared exactly against stored duties to lock the duty field
// and to refuse granting rights.
const QString kSuper = QStringLiteral("超级用户");

// Both grids are built here: the model is made read-only and the view takes no edits and selects
// one whole row, so changes go through the dialogs or, in the rights editor, through cell clicks.
QTableView* readOnlyGrid(QWidget* parent, data::DataSetModel* model) {
    auto* view = new QTableView(parent);
    view->setObjectName(QStringLiteral("DBGrid1"));
    model->setReadOnly(true);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setDefaultSectionSize(22);
    view->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: rgb(242, 228, 185); "
                       "}"));
    return view;
}

// Every operator, lockout and password query in this file goes through the system connection.
const db::Connection& sys() {
    return DMSystem().SysConn();
}
}  // namespace

// ---- operator list ----

TFrmRightSet::TFrmRightSet(QWidget* parent) : TFrmBaseD(parent) {
    setObjectName(QStringLiteral("FrmRightSet"));
    setWindowTitle(QStringLiteral("权限设置"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    BtAdd = MakeButton(QStringLiteral("BtAdd"), QStringLiteral("新增(&A)"), this);
    BtEdit = MakeButton(QStringLiteral("BtEdit"), QStringLiteral("修改(&M)"), this);
    BtDelete = MakeButton(QStringLiteral("BtDelete"), QStringLiteral("删除(&D)"), this);
    BtRight = MakeButton(QStringLiteral("BtRight"), QStringLiteral("授权(&R)"), this);
    BtUnlock = MakeButton(QStringLiteral("BtUnlock"), QStringLiteral("解除锁定(&U)"), this);
    BtExit = MakeButton(QStringLiteral("BtExit"), QStringLiteral("退出(&E)"), this);
    for (QPushButton* b : {BtAdd, BtEdit, BtDelete, BtRight, BtUnlock, BtExit})
        bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);
    m_model = new data::DataSetModel(&Users, this);
    DBGrid1 = readOnlyGrid(this, m_model);
    layout->addWidget(DBGrid1, 1);
    connect(BtAdd, &QPushButton::clicked, this, &TFrmRightSet::addUser);
    connect(BtEdit, &QPushButton::clicked, this, &TFrmRightSet::editUser);
    connect(BtDelete, &QPushButton::clicked, this, &TFrmRightSet::deleteUser);
    connect(BtRight, &QPushButton::clicked, this, &TFrmRightSet::grantRights);
    connect(BtUnlock, &QPushButton::clicked, this, &TFrmRightSet::clearWrongTries);
    connect(BtExit, &QPushButton::clicked, this, &QDialog::reject);
    // The dataset's cursor follows the grid's selection, so currentCode and every button act on
    // the highlighted operator.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) { Users.moveTo(i.row()); });
    resize(560, 360);
}

void TFrmRightSet::InitForm() {
    TFrmBaseD::InitForm();
    setWindowTitle(QStringLiteral("权限设置"));
    reload();
}

// Reloads all operators ordered by code and reapplies the saved column layout. The cursor goes to
// the first row, then tries to move to the given code when one is passed. An empty list leaves the
// grid without a selection.
void TFrmRightSet::reload(const QString& locateCode) {
    Users.load(sys(), QStringLiteral("select UseCode, UseName, Duty from SystemUser "
                                     "order by UseCode"));
    const ColumnLayouts layouts = Layouts();
    ApplyLayout(DBGrid1, m_model,
                layouts.visibleColumns(layouts.moduleTable(QStringLiteral("FrmRightSet"))));
    Users.first();
    if (!locateCode.isEmpty())
        Users.locate(QStringLiteral("UseCode"), {locateCode});
    if (Users.currentRow() >= 0)
        DBGrid1->selectRow(Users.currentRow());
}

QString TFrmRightSet::currentCode() const {
    // An empty code stands for an empty list; callers return on it or on a failed lookup.
    return Users.isEmpty() ? QString() : Users.text(QStringLiteral("UseCode"));
}

void TFrmRightSet::addUser() {
    // nullopt opens the dialog in add mode. SavedCode is filled only by a successful save, so a
    // cancelled dialog skips the reload and a saved one reselects the new operator.
    TFrmUseradd dlg(std::nullopt, this);
    dlg.setWindowTitle(QStringLiteral("用户新增"));
    ui::DialogRunner::instance().exec(&dlg);
    if (!dlg.SavedCode.isEmpty())
        reload(dlg.SavedCode);
}

void TFrmRightSet::editUser() {
    if (Users.isEmpty())
        return;
    // The edit works on a fresh read of the row. Afterwards the list is reloaded without a code,
    // so the selection goes back to the first operator.
    TFrmUseradd dlg(users::Find(sys(), currentCode()), this);
    dlg.setWindowTitle(QStringLiteral("用户修改"));
    ui::DialogRunner::instance().exec(&dlg);
    reload();
}

void TFrmRightSet::deleteUser() {
    if (Users.isEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("提示！"), QStringLiteral("是否确定删除!")))
        return;
    try {
        // Refused when the operator is the last super user, and the list then stays as it is.
        // After a database error, the list is reloaded anyway to show what is stored.
        if (users::Remove(sys(), currentCode()) == users::Deleted::LastSuperUser) {
            ShowInfo(QStringLiteral("此超级用户不能删除！"));
            return;
        }
    } catch (const db::DbError& e) {
        ui::error(QString(), e.message());
    }
    reload();
}

void TFrmRightSet::clearWrongTries() {
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    try {
        // Each entry is one computer where this operator has consecutive wrong passwords.
        const QList<login::PcCount> counts = login::PcCounts(sys(), code);
        if (counts.isEmpty()) {
            ShowInfo(QStringLiteral("此用户在各台电脑上都没有连续输错的密码。"));
            return;
        }
        TFrmPcCounts dlg(code, counts, this);
        ui::DialogRunner::instance().exec(&dlg);
        // Empty when the dialog was cancelled or no row was current.
        if (dlg.picked().isEmpty())
            return;
        // A false result means the clear was refused, which the message ties to the logged-in
        // operator not being a super user.
        if (!login::ClearPcCount(sys(), code, dlg.picked()))
            ShowInfo(QStringLiteral("只有超级用户才能解除锁定！"));
    } catch (const db::DbError& e) {
        ui::error(QString(), e.message());
    }
}

TFrmPcCounts::TFrmPcCounts(const QString& user, const QList<login::PcCount>& counts,
                           QWidget* parent)
    : QDialog(parent), m_counts(counts) {
    setObjectName(QStringLiteral("FrmPcCounts"));
    setWindowTitle(QStringLiteral("解除锁定"));
    auto* layout = new QVBoxLayout(this);
    auto* told = new QLabel(
        QStringLiteral("用户 %1 在以下电脑上连续输错了密码，选择要清除计数的电脑：").arg(user),
        this);
    // Plain text, so a user code containing markup is shown as typed.
    told->setTextFormat(Qt::PlainText);
    layout->addWidget(told);
    ListPc = new QListWidget(this);
    ListPc->setObjectName(QStringLiteral("ListPc"));
    for (const login::PcCount& c : counts)
        ListPc->addItem(QStringLiteral("%1    连续错误 %2 次，最后一次 %3")
                            .arg(c.pcName)
                            .arg(c.failures)
                            .arg(c.lastAt));
    // The first computer is preselected, so 清除 works without a click; double-clicking a row also
    // accepts.
    ListPc->setCurrentRow(0);
    layout->addWidget(ListPc, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    BtOK = MakeButton(QStringLiteral("BtOK"), QStringLiteral("清除(&C)"), this);
    BtCancel = MakeButton(QStringLiteral("BtCancel"), QStringLiteral("取消(&X)"), this);
    bar->addWidget(BtOK);
    bar->addWidget(BtCancel);
    layout->addLayout(bar);
    connect(BtOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListPc, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    resize(460, 240);
}

QString TFrmPcCounts::picked() const {
    const int row = ListPc->currentRow();
    // The id is returned only for an accepted dialog whose current row lies inside the kept list,
    // e.g. row 1 of two counts gives the second computer's id; otherwise it is empty.
    return result() == QDialog::Accepted && row >= 0 && row < m_counts.size()
               ? m_counts.at(row).pcId
               : QString();
}

void TFrmRightSet::grantRights() {
    const auto user = users::Find(sys(), currentCode());
    if (!user)
        return;
    // A super user already holds all rights, so the editor is not opened for one.
    if (user->duty == kSuper) {
        ShowInfo(QStringLiteral("超级用户已经具有了所有的权限!"));
        return;
    }
    TFrmRightSetEdit dlg(*user, this);
    ui::DialogRunner::instance().exec(&dlg);
}

// ---- add / edit an operator ----

TFrmUseradd::TFrmUseradd(const std::optional<UserRow>& user, QWidget* parent)
    : QDialog(parent), m_user(user) {
    setObjectName(QStringLiteral("FrmUseradd"));
    setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
    SetBackground(this, colors::cream());
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Each field gets this dialog as its event filter, which turns Enter into moving on or
    // confirming.
    auto edit = [this](const char* name, bool password) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (password)
            e->setEchoMode(QLineEdit::Password);
        e->installEventFilter(this);
        return e;
    };
    EditCode = edit("EditCode", false);
    EditCode->setMaxLength(20);
    Editname = edit("Editname", false);
    Editname->setMaxLength(30);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(users::Duties());
    // No duty is preselected, so an added operator starts with none chosen.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->installEventFilter(this);
    Editpassword = edit("Editpassword", true);
    EditPassword1 = edit("EditPassword1", true);
    form->addRow(QStringLiteral("用户代码："), EditCode);
    form->addRow(QStringLiteral("用户名称："), Editname);
    form->addRow(QStringLiteral("职 务："), ComboBox1);
    form->addRow(QStringLiteral("密 码："), Editpassword);
    form->addRow(QStringLiteral("密码确认："), EditPassword1);
    layout->addLayout(form);
    BtOK = MakeButton(QStringLiteral("BtOK"), QStringLiteral("确定"), this);
    BtCancel = MakeButton(QStringLiteral("BtCancel"), QStringLiteral("取消"), this);
    AddButtonRow(layout, {BtOK, BtCancel});
    connect(BtOK, &QPushButton::clicked, this, &TFrmUseradd::confirm);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (m_user) {
        EditCode->setText(m_user->code);
        Editname->setText(m_user->name);
        ComboBox1->setCurrentText(m_user->duty);
        // A super user's duty cannot be changed here, and the operator coded Admin, in any letter
        // case, keeps its code.
        ComboBox1->setEnabled(m_user->duty != kSuper);
        EditCode->setEnabled(m_user->code.compare(QStringLiteral("Admin"), Qt::CaseInsensitive) !=
                             0);
        // An operator with a password shows a stand-in, never the password: left as it is it
        // keeps the password, emptied it clears it, anything typed replaces it.
        if (!text::verifyPassword(m_user->password, QString()))
            Editpassword->setText(QString(8, u'*'));
    }
    EditCode->setFocus();
}

bool TFrmUseradd::eventFilter(QObject* o, QEvent* e) {
    // Enter in the last field finishes, once the passwords agree (leaving it checks them).
    if (IsEnterKey(e) && o == EditPassword1) {
        // Focus moves to OK first, so leaving this field runs the mismatch check below before
        // confirm is considered; on a mismatch only that message shows and the dialog stays open.
        // The key is consumed either way.
        BtOK->setFocus();
        if (!passwordTyped() || EditPassword1->text() == Editpassword->text())
            confirm();
        return true;
    }
    if (IsEnterKey(e)) {
        // In any other filtered field, Enter moves to the next control instead of pressing the
        // default button.
        focusNextChild();
        return true;
    }
    // The message is skipped when focus leaves for a popup, when the password was not typed, or
    // once the dialog is no longer visible.
    if (o == EditPassword1 && e->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason && passwordTyped() &&
        EditPassword1->text() != Editpassword->text() && isVisible())
        ShowInfo(QStringLiteral("用户密码不一致，请重新输入"));
    return QDialog::eventFilter(o, e);
}

void TFrmUseradd::keyPressEvent(QKeyEvent* e) {
    if (!PressFocusedButton(this, e))
        QDialog::keyPressEvent(e);
}

bool TFrmUseradd::passwordTyped() const {
    return !m_user || Editpassword->text().isEmpty() || Editpassword->isModified();
}

void TFrmUseradd::confirm() {
    if (!ui::askYesNo(QStringLiteral("提示！"), QStringLiteral("是否确定完成!")))
        return;
    users::Saved r;
    try {
        // Edit is keyed by the code the dialog opened with, so the code itself can change; a
        // nullopt password keeps the stored one. Both calls also get the confirmation text.
        r = m_user ? users::Edit(sys(), m_user->code, EditCode->text(), Editname->text(),
                                 ComboBox1->currentText(),
                                 passwordTyped() ? std::optional<QString>(Editpassword->text())
                                                 : std::nullopt,
                                 EditPassword1->text())
                   : users::Add(sys(), EditCode->text(), Editname->text(), ComboBox1->currentText(),
                                Editpassword->text(), EditPassword1->text());
    } catch (const db::DbError& e) {
        // A database error leaves the dialog open with its input.
        ui::error(QString(), e.message());
        return;
    }
    switch (r) {
        case users::Saved::Ok:
            // Trimmed before the operator list uses it to locate the saved operator.
            SavedCode = EditCode->text().trimmed();
            accept();
            return;
        case users::Saved::Incomplete:
        case users::Saved::BadCharacter:
        case users::Saved::Reserved: {
            // The field and the rule are named; the focus goes to that field.
            using Field = users::FieldRefusal::Field;
            // The result only says the fields were refused; CheckFields runs again on the trimmed
            // input to learn which field and which message.
            const users::FieldRefusal why = users::CheckFields(
                EditCode->text().trimmed(), Editname->text().trimmed(), ComboBox1->currentText());
            ShowInfo(why.message);
            if (why.field == Field::Duty)
                ComboBox1->setFocus();
            else if (why.field == Field::Name)
                Editname->setFocus();
            else
                EditCode->setFocus();
            return;
        }
        case users::Saved::Mismatch:
            ShowInfo(QStringLiteral("密码不一致，请重新输入"));
            Editpassword->setFocus();
            return;
        case users::Saved::Duplicate:
            ShowInfo(QStringLiteral("用户编码重复，请重新输入"));
            EditCode->setFocus();
            return;
    }
}

// ---- rights editor ----

namespace {
// Right columns in the order of RightsEditor's rights array: name k here stands for rights[k].
// refill and clickCell read RightCount entries, so the two must agree in length and order.
const char* const kRightFields[] = {"RBrow", "RAdd", "REdit", "RDelete", "RPrint", "RRun"};
}

TFrmRightSetEdit::TFrmRightSetEdit(const UserRow& user, QWidget* parent)
    : TFrmBaseD(parent), Editor(sys(), user.code), m_user(user) {
    setObjectName(QStringLiteral("FrmRightSetEdit"));
    setWindowTitle(QStringLiteral("用户权限"));
    // Shown is a display copy of the current node's rows: module id, name and one column per
    // right.
    QList<data::Field> fields{{QStringLiteral("ModuleId")}, {QStringLiteral("ModuleName")}};
    for (const char* f : kRightFields)
        fields.append(data::Field(QString::fromLatin1(f)));
    Shown.setFields(fields);
    Shown.open();

    auto* layout = new QVBoxLayout(this);
    auto* info = new QHBoxLayout;
    info->addWidget(new QLabel(QStringLiteral("用户信息:"), this));
    LbUser = new QLabel(this);
    LbUser->setObjectName(QStringLiteral("LbUser"));
    LbUser->setTextFormat(Qt::PlainText);
    info->addWidget(LbUser, 1);
    layout->addLayout(info);
    auto* middle = new QHBoxLayout;
    Tvtemp = new QTreeWidget(this);
    Tvtemp->setObjectName(QStringLiteral("Tvtemp"));
    Tvtemp->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(Tvtemp, {QStringLiteral("所有模块")});
    for (const auto& [group, subs] : RightsEditor::Tree()) {
        auto* g = new QTreeWidgetItem(root, {group});
        for (const QString& s : subs)
            new QTreeWidgetItem(g, {s});
    }
    Tvtemp->setFixedWidth(150);
    middle->addWidget(Tvtemp);
    m_model = new data::DataSetModel(&Shown, this);
    DBGrid1 = readOnlyGrid(this, m_model);
    middle->addWidget(DBGrid1, 1);
    layout->addLayout(middle, 1);
    layout->addWidget(
        new QLabel(QStringLiteral("说明:修改权限请点击表格项(有权√无权ㄨ空置⊙)"), this));
    auto* buttons = new QHBoxLayout;
    BtSave = MakeButton(QStringLiteral("BtSave"), QStringLiteral("保存(&S)"), this);
    BtSave->setDefault(true);
    BtExit = MakeButton(QStringLiteral("BtExit"), QStringLiteral("退出(&E)"), this);
    BtAll = MakeButton(QStringLiteral("BtAll"), QStringLiteral("全选(&A)"), this);
    BtClear = MakeButton(QStringLiteral("BtClear"), QStringLiteral("全清(&C)"), this);
    buttons->addWidget(BtAll);
    buttons->addWidget(BtClear);
    buttons->addStretch();
    buttons->addWidget(BtSave);
    buttons->addWidget(BtExit);
    layout->addLayout(buttons);

    // The tree has three levels: the root shows every module, a group shows its modules, and a
    // subgroup narrows to those under its group, passed by the parent's text.
    connect(Tvtemp, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item || !item->parent())
            showNode({}, {});
        else if (!item->parent()->parent())
            showNode(item->text(0), {});
        else
            showNode(item->parent()->text(0), item->text(0));
    });
    connect(DBGrid1, &QTableView::clicked, this, [this](const QModelIndex& i) {
        // A column not backed by a field is ignored; clicks on the id and name columns reach
        // clickCell but match no right.
        const int f = m_model->fieldOfColumn(i.column());
        if (f >= 0)
            clickCell(i.row(), Shown.field(f).name);
    });
    connect(BtSave, &QPushButton::clicked, this, &TFrmRightSetEdit::save);
    connect(BtExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtAll, &QPushButton::clicked, this, [this] {
        // Sets every right in the editor, then refills the rows of the node shown without changing
        // which rows they are.
        Editor.setAll(true);
        refill();
    });
    connect(BtClear, &QPushButton::clicked, this, [this] {
        Editor.setAll(false);
        refill();
    });
    resize(720, 460);
}

void TFrmRightSetEdit::InitForm() {
    TFrmBaseD::InitForm();
    setWindowTitle(QStringLiteral("用户权限"));
    LbUser->setText(QStringLiteral("编号:") + m_user.code + QStringLiteral("  名称:") +
                    m_user.name + QStringLiteral("  职务:") + m_user.duty);
    // Rights are read before the tree selection triggers showNode, which indexes into
    // Editor.rows().
    Editor.load();
    const ColumnLayouts layouts = Layouts();
    ApplyLayout(DBGrid1, m_model,
                layouts.visibleColumns(layouts.moduleTable(QStringLiteral("FrmRightSetEdit"))));
    Tvtemp->topLevelItem(0)->setExpanded(true);
    Tvtemp->setCurrentItem(Tvtemp->topLevelItem(0));
    // Called directly because currentItemChanged fires only on a change, and the root may already
    // be current.
    showNode({}, {});
}

void TFrmRightSetEdit::showNode(const QString& group, const QString& subgroup) {
    // m_shownRows holds indexes into Editor.rows(), not copies, so changes made through the editor
    // show on the next refill.
    m_shownRows = Editor.nodeRows(group, subgroup);
    refill();
}

void TFrmRightSetEdit::refill() {
    const int keep = Shown.currentRow();
    Shown.disableControls();
    Shown.clearRows();
    for (int i : m_shownRows) {
        const RightsEditor::Row& r = Editor.rows()[i];
        Shown.append();
        Shown.setValue(QStringLiteral("ModuleId"), r.moduleId);
        Shown.setValue(QStringLiteral("ModuleName"), r.moduleName);
        for (int k = 0; k < RightsEditor::RightCount; ++k)
            Shown.setValue(QString::fromLatin1(kRightFields[k]), r.rights[k]);
        Shown.post();
    }
    Shown.enableControls();
    // Clamps the old cursor into the new rows: keep 5 with 3 rows moves to 2, keep -1 with 3 rows
    // moves to 0, and an empty node gives -1.
    Shown.moveTo(std::min(std::max(keep, 0), Shown.recordCount() - 1));
}

void TFrmRightSetEdit::clickCell(int row, const QString& field) {
    // row is a grid row, mapped through m_shownRows to the editor's row.
    if (row < 0 || row >= m_shownRows.size())
        return;
    for (int k = 0; k < RightsEditor::RightCount; ++k)
        if (field.compare(QString::fromLatin1(kRightFields[k]), Qt::CaseInsensitive) == 0) {
            Editor.toggle(m_shownRows[row], k);
            Shown.moveTo(row);
            // The editor holds the value; only this one cell of Shown is updated instead of
            // refilling every row.
            Shown.setValue(field, Editor.rows()[m_shownRows[row]].rights[k]);
            Shown.post();
            return;
        }
}

void TFrmRightSetEdit::save() {
    try {
        // Nothing reaches the database before this, so 退出 drops every toggle. A database error
        // keeps the dialog open.
        Editor.save();
    } catch (const db::DbError& e) {
        ui::error(QString(), e.message());
        return;
    }
    accept();
}

void TFrmRightSetEdit::keyPressEvent(QKeyEvent* e) {
    if (!FormKeyDown(e))
        QDialog::keyPressEvent(e);
}

// ---- password change ----

TFrmChangePassword::TFrmChangePassword(QWidget* parent) : TFrmBaseD(parent) {
    setObjectName(QStringLiteral("FrmChangePassword"));
    setWindowTitle(QStringLiteral("更改口令"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        e->installEventFilter(this);
        return e;
    };
    EditOld = edit("EditOld");
    EditNew = edit("EditNew");
    EditNew1 = edit("EditNew1");
    form->addRow(QStringLiteral("旧密码:"), EditOld);
    form->addRow(QStringLiteral("新密码:"), EditNew);
    form->addRow(QStringLiteral("确认密码:"), EditNew1);
    layout->addLayout(form);
    BtOK = MakeButton(QStringLiteral("BtOK"), QStringLiteral("确定"), this);
    BtCancel = MakeButton(QStringLiteral("BtCancel"), QStringLiteral("取消"), this);
    AddButtonRow(layout, {BtOK, BtCancel});
    connect(BtOK, &QPushButton::clicked, this, &TFrmChangePassword::confirm);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmChangePassword::InitForm() {
    TFrmBaseD::InitForm();
    setWindowTitle(QStringLiteral("更改口令"));
    EditOld->setFocus();
}

bool TFrmChangePassword::eventFilter(QObject* o, QEvent* e) {
    // Enter in the last field changes the password.
    if (o == EditNew1 && IsEnterKey(e)) {
        confirm();
        return true;
    }
    // In the other fields, Enter moves on when EnterMovesOn takes the event; otherwise the base
    // filter decides.
    return EnterMovesOn(e) || TFrmBaseD::eventFilter(o, e);
}

void TFrmChangePassword::confirm() {
    // Always the logged-in operator; the old password is checked by ChangePassword itself.
    const QString code = Login().UseCode;
    users::PasswordChanged r;
    try {
        r = users::ChangePassword(sys(), code, EditOld->text(), EditNew->text(), EditNew1->text());
    } catch (const db::DbError& e) {
        ui::error(QString(), e.message());
        return;
    }
    switch (r) {
        case users::PasswordChanged::Mismatch:
            ui::information(QString(), QStringLiteral("两次输入密码不一致，请重新输入!"));
            EditNew->setFocus();
            return;
        case users::PasswordChanged::WrongOld:
            ui::information(QString(), QStringLiteral("旧密码输入错误，请重新输入!"));
            EditOld->setFocus();
            return;
        case users::PasswordChanged::Wait:
            // Wait means the change is refused for now; the text is built from the seconds this
            // operator still has to wait.
            ui::information(QString(), login::WaitText(login::WaitSeconds(sys(), Login().UseCode)));
            EditOld->setFocus();
            return;
        // If the row cannot be read back, the login context keeps its old stored password value.
        case users::PasswordChanged::Ok:
            // The screen lock takes the new password at once.
            if (const auto u = users::Find(sys(), code))
                Login().UserPassword = u->password;
            ui::information(QString(), QStringLiteral("口令已更改,下次登录请用新口令。"));
            accept();
            return;
    }
}
