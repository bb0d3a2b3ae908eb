/*
 * Lets the user pick, create or delete an account set held in an AccountSetCatalog, and on a pick
 * writes the set's name, code and folder into the login context. ChooseAccountSet opens the
 * catalogue from the server path, runs TFrmSetAccount over it and closes it afterwards. The
 * chooser copies catalog.list() into m_rows, whose indexes match the grid rows, and starts on
 * preferredSet(). 新建 runs TFrmNewAccount, which passes its fields to catalog.create. 删除 asks
 * first, then runs TFrmAcctLogin against the set's own users, and removes the set only for a super
 * user.
 */
#include "shell/windows/FrmSetAccount.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "platform/db/DbError.h"
#include "platform/text/PlainText.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "reports/MonthClosing.h"
#include "shell/PasswordGuard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// ---- chooser ----

TFrmSetAccount::TFrmSetAccount(AccountSetCatalog& catalog, QWidget* parent)
    : TFrmBaseD(parent), m_catalog(catalog) {
    setObjectName(QStringLiteral("FrmSetAccount"));
    setWindowTitle(QStringLiteral("帐套选择"));
    auto* layout = new QHBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(QPixmap(QStringLiteral(":/pictures/splash.png"))
                           .scaledToWidth(150, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignTop);
    layout->addWidget(picture);
    DBGrid1 = new QTableWidget(0, 2, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("帐套名称"), QStringLiteral("帐套编号")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    // The dialog filters the grid's events so that Enter on a row chooses it; see eventFilter.
    DBGrid1->installEventFilter(this);
    layout->addWidget(DBGrid1, 1);
    auto* buttons = new QVBoxLayout;
    BtConfirm = MakeButton(QStringLiteral("BtConfirm"), QStringLiteral("确定"), this);
    BtCancel = MakeButton(QStringLiteral("BtCancel"), QStringLiteral("取消"), this);
    BtNew = MakeButton(QStringLiteral("BtNew"), QStringLiteral("新建"), this);
    BtDelete = MakeButton(QStringLiteral("BtDelete"), QStringLiteral("删除"), this);
    for (QPushButton* b : {BtConfirm, BtCancel, BtNew, BtDelete})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(BtConfirm, &QPushButton::clicked, this, &TFrmSetAccount::choose);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, &TFrmSetAccount::choose);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtNew, &QPushButton::clicked, this, &TFrmSetAccount::newSet);
    connect(BtDelete, &QPushButton::clicked, this, &TFrmSetAccount::deleteSet);
    resize(620, 300);
}

void TFrmSetAccount::InitForm() {
    TFrmBaseD::InitForm();
    // On a network catalogue path sets can only be chosen, because 新建 and 删除 are disabled.
    const bool network = m_catalog.isNetworkPath();
    BtNew->setEnabled(!network);
    BtDelete->setEnabled(!network);
    setWindowTitle(QStringLiteral("帐套选择"));
    reload();
    DBGrid1->setFocus();
}

void TFrmSetAccount::reload() {
    // The grid is rebuilt from the catalogue on each call, so m_rows and the grid rows stay
    // index-aligned; choose and deleteSet index m_rows by the grid's current row.
    m_rows = m_catalog.list();
    DBGrid1->setRowCount(static_cast<int>(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        DBGrid1->setItem(r, 0, new QTableWidgetItem(m_rows[r].name));
        DBGrid1->setItem(r, 1, new QTableWidgetItem(m_rows[r].code));
    }
    DBGrid1->setColumnWidth(0, 194);
    DBGrid1->setColumnWidth(1, 140);
    // An empty catalogue leaves no row selected, and choose then reports that nothing was picked.
    if (m_rows.isEmpty())
        return;
    // Row 0 is selected first, so a preferred code that matches no row still leaves a row picked.
    // The match ignores case, and when several rows match, the last one stays selected.
    DBGrid1->selectRow(0);
    const QString preferred = preferredSet();
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].code.compare(preferred, Qt::CaseInsensitive) == 0)
            DBGrid1->selectRow(r);
}

QString TFrmSetAccount::preferredSet() const {
    // The set the open one's last year went to by the year-end (made on this PC or another),
    // else the open one; at the start, the set that holds the newest year.
    const LoginContext& ctx = Login();
    if (ctx.AcctCode.isEmpty())
        return m_catalog.newestYearSet();
    try {
        // Carried years are asked for only while the connection is open, and the code of the last
        // entry is used. For example, if the entries have codes A then B, the list starts on B.
        if (DMData().Conn().isOpen()) {
            const auto carried = reports::MonthClosing(DMData().Conn()).carriedYears();
            if (!carried.isEmpty())
                return carried.last().code;
        }
    } catch (const db::DbError&) {
        // The set's file cannot be read now: the open set is offered.
    }
    return ctx.AcctCode;
}

bool TFrmSetAccount::eventFilter(QObject* o, QEvent* e) {
    // Returning true swallows the Enter, so the grid and the dialog do not also handle it.
    if (o == DBGrid1 && IsEnterKey(e)) {
        choose();
        return true;
    }
    return TFrmBaseD::eventFilter(o, e);
}

void TFrmSetAccount::choose() {
    const int r = DBGrid1->currentRow();
    // currentRow is -1 when no row is current. In that case, or with an empty list, nothing is
    // chosen and the dialog stays open.
    if (m_rows.isEmpty() || r < 0) {
        ui::information(QString(), QStringLiteral("请选择一个帐套!"));
        BtCancel->setFocus();
        return;
    }
    // A code that fails isSafeCode is refused before it reaches the login context, since setDir
    // derives the data path from the code.
    if (!AccountSetCatalog::isSafeCode(m_rows[r].code)) {
        ui::error(QString(), QStringLiteral("帐套编码不正确,不能打开此帐套: ") + m_rows[r].code +
                                 QStringLiteral("\n帐套编码只能由字母、数字、\"-\"和\"_\"组成。"));
        return;
    }
    LoginContext& ctx = Login();
    // Name, code and data path are all set before accept, so a caller that sees Accepted finds the
    // complete choice in the context.
    ctx.AcctName = m_rows[r].name;
    ctx.AcctCode = m_rows[r].code;
    ctx.DataPath = m_catalog.setDir(m_rows[r].code);
    accept();
}

void TFrmSetAccount::newSet() {
    TFrmNewAccount dlg(m_catalog, this);
    const bool created = ui::DialogRunner::instance().exec(&dlg) == QDialog::Accepted;
    // The list is rebuilt whether or not a set was made. The new set is then found by its trimmed
    // code, ignoring case.
    reload();
    // The list takes the next Enter (the new set when one was made), not 新建 again.
    if (created) {
        const QString code = dlg.EditCode->text().trimmed();
        for (int r = 0; r < m_rows.size(); ++r)
            if (m_rows[r].code.compare(code, Qt::CaseInsensitive) == 0)
                DBGrid1->selectRow(r);
    }
    DBGrid1->setFocus();
}

void TFrmSetAccount::deleteSet() {
    const int r = DBGrid1->currentRow();
    // The row is checked against m_rows because currentRow is -1 when no row is current.
    if (r < 0 || r >= m_rows.size())
        return;
    if (!ui::askOkCancel(QStringLiteral("提示！"),
                         QStringLiteral("是否确定删除此帐套,\n\n请确定无人使用帐套？"), false))
        return;
    const QString code = m_rows[r].code;
    TFrmAcctLogin check(m_catalog, code, this);
    if (ui::DialogRunner::instance().exec(&check) != QDialog::Accepted)
        return;
    // An accepted check is not enough: a user who passes the password check but is not a super
    // user is refused here.
    if (!check.IsSuper) {
        ui::information(QString(), QStringLiteral("输入错误,不能通过验证!"));
        return;
    }
    QString err;
    // remove receives the code and the data path of the set now open. Only Ok reloads the list.
    // InUse, BadCode and Failed leave the list as it was, and the error message adds err only when
    // it is non-empty.
    switch (m_catalog.remove(code, Login().DataPath, &err)) {
        case AccountSetCatalog::Removed::Ok:
            break;
        case AccountSetCatalog::Removed::InUse:
            ShowInfo(QStringLiteral("此帐套正在使用,不能删除!"));
            return;
        case AccountSetCatalog::Removed::BadCode:
        case AccountSetCatalog::Removed::Failed:
            ui::error(QString(), err.isEmpty() ? QStringLiteral("删除出错！")
                                               : QStringLiteral("删除出错！\n") + err);
            return;
    }
    reload();
}

// ---- new set ----

TFrmNewAccount::TFrmNewAccount(AccountSetCatalog& catalog, QWidget* parent)
    : TFrmBaseD(parent), m_catalog(catalog) {
    setObjectName(QStringLiteral("FrmNewAccount"));
    setWindowTitle(QStringLiteral("新建帐套"));
    auto* layout = new QVBoxLayout(this);
    auto* setBox = new QGroupBox(QStringLiteral("新建帐套"), this);
    auto* setForm = new QFormLayout(setBox);
    // Each line edit is given the dialog as event filter, and the date edit below is too, so
    // eventFilter's Enter handling covers every field.
    auto edit = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        e->setMinimumWidth(240);
        e->installEventFilter(this);
        return e;
    };
    EditCode = edit("EditCode", 30);
    EditAccount = edit("EditAccount", 60);
    setForm->addRow(QStringLiteral("帐套编码:"), EditCode);
    setForm->addRow(QStringLiteral("帐套名称:"), EditAccount);
    layout->addWidget(setBox);
    auto* parBox = new QGroupBox(QStringLiteral("帐套参数"), this);
    auto* parForm = new QFormLayout(parBox);
    EditCorp = edit("EditCorp", 100);
    EditCorp->setText(QStringLiteral("XX贸易有限公司"));
    EditTel = edit("EditTel", 50);
    EditAddr = edit("EditAddr", 100);
    DTPDate = MakeDateEdit(QStringLiteral("DTPDate"), this);
    DTPDate->installEventFilter(this);
    parForm->addRow(QStringLiteral("公司名称:"), EditCorp);
    parForm->addRow(QStringLiteral("公司电话:"), EditTel);
    parForm->addRow(QStringLiteral("公司地址:"), EditAddr);
    parForm->addRow(QStringLiteral("建帐日期:"), DTPDate);
    layout->addWidget(parBox);
    BitBtn1 = MakeButton(QStringLiteral("BitBtn1"), QStringLiteral("确定"), this);
    BitBtn2 = MakeButton(QStringLiteral("BitBtn2"), QStringLiteral("取消"), this);
    AddButtonRow(layout, {BitBtn1, BitBtn2});
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmNewAccount::confirm);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmNewAccount::InitForm() {
    TFrmBaseD::InitForm();
    setWindowTitle(QStringLiteral("新建帐套"));
    // The set's start date defaults to today.
    DTPDate->setDate(QDate::currentDate());
    EditCode->setFocus();
}

bool TFrmNewAccount::eventFilter(QObject* o, QEvent* e) {
    // Events that EnterMovesOn handles are consumed; all others go to the base filter.
    return EnterMovesOn(e) || TFrmBaseD::eventFilter(o, e);
}

void TFrmNewAccount::confirm() {
    // The fields go to create untrimmed, and create reports through its result which field is
    // wrong.
    NewAccountSet set{EditCode->text(), EditAccount->text(), EditCorp->text(),
                      EditTel->text(),  EditAddr->text(),    DTPDate->date()};
    QString err;
    // Every outcome except Ok keeps the dialog open. Duplicate and BadCode put focus on the code,
    // BadName on the name, and Failed shows err only when it is non-empty.
    switch (m_catalog.create(set, &err)) {
        case AccountSetCatalog::Created::Ok:
            ShowInfo(QStringLiteral("创建成功!"));
            accept();
            return;
        case AccountSetCatalog::Created::Duplicate:
            ui::information(QString(), QStringLiteral("冲突,请重新输入帐套编码!"));
            EditCode->setFocus();
            return;
        case AccountSetCatalog::Created::BadCode:
            ui::information(QString(), err);
            EditCode->setFocus();
            return;
        case AccountSetCatalog::Created::BadName:
            ui::information(QString(), err);
            EditAccount->setFocus();
            return;
        case AccountSetCatalog::Created::Failed:
            ShowInfo(QStringLiteral("创建不成功!") +
                     (err.isEmpty() ? QString() : QStringLiteral("\n") + err));
            return;
    }
}

// ---- super-user check ----

TFrmAcctLogin::TFrmAcctLogin(AccountSetCatalog& catalog, QString setCode, QWidget* parent)
    : TFrmUserCheck(parent), m_catalog(catalog), m_code(std::move(setCode)) {
    setObjectName(QStringLiteral("FrmAcctLogin"));
    setWindowTitle(QStringLiteral("用户验证"));
    PlaceFields(new QVBoxLayout(this));
}

QString TFrmAcctLogin::UserName(const QString& code) const {
    // Names are looked up among the users of the set being checked (m_code), not the set that is
    // logged in.
    return m_catalog.userName(m_code, code);
}

void TFrmAcctLogin::InitForm() {
    TFrmBaseD::InitForm();
    setWindowTitle(QStringLiteral("用户验证"));
    // The codes are reloaded from that set, and the dialog starts with no code picked and no name
    // shown.
    ResetFields(m_catalog.userCodes(m_code));
    CmbId->setFocus();
}

void TFrmAcctLogin::confirm() {
    // With no code picked, 确定 does nothing.
    if (CmbId->currentText().isEmpty())
        return;
    int wait = 0;
    try {
        // A database error shows its message and keeps the dialog open. IsSuper is set here, but
        // the dialog accepts only when wait comes back as 0.
        IsSuper = m_catalog.isSuperUser(m_code, CmbId->currentText(), EditPassword->text(), &wait);
    } catch (const db::DbError& e) {
        ui::error(QString(), e.message());
        return;
    }
    // Guessing costs time here as at the login: no try is taken before the wait is over.
    if (wait > 0) {
        ui::information(QString(), login::WaitText(wait));
        EditPassword->setFocus();
        return;
    }
    accept();
}

// ---- chooser entry ----

bool AccountSetChooser::ChooseAccountSet() {
    LoginContext& ctx = Login();
    // Without ConSQL.ini in the program folder no catalogue is opened and false is returned.
    const QString iniPath = ctx.ExeDir + QStringLiteral("ConSQL.ini");
    if (!QFileInfo(iniPath).isFile()) {
        ShowInfo(QStringLiteral("系统无法找到配置文件！"));
        return false;
    }
    // The catalogue folder this PC's start settled on, at every re-login too: another PC started
    // since from a share of the folder has written its own way there into the settings file.
    QString server = ctx.ServerPath;
    // A trailing separator is added so file names can be appended directly. For example, a server
    // path ending in data becomes data/, and the catalogue checked below is data/AcctSet.mdb.
    if (!server.endsWith(u'/') && !server.endsWith(u'\\'))
        server += u'/';
    // The normalised path is written back so the rest of the session sees the same form.
    ctx.ServerPath = server;
    AccountSetCatalog catalog(ctx.ExeDir, server);
    QString err;
    if (!catalog.open(&err)) {
        // A damaged or foreign catalogue is named; a missing one keeps the usual message.
        ShowInfo(QFileInfo::exists(server + QStringLiteral("AcctSet.mdb"))
                     ? err
                     : QStringLiteral("连接失败,请重新设置数据连接"));
        return false;
    }
    // dlg holds a reference to catalog, which is declared before it and is closed only after exec
    // returns, whatever the result.
    TFrmSetAccount dlg(catalog);
    const bool chosen = ui::DialogRunner::instance().exec(&dlg) == QDialog::Accepted;
    catalog.close();
    return chosen;
}
