/*
 * Shows the start-up splash: a frameless splash-screen window on a black background with the
 * picture from the shell resources. The window is sized to the picture and centred on the primary
 * screen.
 */
#include "shell/windows/FrmStartup.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

static void initAppResources() {
    // Registers the shell resources, which must happen before the picture is loaded from its :/
    // path.
    Q_INIT_RESOURCE(shell);
}

TFrmStartup::TFrmStartup(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    initAppResources();
    setObjectName(QStringLiteral("FrmStartup"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background: black;"));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    QPixmap pix(QStringLiteral(":/pictures/splash.png"));
    picture->setPixmap(pix);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture);
    // If the picture cannot be loaded the pixmap is null, and the window takes 480 by 300 instead.
    resize(pix.isNull() ? QSize(480, 300) : pix.size());
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}
