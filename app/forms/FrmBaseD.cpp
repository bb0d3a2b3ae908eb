/*
 * The base of the app's dialogs: one font, no size grip, Escape rejecting and F1 opening the help
 * file, and InitForm run when the program shows the dialog. It also holds the shared background
 * colours and the helper that paints them.
 */
#include "app/forms/FrmBaseD.h"

#include "components/controls/KZUtils.h"
#include "platform/ui/MessageService.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QUrl>

void OpenHelpFile() {
    const QString file = AppPath(QStringLiteral("Havrel.chm"));
    // A missing file and a refused open end in the same error, naming the file.
    if (!QFileInfo(file).isFile() || !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        ui::error(QString(), QStringLiteral("无法打开帮助文件 ") + file);
}

namespace colors {
QColor cream() { return QColor(255, 242, 222); }
QColor paleBlue() { return QColor(220, 232, 251); }
QColor tan() { return QColor(242, 228, 185); }
QColor skyBlue() { return QColor(166, 202, 240); }
}  // namespace colors

void SetBackground(QWidget* w, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    // Without this, the Window colour set above is not painted behind the widget.
    w->setAutoFillBackground(true);
}

TFrmBaseD::TFrmBaseD(QWidget* parent) : QDialog(parent) {
    setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
    setSizeGripEnabled(false);
}

void TFrmBaseD::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous shows come from the window system, such as restoring a minimised window, so
    // InitForm runs only on the program's own show calls.
    if (!e->spontaneous())
        InitForm();
}

bool TFrmBaseD::FormKeyDown(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpFile();
        return true;
    }
    return false;
}

void TFrmBaseD::keyPressEvent(QKeyEvent* e) {
    if (!FormKeyDown(e))
        QDialog::keyPressEvent(e);
}
