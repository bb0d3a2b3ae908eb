/*
 * Builds the query-condition dialog: a bold blue prompt, a sunken panel for a subclass's fields,
 * and a right-aligned 确定/取消 row bound to accept and reject. A key first goes to FormKeyDown (Esc,
 * F1, Enter on a focused button); an Enter it leaves moves the focus on. This runs for the dialog
 * itself and, through the filter InitForm installs, for every child.
 */
#include "forms/FrmBaseCond.h"

#include <QFrame>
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
    BtConfirm = MakeButton(QStringLiteral("BtConfirm"), QStringLiteral("确定"), this);
    BtCancel = MakeButton(QStringLiteral("BtCancel"), QStringLiteral("取消"), this);
    AddButtonRow(layout, {BtConfirm, BtCancel});
    connect(BtConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmBaseCond::InitForm() {
    TFrmBaseD::InitForm();
    SetBackground(this, colors::cream());
    SetBackground(Panel1, colors::cream());
    // Fields placed by a subclass also turn Enter into Tab.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool TFrmBaseCond::enterMovesOn(QKeyEvent* e) {
    // Runs after FormKeyDown, which has pressed a focused button already.
    if (!IsEnterKey(e))
        return false;
    // This Enter never reaches QDialog, so the dialog can only be confirmed by pressing 确定.
    focusNextChild();
    return true;
}

bool TFrmBaseCond::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        // Returning true keeps the key from the child, so the child never sees Esc, F1 or an Enter
        // that was used here.
        if (FormKeyDown(ke) || enterMovesOn(ke))
            return true;
    }
    return TFrmBaseD::eventFilter(o, e);
}

void TFrmBaseCond::keyPressEvent(QKeyEvent* e) {
    if (FormKeyDown(e) || enterMovesOn(e))
        return;
    TFrmBaseD::keyPressEvent(e);
}
