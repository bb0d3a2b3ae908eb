#pragma once

#include <QString>

class QPrinter;

namespace print {

// The printer and page chosen in 打印设置, kept in an INI file (start-up points it at the
// program's settings file) so that later printing, also after a restart, uses them.
void setPrinterSettingsFile(const QString& iniPath);
QString printerSettingsFile();

// Puts the stored printer and page layout into printer; withPage false: the printer only (a
// report template names its own paper). Nothing stored: printer unchanged.
void applyPrinterSettings(QPrinter& printer, bool withPage = true);
// Keeps the printer's name and page layout; false when the file cannot be written.
bool savePrinterSettings(const QPrinter& printer);

}  // namespace print
