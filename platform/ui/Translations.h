#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;
class QTranslator;

namespace ui {

// The locale of the program's texts, calendars and Qt's own dialogs: Simplified Chinese.
QLocale ChineseLocale();

// Installs Qt's own Simplified-Chinese texts (file, print and page dialogs, calendar pop-ups,
// context menus) into the application; the translator belongs to the application. nullptr when
// the translation files are not installed.
QTranslator* InstallQtTranslations(QCoreApplication& app);

}  // namespace ui
