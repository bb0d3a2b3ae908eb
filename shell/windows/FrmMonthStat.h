#pragma once

#include "forms/FrmBaseD.h"
#include "reports/MonthClosing.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The month dialogs' common shape: the month in two read-only fields, a note, a progress bar and
// 确定 / 取消.
class TFrmMonthDialog : public TFrmBaseD {
    Q_OBJECT
public:
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* EditYear;
    QLineEdit* EditMonth;
    QPlainTextEdit* Memo1;
    QProgressBar* ProgressBar1;
    QPushButton* BitBtn1;  // 确定
    QPushButton* BitBtn2;  // 取消

    virtual void BitBtn1Click() = 0;

protected:
    TFrmMonthDialog(const QString& caption, const QString& note, QWidget* parent);
    void InitForm() override;
    // Shows the month the dialog works on.
    virtual void FormActivate() = 0;
    // Runs the closing or its undo on the month shown with the progress bar: a refusal or a
    // failure keeps the dialog open, success shows its message and closes it.
    using Step = std::function<QString(reports::YearMonth, const reports::MonthClosing::Progress&)>;
    void Run(const Step& step, const QString& success);
    // After a closing or its undo: the business date's month open or not, as at login.
    static void RefreshMonthState();
};

// 月结: closes the month after the last closed one.
class TFrmMonthStat : public TFrmMonthDialog {
    Q_OBJECT
public:
    explicit TFrmMonthStat(QWidget* parent = nullptr);
    void BitBtn1Click() override;

protected:
    void FormActivate() override;
};

// 反月结: reopens the last closed month.
class TFrmMonthStatRe : public TFrmMonthDialog {
    Q_OBJECT
public:
    explicit TFrmMonthStatRe(QWidget* parent = nullptr);
    void BitBtn1Click() override;

protected:
    void FormActivate() override;
};

// 年结: a new account set for the next year.
class TFrmYearStat : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmYearStat(QWidget* parent = nullptr);
    QLineEdit* EditYear;
    QLineEdit* EditCode;
    QLineEdit* EditName;
    QPlainTextEdit* Memo1;
    QProgressBar* Pb1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    void BitBtn1Click();
    // 取消, Esc or the close box: the year-end is not run, and the user hears so.
    void reject() override;

protected:
    void InitForm() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
