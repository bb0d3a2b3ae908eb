#include "components/controls/KZCalculator.h"

#include "components/controls/KZNumPad.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {
QPointer<TKZCalculator>& shown() {
    static QPointer<TKZCalculator> calculator;
    return calculator;
}
}  // namespace

TKZCalculator::TKZCalculator(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("FrmCalculator"));
    setWindowTitle(QStringLiteral("计算器"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    Display = new QLineEdit(this);
    Display->setObjectName(QStringLiteral("Display"));
    Display->setReadOnly(true);
    Display->setAlignment(Qt::AlignRight);
    Display->setFocusPolicy(Qt::NoFocus);
    Display->setText(QStringLiteral("0"));
    box->addWidget(Display);
    Pad = new TKZNumPad(this);
    // The drop-down pad, kept in the window instead of popping up.
    Pad->setWindowFlags(Qt::Widget);
    box->addWidget(Pad, 0, Qt::AlignHCenter);
    Pad->show();
    Pad->setFocus();
    Pad->OnChange = [this] { Display->setText(Pad->DisplayText()); };
    // "=" shows the result and the pad stays for the next sum.
    Pad->OnAccept = [this] {
        Pad->show();
        Pad->setFocus();
    };
    // Esc on a cleared pad closes the window.
    Pad->OnCancel = [this] { close(); };
    setFixedSize(sizeHint());
}

TKZCalculator* TKZCalculator::Show(QWidget* parent) {
    QPointer<TKZCalculator>& c = shown();
    if (!c)
        c = new TKZCalculator(parent ? parent->window() : nullptr);
    c->show();
    c->setWindowState(c->windowState() & ~Qt::WindowMinimized);
    c->raise();
    c->activateWindow();
    c->Pad->setFocus();
    return c;
}
