/*
 * Works out where an export is saved and opens it once written. The save dialog proposes a name
 * made from the nearest window caption and the export day, in the previous export's folder, and
 * the chosen folder is remembered for the next call. The export day and the desktop opener are
 * function-local statics that callers may replace. The default opener falls back to a message
 * naming the file and the kind of program to open it with.
 */
#include "components/data/ExportPath.h"

#include "components/controls/KZMsgDlg.h"
#include "platform/windows/DialogRunner.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

namespace data {

namespace {
QString& remembered() {
    static QString folder;
    return folder;
}

// A window caption made fit for a file name.
QString fileStem(const QString& caption) {
    QString stem = caption.trimmed();
    // Characters Windows forbids in file names, and control characters, become '_', and a blank
    // caption falls back to a default stem.
    for (QChar& c : stem)
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 32)
            c = u'_';
    return stem.isEmpty() ? QStringLiteral("导出数据") : stem;
}
}  // namespace

QString lastExportFolder() {
    // The remembered folder is used only while it still exists as a directory; otherwise the
    // documents folder, then the home folder.
    if (!remembered().isEmpty() && QFileInfo(remembered()).isDir())
        return remembered();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

namespace {
std::function<QDate()>& exportDay() {
    static std::function<QDate()> day = [] { return QDate::currentDate(); };
    return day;
}
}  // namespace

void setExportDay(std::function<QDate()> day) {
    exportDay() = std::move(day);
}

QString exportCaption(const QWidget* from) {
    // The nearest window with a caption: a report inside the main window has its own.
    QString caption;
    for (const QWidget* w = from; w && caption.isEmpty(); w = w->parentWidget())
        caption = w->windowTitle().trimmed();
    return caption;
}

QString askExportFile(QWidget* from, const QString& suffix, const QString& filter) {
    const QString caption = exportCaption(from);
    QWidget* parent = from ? from->window() : nullptr;
    // A caption "Sales: May" gives "Sales_ May_", then the day as yyyyMMdd, then the suffix.
    const QString name =
        fileStem(caption) + u'_' + exportDay()().toString(QStringLiteral("yyyyMMdd")) + suffix;
    QString path = ui::DialogRunner::instance().saveFileName(
        parent, QStringLiteral("保存为"), QDir(lastExportFolder()).filePath(name), filter);
    if (path.isEmpty())
        return {};
    // The comparison ignores case, so a typed ".XLSX" is kept and not doubled.
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    // The folder is remembered only after a path is chosen; a cancel keeps the previous one.
    remembered() = QFileInfo(path).absolutePath();
    return path;
}

std::function<bool(const QString&)>& desktopOpen() {
    static std::function<bool(const QString&)> open = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return open;
}

QString programFor(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"rtf" || suffix == u"doc" || suffix == u"docx"
               ? QStringLiteral("文字处理程序(如Word、WPS文字或LibreOffice Writer)")
               : QStringLiteral("电子表格程序(如Excel、WPS表格或LibreOffice Calc)");
}

std::function<void(const QString&)>& fileOpener() {
    static std::function<void(const QString&)> open = [](const QString& path) {
        // Where no program opens the file, the user still learns where it is.
        if (!desktopOpen() || !desktopOpen()(path))
            ShowMsg(TDefaultIcons::icInformation, QStringLiteral("提示"),
                    QStringLiteral("数据已导出到文件:\n%1\n\n没有找到可以打开此文件的程序，"
                                   "请用%2打开它。")
                        .arg(QDir::toNativeSeparators(path), programFor(path)));
    };
    return open;
}

}  // namespace data
