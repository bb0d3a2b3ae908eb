/*
 * A query-condition dialog: a blue prompt, a sunken panel that subclasses fill with their fields,
 * and Confirm and Cancel buttons that accept and reject. Once the dialog is shown, each child
 * widget's key presses pass through its filter first. There Escape and F1 keep the base dialog's
 * meaning, and Enter either moves focus on like Tab or presses a focused button.
 */
#include "app/forms/FrmBaseCond.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmBaseCond::TFrmBaseCond(QWidget* parent) : TFrmBaseD(parent) {
    setObjectName(QStringLiteral("FrmBaseCond"));
    setWindowTitle(QStringLiteral("查询条件"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("请输入查询条件(空格为所有):"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(13);
    f.setBold(true);
    Label1->setFont(f);
    Label1->setStyleSheet(QStringLiteral("color: blue;"));
    layout->addWidget(Label1);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    layout->addWidget(Panel1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BtConfirm = new QPushButton(QStringLiteral("确定"), this);
    BtConfirm->setObjectName(QStringLiteral("BtConfirm"));
    BtCancel = new QPushButton(QStringLiteral("取消"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    for (QPushButton* b : {BtConfirm, BtCancel}) {
        // With auto-default off, focusing a button does not make it the one QDialog presses on
        // Enter; enterMovesOn decides what Enter does.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(BtConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmBaseCond::InitForm() {
    TFrmBaseD::InitForm();
    // The panel is painted too, since it covers most of the dialog.
    SetBackground(this, colors::cream());
    SetBackground(Panel1, colors::cream());
    // Fields placed by a subclass also turn Enter into Tab.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// Returns true when the key was Return or Enter and has been used: a focused button is clicked,
// and any other focus moves to the next child in tab order. Other keys return false so the caller
// passes them on.
bool TFrmBaseCond::enterMovesOn(QKeyEvent* e) {
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    QWidget* focus = focusWidget();
    if (auto* b = qobject_cast<QAbstractButton*>(focus)) {
        b->click();  // Enter on a focused button presses it
        return true;
    }
    focusNextChild();
    return true;
}

// Runs before the child sees the press, so a line edit never keeps Enter, Escape or F1 for itself.
// Any other event goes on unchanged.
bool TFrmBaseCond::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (FormKeyDown(ke) || enterMovesOn(ke))
            return true;
    }
    return TFrmBaseD::eventFilter(o, e);
}

// Handles presses that reach the dialog itself, when no filtered child took them.
void TFrmBaseCond::keyPressEvent(QKeyEvent* e) {
    if (FormKeyDown(e) || enterMovesOn(e))
        return;
    TFrmBaseD::keyPressEvent(e);
}
