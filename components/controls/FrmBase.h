#pragma once

#include <QDialog>

class TKZPanel;
class TKzButton;

// Base of the component library's dialogs: on showing InitForm, the text and colour pass, then
// AfterInitForm; Esc closes.
class TFrmBase : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBase(QWidget* parent = nullptr);

protected:
    virtual void InitForm() {}
    virtual void AfterInitForm() {}
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// Dialog with a top bar (PnlTop holding PnlLeft, Pnlcenter and PnlRight) and a close button
// "退出" on the right; it frees itself when closed.
class TFrmDlgBase : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmDlgBase(QWidget* parent = nullptr);

    TKZPanel* PnlTop;
    TKZPanel* PnlLeft;
    TKZPanel* Pnlcenter;
    TKZPanel* PnlRight;
    TKzButton* BtnClose;
    // The area below the top bar where a subclass places its content.
    QWidget* Body;
};
