/*
 * Reads and writes the printer name and page layout under the Printer section of an INI file whose
 * path is set once in a process-wide string. Saving writes name, paper size in millimetres,
 * orientation and margins as text. Applying reads them back, checks each value and leaves the
 * printer unchanged where the stored values are unusable. Both do nothing until a path is set.
 */
#include "platform/windows/PrinterSettings.h"

#include "platform/text/IniFile.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

namespace print {

namespace {

// A function-local static, empty until setPrinterSettingsFile is called; while it is empty,
// applying changes nothing and saving returns false.
QString& settingsFile() {
    static QString path;
    return path;
}

const QString kSection = QStringLiteral("Printer");

}  // namespace

void setPrinterSettingsFile(const QString& iniPath) {
    settingsFile() = iniPath;
}

QString printerSettingsFile() {
    return settingsFile();
}

void applyPrinterSettings(QPrinter& printer, bool withPage) {
    if (settingsFile().isEmpty())
        return;
    const text::IniFile ini(settingsFile());
    if (!ini.exists())
        return;
    const QString name = ini.value(kSection, QStringLiteral("Name"));
    // An empty stored name leaves the printer on its current choice.
    if (!name.isEmpty())
        printer.setPrinterName(name);
    if (!withPage)
        return;
    // Sizes in millimetres; a value that is not a sane number is ignored.
    bool okW = false, okH = false;
    const double w = ini.value(kSection, QStringLiteral("PaperWidth")).toDouble(&okW);
    const double h = ini.value(kSection, QStringLiteral("PaperHeight")).toDouble(&okH);
    // Either size unreadable or outside 10–5000 mm leaves the whole page layout unchanged.
    // Example: a width of "abc" or 8 keeps the printer's own paper.
    if (!okW || !okH || w < 10 || h < 10 || w > 5000 || h > 5000)
        return;
    const QStringList m = ini.value(kSection, QStringLiteral("Margins")).split(u',');
    QMarginsF margins;
    // Margins need exactly four values, in the order savePrinterSettings writes them: left, top,
    // right, bottom. Any other count gives zero margins. A single unreadable or out-of-range value
    // becomes 0, so "10,x,10,600" gives 10, 0, 10, 0.
    if (m.size() == 4) {
        double v[4];
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            v[i] = m[i].toDouble(&ok);
            if (!ok || v[i] < 0 || v[i] > 500)
                v[i] = 0;
        }
        margins = QMarginsF(v[0], v[1], v[2], v[3]);
    }
    const bool landscape =
        ini.value(kSection, QStringLiteral("Orientation")) == QStringLiteral("Landscape");
    QPageLayout layout(QPageSize(QSizeF(w, h), QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
    // Zero minimum margins let setMargins take small stored margins instead of having them limited
    // by the layout's minimums.
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(margins);
    printer.setPageLayout(layout);
}

bool savePrinterSettings(const QPrinter& printer) {
    if (settingsFile().isEmpty())
        return false;
    text::IniFile ini(settingsFile());
    const QPageLayout layout = printer.pageLayout();
    // The paper size is read in millimetres, the same unit applyPrinterSettings expects for
    // PaperWidth and PaperHeight.
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    ini.setValue(kSection, QStringLiteral("Name"), printer.printerName());
    // Two decimals are enough for millimetres; the same format is used for the margins.
    ini.setValue(kSection, QStringLiteral("PaperWidth"), QString::number(size.width(), 'f', 2));
    ini.setValue(kSection, QStringLiteral("PaperHeight"), QString::number(size.height(), 'f', 2));
    ini.setValue(kSection, QStringLiteral("Orientation"),
                 layout.orientation() == QPageLayout::Landscape ? QStringLiteral("Landscape")
                                                                : QStringLiteral("Portrait"));
    ini.setValue(
        kSection, QStringLiteral("Margins"),
        QStringList{QString::number(m.left(), 'f', 2), QString::number(m.top(), 'f', 2),
                    QString::number(m.right(), 'f', 2), QString::number(m.bottom(), 'f', 2)}
            .join(u','));
    // Only this save writes the file; its result is the return value.
    return ini.save();
}

}  // namespace print
