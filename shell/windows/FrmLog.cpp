/*
 * The system-log viewer: a filter row of a date range, module text and user combo feeds load. load
 * fills Rows through logview::Query over the system connection, then applies the FrmLog column
 * layout to the read-only grid. InitForm resets the range to the current month, fills the user
 * combo and loads without a filter. 查询 reloads with the filters. 清理日志 first asks PurgeRefusal,
 * then confirms, purges the shown date range and reloads without a filter.
 */
#include "shell/windows/FrmLog.h"

#include "base/ColumnLayout.h"
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "forms/LayoutGrid.h"
#include "platform/data/DataSetModel.h"
#include "platform/db/DbError.h"
#include "platform/text/DateText.h"
#include "platform/ui/MessageService.h"
#include "shell/SystemLogView.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFrmLog::TFrmLog(QWidget* parent) : TFrmBaseD(parent) {
    setObjectName(QStringLiteral("FrmLog"));
    setWindowTitle(QStringLiteral("操作日志"));
    SetBackground(this, colors::paleBlue());
    auto* layout = new QVBoxLayout(this);
    auto* filter = new QWidget(this);
    SetBackground(filter, colors::paleBlue());
    auto* row = new QHBoxLayout(filter);
    Date1 = MakeDateEdit(QStringLiteral("Date1"), this);
    Date2 = MakeDateEdit(QStringLiteral("Date2"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(120);
    CmbName = new QComboBox(this);
    CmbName->setObjectName(QStringLiteral("CmbName"));
    CmbName->setMinimumWidth(100);
    row->addWidget(new QLabel(QStringLiteral("日期：从"), this));
    row->addWidget(Date1);
    row->addWidget(new QLabel(QStringLiteral("到"), this));
    row->addWidget(Date2);
    row->addWidget(new QLabel(QStringLiteral("模块名称："), this));
    row->addWidget(Edit1);
    row->addWidget(new QLabel(QStringLiteral("用户名："), this));
    row->addWidget(CmbName);
    BitBtn2 = MakeButton(QStringLiteral("BitBtn2"), QStringLiteral("查询"), this);
    BitBtn3 = MakeButton(QStringLiteral("BitBtn3"), QStringLiteral("清理日志"), this);
    BitBtn1 = MakeButton(QStringLiteral("BitBtn1"), QStringLiteral("退出"), this);
    for (QPushButton* b : {BitBtn2, BitBtn3, BitBtn1})
        row->addWidget(b);
    layout->addWidget(filter);
    // The model is given Rows' address and is never replaced; load refills Rows in place and then
    // lays out the columns again.
    m_model = new data::DataSetModel(&Rows, this);
    m_model->setReadOnly(true);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(m_model);
    // The model is read-only and no edit trigger is set, so a double-click or typing in a cell
    // edits nothing.
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->verticalHeader()->setDefaultSectionSize(22);
    // Only the header sections get this tint; the cells keep the default look.
    DBGridEh1->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: rgb(242, 228, "
                       "185); }"));
    layout->addWidget(DBGridEh1, 1);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmLog::query);
    connect(BitBtn3, &QPushButton::clicked, this, &TFrmLog::purge);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    resize(820, 480);
}

void TFrmLog::InitForm() {
    TFrmBaseD::InitForm();
    setWindowTitle(QStringLiteral("操作日志"));
    // The range starts on the first day of the current month and ends today.
    resetRange();
    CmbName->clear();
    // Two users of one name are told apart by their codes.
    for (const logview::LogUser& u : logview::Users(DMSystem().SysConn()))
        CmbName->addItem(logview::UserLabel(u.name, u.code), QStringList{u.name, u.code});
    // Index -1 selects no user. currentData is then an invalid QVariant whose toStringList is
    // empty, so query asks for all users until one is picked.
    CmbName->setCurrentIndex(-1);
    // The first load uses only the date range: any module and any user.
    load({}, {});
}

void TFrmLog::resetRange() {
    const QDate today = QDate::currentDate();
    Date1->setDate(text::monthStart(today));
    Date2->setDate(today);
}

void TFrmLog::load(const QString& module, const QStringList& user) {
    try {
        // QStringList::value gives an empty QString past the end, so an empty user list passes an
        // empty name and an empty code.
        logview::Query(Rows, DMSystem().SysConn(), Date1->date(), Date2->date(), module,
                       user.value(0), user.value(1));
    } catch (const db::DbError& e) {
        // On a database error the message is shown and the column layout step is skipped.
        ui::error(QString(), e.message());
        return;
    }
    const ColumnLayouts layouts = Layouts();
    // Only the columns the FrmLog module's saved layout marks visible are shown.
    ApplyLayout(DBGridEh1, m_model,
                layouts.visibleColumns(layouts.moduleTable(QStringLiteral("FrmLog"))));
}

void TFrmLog::query() {
    // The module text goes to the query as typed, untrimmed.
    load(Edit1->text(), CmbName->currentData().toStringList());
}

void TFrmLog::purge() {
    const LoginContext& ctx = Login();
    // PurgeRefusal is judged for the logged-in user's code. Any non-empty text is shown, and the
    // purge stops before the question is asked.
    if (const QString refusal = logview::PurgeRefusal(DMSystem().SysConn(), ctx.UseCode);
        !refusal.isEmpty()) {
        ui::information(QString(), refusal);
        return;
    }
    // The question names the exact range in the date editors, which is the range Purge receives.
    const QString range =
        text::dateText(Date1->date()) + QStringLiteral(" 到 ") + text::dateText(Date2->date());
    // Defaults to no, so Enter alone keeps the log.
    if (!ui::askYesNo(QStringLiteral("提示！"),
                      QStringLiteral("是否确定清理 ") + range + QStringLiteral(" 的日志？"), false))
        return;
    try {
        // The purge receives the user's code and name along with the range.
        logview::Purge(DMSystem().SysConn(), Date1->date(), Date2->date(), ctx.UseCode,
                       ctx.UseName);
    } catch (const db::DbError& e) {
        ui::error(QString(), e.message());
        return;
    }
    // After a purge the dates return to the current month and the reload is unfiltered, although
    // Edit1 and CmbName keep what they show.
    resetRange();
    load({}, {});
}
