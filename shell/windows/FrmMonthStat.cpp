/*
 * Provides the month-end close, its undo and the year-end dialogs. TFrmMonthDialog builds the
 * shared layout, and its Run drives either monthly step: it reads the month from the read-only
 * fields that FormActivate fills, shows progress, and on success refreshes the login's month flags
 * and accepts. TFrmMonthStat and TFrmMonthStatRe supply only the note text, how the month is
 * chosen and which MonthClosing call runs. TFrmYearStat takes a year and a new set code and name,
 * hands them to RunYearEnd and reports the outcome.
 */
#include "shell/windows/FrmMonthStat.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "forms/MDIBase.h"
#include "platform/db/DbError.h"
#include "platform/ui/MessageService.h"
#include "reports/MonthClosing.h"
#include "shell/YearEnd.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* dialogButton(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// A read-only note at a fixed 110 px height; every dialog names it Memo1.
QPlainTextEdit* note(const QString& text, QWidget* parent) {
    auto* m = new QPlainTextEdit(text, parent);
    m->setObjectName(QStringLiteral("Memo1"));
    m->setReadOnly(true);
    m->setFixedHeight(110);
    return m;
}

// The lower part both kinds of dialog share: the fields, the note, a hidden progress bar and
// 确定 / 取消 (确定 the default button).
QProgressBar* layOut(QDialog* d, QGridLayout* fields, QPlainTextEdit* memo, const QString& barName,
                     QPushButton** ok, QPushButton** cancel) {
    // Starts hidden; callers show it when a run begins and hide it again on refusal or failure.
    auto* bar = new QProgressBar(d);
    bar->setObjectName(barName);
    bar->setRange(0, 100);
    bar->hide();
    *ok = dialogButton(QStringLiteral("BitBtn1"), QStringLiteral("确定"), d);
    (*ok)->setDefault(true);
    *cancel = dialogButton(QStringLiteral("BitBtn2"), QStringLiteral("取消"), d);
    auto* layout = new QVBoxLayout(d);
    layout->addLayout(fields);
    layout->addWidget(memo);
    layout->addWidget(bar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(*ok);
    buttons->addWidget(*cancel);
    layout->addLayout(buttons);
    // Only 取消 is wired here; each dialog connects 确定 itself.
    QObject::connect(*cancel, &QPushButton::clicked, d, &QDialog::reject);
    return bar;
}

// The hourglass while a run lasts.
struct WaitCursor {
    // Restored in the destructor, so the cursor comes back when the scope ends, also when an
    // exception leaves it.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// A new MonthClosing on each call; nothing is kept between calls.
reports::MonthClosing closing() {
    return reports::MonthClosing(DMData().Conn());
}

}  // namespace

TFrmMonthDialog::TFrmMonthDialog(const QString& caption, const QString& text, QWidget* parent)
    : TFrmBaseD(parent) {
    setWindowTitle(caption);
    SetBackground(this, colors::cream());
    auto* grid = new QGridLayout;
    Label1 = new QLabel(QStringLiteral("月结年度"), this);
    Label2 = new QLabel(QStringLiteral("月结月份"), this);
    EditYear = new QLineEdit(this);
    EditYear->setObjectName(QStringLiteral("EditYear"));
    EditMonth = new QLineEdit(this);
    EditMonth->setObjectName(QStringLiteral("EditMonth"));
    // The fields only show the month chosen by FormActivate; the user cannot type one.
    EditYear->setEnabled(false);
    EditMonth->setEnabled(false);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(EditYear, 0, 1);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(EditMonth, 0, 3);
    Memo1 = note(text, this);
    ProgressBar1 = layOut(this, grid, Memo1, QStringLiteral("ProgressBar1"), &BitBtn1, &BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    resize(420, 260);
}

void TFrmMonthDialog::InitForm() {
    // Fills the month each time the form is initialised, through the subclass's FormActivate.
    FormActivate();
}

void TFrmMonthDialog::Run(const Step& step, const QString& success) {
    // A blank field parses as 0.
    const reports::YearMonth m{EditYear->text().toInt(), EditMonth->text().toInt()};
    QString refusal;
    {
        WaitCursor wait;
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        try {
            // step returns refusal text, empty meaning it ran; the callback moves the bar within
            // 0..100.
            refusal = step(m, [this](int p) { ProgressBar1->setValue(p); });
        } catch (const db::DbError& e) {
            // Rolled back: the dialog stays on the same month.
            ProgressBar1->hide();
            ui::error(QString(), e.message());
            return;
        }
    }
    if (!refusal.isEmpty()) {
        ProgressBar1->hide();
        ShowInfo(refusal);
        // Re-fills the month from the database before the user tries again.
        FormActivate();
        return;
    }
    ShowInfo(success);
    // Updates the login flags: MonthOpen for the system date, and AnyMonthClosed.
    RefreshMonthState();
    accept();
}

void TFrmMonthDialog::RefreshMonthState() {
    Login().MonthOpen = DMData().IsMonthOpen(Login().SysDate);
    Login().AnyMonthClosed = closing().lastClosed().has_value();
}

TFrmMonthStat::TFrmMonthStat(QWidget* parent)
    : TFrmMonthDialog(QStringLiteral("月结"),
                      QStringLiteral("请注意：\n\n   月结必须从建帐日期的当月开始,每月一次。\n"
                                     "   月结时必须确定录入本月所有数据，并关闭所有窗口。\n"
                                     "   月结后不要再录入本月数据，因此在结帐前，应首先检\n"
                                     "查本期发生的业务是否都已经入帐。"),
                      parent) {
    setObjectName(QStringLiteral("TFrmMonthStat"));
}

void TFrmMonthStat::FormActivate() {
    // The next month to close, counted from the login's start date.
    const reports::YearMonth m = closing().nextToClose(Login().StartDate);
    EditYear->setText(QString::number(m.year));
    EditMonth->setText(QString::number(m.month));
}

namespace {
// The bill windows with a bill being entered or changed, by caption.
QStringList billsBeingEntered() {
    // Scans every widget in the application; each TMDIBase whose bill state is not Browse is
    // listed by its caption label.
    QStringList open;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* bill = qobject_cast<TMDIBase*>(w);
            bill && bill->BillState() != bill::State::Browse)
            open << bill->LbCaption->text();
    return open;
}
}  // namespace

void TFrmMonthStat::BitBtn1Click() {
    const reports::YearMonth month{EditYear->text().toInt(), EditMonth->text().toInt()};
    // First check: unsaved bills; the user may still choose to go on.
    if (const QStringList open = billsBeingEntered();
        !open.isEmpty() &&
        !ui::askYesNo(QStringLiteral("提示！"),
                      QStringLiteral("以下窗口中的单据正在新增或修改,还没有存盘:\n") +
                          open.join(u'\n') +
                          QStringLiteral("\n\n请先存盘或取消这些单据。是否仍然月结？"),
                      false))
        return;
    // Second check: a non-empty text from notEndedQuestion for this month and the system date is
    // asked as a question; an empty text means nothing is asked.
    if (const QString early = reports::MonthClosing::notEndedQuestion(month, Login().SysDate);
        !early.isEmpty() && !ui::askYesNo(QStringLiteral("提示！"), early, false))
        return;
    // Run reads the month from the fields again, which still hold the same values.
    Run(
        [](reports::YearMonth m, const reports::MonthClosing::Progress& p) {
            // closing() runs inside the step, so the close uses a fresh MonthClosing.
            return closing().close(m, Login().StartDate, Login().SysDate, p);
        },
        QStringLiteral("月结成功!"));
}

TFrmMonthStatRe::TFrmMonthStatRe(QWidget* parent)
    : TFrmMonthDialog(
          QStringLiteral("反月结"),
          QStringLiteral("\n请注意：\n   反月结时必须停止所有的业务操作，并关闭所有窗口。\n"
                         "   反月结后可以继续录入本月数据，恢复到没有月结前的\n"
                         "状态。"),
          parent) {
    setObjectName(QStringLiteral("TFrmMonthStatRe"));
}

void TFrmMonthStatRe::FormActivate() {
    const auto last = closing().lastClosed();
    // With no month closed the fields are blank and 确定 is disabled, so Run is not reached with an
    // empty month from this dialog.
    BitBtn1->setEnabled(last.has_value());
    EditYear->setText(last ? QString::number(last->year) : QString());
    EditMonth->setText(last ? QString::number(last->month) : QString());
}

void TFrmMonthStatRe::BitBtn1Click() {
    // Undoes the month shown, which is the last closed one.
    Run([](reports::YearMonth m,
           const reports::MonthClosing::Progress& p) { return closing().undo(m, p); },
        QStringLiteral("反月结成功!"));
}

TFrmYearStat::TFrmYearStat(QWidget* parent) : TFrmBaseD(parent) {
    setObjectName(QStringLiteral("TFrmYearStat"));
    setWindowTitle(QStringLiteral("年结"));
    SetBackground(this, colors::cream());
    auto* grid = new QGridLayout;
    // Each field gets its label in column 0 and this form as event filter, for the Enter handling.
    auto edit = [&](const QString& name, const QString& label, int row) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(e, row, 1);
        e->installEventFilter(this);
        return e;
    };
    EditYear = edit(QStringLiteral("EditYear"), QStringLiteral("年结年度"), 0);
    EditCode = edit(QStringLiteral("EditCode"), QStringLiteral("新帐套编码:"), 1);
    EditName = edit(QStringLiteral("EditName"), QStringLiteral("新帐套名称:"), 2);
    // The new set code is limited to 30 characters.
    EditCode->setMaxLength(30);
    Memo1 = note(QStringLiteral("请注意：\n\n    年结将本年度的所有基础数据和期末数据转入新的帐\n"
                                "套,本帐套不再使用,可供查询,因此在结帐前，应首先检\n"
                                "查本期发生的业务是否都已经入帐,并且都已经月结。"),
                 this);
    Pb1 = layOut(this, grid, Memo1, QStringLiteral("Pb1"), &BitBtn1, &BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmYearStat::BitBtn1Click);
    resize(420, 300);
}

void TFrmYearStat::InitForm() {
    // Defaults to the year of the login's system date; the user may change it.
    EditYear->setText(QString::number(Login().SysDate.year()));
    EditCode->setFocus();
}

bool TFrmYearStat::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the year or code field jumps to the name field; Enter in the name goes to 确定.
    // Returning true swallows the key, so it does not also press the default button.
    if (event->type() == QEvent::KeyPress && IsEnterKey(event) &&
        (watched == EditYear || watched == EditCode || watched == EditName)) {
        // From the name on to the button: one Enter more runs the year-end.
        (watched == EditName ? static_cast<QWidget*>(BitBtn1) : EditName)->setFocus();
        return true;
    }
    return TFrmBaseD::eventFilter(watched, event);
}

void TFrmYearStat::reject() {
    // Any cancel, by the 取消 button or Esc, shows this before the dialog closes.
    ShowInfo(QStringLiteral("年结没有进行,本帐套未作任何改动。"));
    TFrmBaseD::reject();
}

void TFrmYearStat::BitBtn1Click() {
    YearEndResult r;
    {
        WaitCursor wait;
        Pb1->setValue(0);
        Pb1->show();
        // RunYearEnd gets the data, system and account connections, the two paths, the typed
        // values untrimmed with today's date, and a progress callback.
        r = RunYearEnd(DMData().Conn(), DMSystem().SysConn(), DMSystem().AcctConn(), Login().ExeDir,
                       Login().ServerPath,
                       {EditYear->text(), EditCode->text(), EditName->text(), QDate::currentDate()},
                       [this](int p) { Pb1->setValue(p); });
    }
    if (r.kind == YearEndResult::Kind::Refused) {
        Pb1->hide();
        ShowInfo(r.message);
        // focusCode sends the user back to the code field.
        if (r.focusCode)
            EditCode->setFocus();
        return;
    }
    if (r.kind == YearEndResult::Kind::Failed) {
        Pb1->hide();
        // A set made and registered was created: only what is left undone is said.
        ui::error(QString(), r.setMade || r.message == QStringLiteral("创建不成功!")
                                 ? r.message
                                 : QStringLiteral("创建不成功!\n") + r.message);
        return;
    }
    // The success text uses the trimmed values.
    ShowInfo(QStringLiteral("年结成功!\n新帐套 %1 %2 已建立,用户和权限已一并转入。\n"
                            "%3年12月已转入新帐套,在本帐套中不能再反月结。\n"
                            "请通过\"重新登录\"打开新帐套。")
                 .arg(EditCode->text().trimmed(), EditName->text().trimmed(),
                      EditYear->text().trimmed()));
    // accept, not reject, so the not-run message in reject is not shown.
    accept();
}
