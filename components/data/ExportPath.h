#pragma once

#include <QDate>
#include <QString>
#include <functional>

class QWidget;

namespace data {

// The caption of the nearest window holding the widget (an MDI child's own), which names what
// is exported from it; empty when none has one.
QString exportCaption(const QWidget* from);
// Asks where an export of what a widget shows is saved, through the save-file dialog: the folder
// of the last export (the documents folder at first) and a name of the caption of the window
// that holds the widget (an MDI child's own) and today's date. Returns the chosen path with the
// suffix added when the user left it out; empty when cancelled.
QString askExportFile(QWidget* from, const QString& suffix, const QString& filter);
// The folder the next export starts in: the last export's.
QString lastExportFolder();
// The day an export's name carries: the program gives its business date (today until then).
void setExportDay(std::function<QDate()> day);

// Opens a written export; the desktop's default program unless replaced. Where nothing opens it,
// a message names the file.
std::function<void(const QString& path)>& fileOpener();
// How the default opener asks the desktop; false when no program opened the file.
std::function<bool(const QString& path)>& desktopOpen();
// What the message says when nothing opens the file: the kind of program that reads it.
QString programFor(const QString& path);

}  // namespace data
