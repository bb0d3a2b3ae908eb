#include "forms/FrmBaseD.h"

#include "base/LoginContext.h"
#include "components/controls/KZUtils.h"
#include "platform/ui/MessageService.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>

void OpenHelpFile() {
    const QString file = AppPath(QStringLiteral("Havrel.chm"));
    if (!QFileInfo(file).isFile() || !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        ui::error(QString(), QStringLiteral("无法打开帮助文件 ") + file);
}

void SetImeNames(QWidget* root) {
    const QString name = Login().CurrImeName;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
            qobject_cast<QAbstractItemView*>(w))
            w->setProperty("imeName", name);
}

namespace colors {
QColor cream() {
    return QColor(255, 242, 222);
}
QColor paleBlue() {
    return QColor(220, 232, 251);
}
QColor tan() {
    return QColor(242, 228, 185);
}
QColor skyBlue() {
    return QColor(166, 202, 240);
}
}  // namespace colors

void SetBackground(QWidget* w, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

QPushButton* MakeButton(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

void AddButtonRow(QBoxLayout* layout, const QList<QPushButton*>& buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    layout->addLayout(row);
}

QDateEdit* MakeDateEdit(const QString& name, QWidget* parent) {
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

bool IsEnterKey(const QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<const QKeyEvent*>(e)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

TFrmBaseD::TFrmBaseD(QWidget* parent) : QDialog(parent) {
    setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
    setSizeGripEnabled(false);
}

void TFrmBaseD::done(int result) {
    QDialog::done(result);
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
}

void TFrmBaseD::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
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
    // Enter on a focused button presses it (the system's buttons are never default buttons).
    if (IsEnterKey(e)) {
        if (auto* b = qobject_cast<QAbstractButton*>(focusWidget())) {
            b->click();
            return true;
        }
    }
    return false;
}

void TFrmBaseD::keyPressEvent(QKeyEvent* e) {
    if (!FormKeyDown(e))
        QDialog::keyPressEvent(e);
}
