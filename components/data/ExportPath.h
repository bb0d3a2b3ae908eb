#pragma once

#include <QString>

class QWidget;

namespace data {

// Asks where an export is saved, through the save-file dialog: the folder of the last export
// (the documents folder at first) and a name of the window's caption and today's date. Returns
// the chosen path with the suffix added when the user left it out; empty when cancelled.
QString askExportFile(QWidget* parent, const QString& caption, const QString& suffix,
                      const QString& filter);
// The folder the next export starts in.
QString lastExportFolder();
void setLastExportFolder(const QString& folder);

}  // namespace data
