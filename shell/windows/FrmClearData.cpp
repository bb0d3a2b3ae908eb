/*
 * The clearing dialog: the user picks one of three scopes (everything, all business data, or
 * business data up to a typed year and month), and 确定 runs the clearing behind a backup copy.
 * BitBtn1Click maps the checked radio button to a clearing::Mode and lets clearing::CheckMonth
 * judge the typed month, but only for UpToMonth. It then asks two yes/no questions and hands
 * clearing::Clear to ChangeWithBackup, which copies first and feeds percentages to ProgressBar1.
 * On success the login context's MonthOpen flag is recomputed for the business date, and the
 * dialog accepts after naming the copy's path.
 */
#include "shell/windows/FrmClearData.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "platform/db/DbError.h"
#include "platform/ui/MessageService.h"
#include "shell/ClearData.h"
#include "shell/windows/FrmBackup.h"

#include <QApplication>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFrmClearData::TFrmClearData(QWidget* parent) : TFrmBaseD(parent) {
    setObjectName(QStringLiteral("FrmClearData"));
    setWindowTitle(QStringLiteral("清理数据"));
    SetBackground(this, colors::cream());
    auto* root = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("注意：  清理数据前请先备份数据。"), this);
    note->setObjectName(QStringLiteral("Label1"));
    note->setStyleSheet(QStringLiteral("color: red;"));
    root->addWidget(note);
    Radio1 = new QRadioButton(QStringLiteral("清理全部数据资料(包括基础资料和业务数据)"), this);
    Radio1->setObjectName(QStringLiteral("Radio1"));
    Radio2 = new QRadioButton(QStringLiteral("清理全部业务数据(仅业务数据)"), this);
    Radio2->setObjectName(QStringLiteral("Radio2"));
    Radio3 = new QRadioButton(QStringLiteral("清理到指定年月的业务数据(已经月结的数据)"), this);
    Radio3->setObjectName(QStringLiteral("Radio3"));
    Radio3->setChecked(true);
    root->addWidget(Radio1);
    root->addWidget(Radio2);
    root->addWidget(Radio3);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* g = new QGridLayout(panel);
    EditYear = new QLineEdit(panel);
    EditYear->setObjectName(QStringLiteral("EditYear"));
    EditYear->setMaxLength(4);
    // The validator only limits typing to at most four digits. Whether that year exists in the
    // books is decided when CheckMonth receives the text.
    EditYear->setValidator(new QIntValidator(0, 9999, EditYear));
    EditMonth = new QLineEdit(panel);
    EditMonth->setObjectName(QStringLiteral("EditMonth"));
    EditMonth->setMaxLength(2);
    // QIntValidator(0, 99) accepts any one or two digits, so 0 or 13 can be typed freely. The
    // month is judged only by CheckMonth.
    EditMonth->setValidator(new QIntValidator(0, 99, EditMonth));
    g->addWidget(new QLabel(QStringLiteral("年份："), panel), 0, 0);
    g->addWidget(EditYear, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("(4位-yyyy)"), panel), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("月份："), panel), 1, 0);
    g->addWidget(EditMonth, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("(2位-mm)"), panel), 1, 2);
    root->addWidget(panel);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    // Stays hidden while the dialog is idle; ChangeWithBackup shows it during the change.
    ProgressBar1->hide();
    root->addWidget(ProgressBar1);
    BitBtn1 = MakeButton(QStringLiteral("BitBtn1"), QStringLiteral("确定"), this);
    BitBtn2 = MakeButton(QStringLiteral("BitBtn2"), QStringLiteral("取消"), this);
    AddButtonRow(root, {BitBtn1, BitBtn2});
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the year field moves the focus to the month, so year, Enter, month can be typed
    // without the mouse.
    connect(EditYear, &QLineEdit::returnPressed, EditMonth, [this] { EditMonth->setFocus(); });
    SetImeNames(this);
}

void TFrmClearData::InitForm() {
    // The mildest choice is the one checked, and the focus is on it: a stray Space or arrow
    // key never lands on "everything".
    Radio3->setFocus(Qt::OtherFocusReason);
}

void TFrmClearData::BitBtn1Click() {
    const db::Connection& conn = DMData().Conn();
    // Radio3 is the fall-through. When neither of the first two is checked, UpToMonth is chosen,
    // and that is also the state the constructor sets.
    const clearing::Mode mode = Radio1->isChecked()   ? clearing::Mode::All
                                : Radio2->isChecked() ? clearing::Mode::Business
                                                      : clearing::Mode::UpToMonth;
    // For All and Business, year and month stay 0, and LossText and Clear still receive them.
    int year = 0, month = 0;
    if (mode == clearing::Mode::UpToMonth) {
        // CheckMonth returns an empty string and fills year and month when the month is accepted.
        // Any non-empty text is shown as it is, and nothing is cleared.
        const QString refusal =
            clearing::CheckMonth(conn, EditYear->text(), EditMonth->text(), &year, &month);
        if (!refusal.isEmpty()) {
            ShowInfo(refusal);
            return;
        }
    }
    // Twice: the first question names what goes, the second makes sure.
    const QString loss = clearing::LossText(mode, year, month);
    // Both questions default to no, so Enter alone never clears. Because of the short-circuit, the
    // second question appears only after a yes to the first.
    if (!ui::askYesNo(QStringLiteral("提示！"), loss + QStringLiteral("\n\n是否继续？"), false) ||
        !ui::askYesNo(QStringLiteral("提示！"),
                      QStringLiteral("清理后数据不能恢复(只能从备份恢复)，确定要清理吗？"), false))
        return;
    QString kept;
    // A false result means the copy or the change failed; ChangeWithBackup has already shown why,
    // so this returns quietly.
    const bool done = ChangeWithBackup(
        QStringLiteral("Clear"), ProgressBar1,
        [&] {
            // Clear reports progress as an int that goes straight into ProgressBar1, whose range
            // is 0 to 100.
            clearing::Clear(DMData().Conn(), mode, year, month, Login().SumDeci,
                            [this](int p) { ProgressBar1->setValue(p); });
        },
        &kept);
    if (!done)
        return;
    const QDate day = Login().SysDate;
    // The clearing may remove the month-status rows. MonthOpen becomes true when no Monstat row
    // exists for the business date's year and month, because scalar then gives an invalid value.
    // If the row for year Y, month M is still there, the month stays closed.
    Login().MonthOpen =
        !DMData()
             .Conn()
             .scalar(QStringLiteral("select 1 from Monstat where Years = ? and Months = ?"),
                     {day.year(), day.month()})
             .isValid();
    // kept was filled by ChangeWithBackup with the path of the copy made before the change.
    ShowInfo(QStringLiteral("清理成功!\n清理前的数据已备份到 ") + kept);
    accept();
}
