/*
 * Base dialogs for the component library. TFrmBase sets the font and runs the InitForm hook,
 * LocalizeForm and then the AfterInitForm hook on each show the program requests; Esc closes it.
 * TFrmDlgBase builds a 36-pixel top bar of three panels, with a close button on the right, above a
 * stretching Body, frees itself on close and starts centred on the primary screen.
 */
#include "components/controls/FrmBase.h"

#include "components/controls/KZLocalize.h"
#include "components/controls/KZStdCtrls.h"
#include "platform/text/KZUtils.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

TFrmBase::TFrmBase(QWidget* parent) : QDialog(parent) {
    setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
}

void TFrmBase::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous shows, such as a window restored by the system, skip the hooks; each show the
    // program requests runs them again.
    if (e->spontaneous())
        return;
    InitForm();
    LocalizeForm(this);
    AfterInitForm();
}

void TFrmBase::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Esc closes rather than rejects, so an open exec() still ends.
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}

TFrmDlgBase::TFrmDlgBase(QWidget* parent) : TFrmBase(parent) {
    // Closing by Esc or BtnClose deletes the dialog, so no pointer to it may be kept afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    PnlTop = new TKZPanel(this);
    PnlTop->setObjectName(QStringLiteral("PnlTop"));
    PnlTop->setAlign(KZAlign::Top);
    PnlTop->setFixedHeight(36);
    auto* top = new QHBoxLayout(PnlTop);
    top->setContentsMargins(2, 2, 2, 2);
    top->setSpacing(0);
    PnlLeft = new TKZPanel(PnlTop);
    PnlLeft->setObjectName(QStringLiteral("PnlLeft"));
    PnlLeft->setFrameShape(QFrame::NoFrame);
    Pnlcenter = new TKZPanel(PnlTop);
    Pnlcenter->setObjectName(QStringLiteral("Pnlcenter"));
    Pnlcenter->setFrameShape(QFrame::NoFrame);
    PnlRight = new TKZPanel(PnlTop);
    PnlRight->setObjectName(QStringLiteral("PnlRight"));
    PnlRight->setFrameShape(QFrame::NoFrame);
    top->addWidget(PnlLeft);
    // Only the centre panel stretches; the left and right panels keep their own widths.
    top->addWidget(Pnlcenter, 1);
    top->addWidget(PnlRight);
    auto* right = new QHBoxLayout(PnlRight);
    right->setContentsMargins(0, 0, 0, 0);
    BtnClose = new TKzButton(PnlRight);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setCaption(QStringLiteral("退出"));
    BtnClose->setToolTip(QStringLiteral("退出当前模块"));
    right->addWidget(BtnClose);
    connect(BtnClose, &TKzButton::clicked, this, &QWidget::close);
    outer->addWidget(PnlTop);
    Body = new QWidget(this);
    outer->addWidget(Body, 1);
    // Centres on the size the dialog has when constructed; a later resize does not re-centre it.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}
