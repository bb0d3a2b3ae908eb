#include "components/data/ExportPath.h"

#include "platform/ui/DialogRunner.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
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
    for (QChar& c : stem)
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 32)
            c = u'_';
    return stem.isEmpty() ? QStringLiteral("导出数据") : stem;
}
}  // namespace

QString lastExportFolder() {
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

QString askExportFile(QWidget* from, const QString& suffix, const QString& filter) {
    // The nearest window with a caption: a report inside the main window has its own.
    QString caption;
    for (QWidget* w = from; w && caption.isEmpty(); w = w->parentWidget())
        caption = w->windowTitle();
    QWidget* parent = from ? from->window() : nullptr;
    const QString name =
        fileStem(caption) + u'_' + exportDay()().toString(QStringLiteral("yyyyMMdd")) + suffix;
    QString path = ui::DialogRunner::instance().saveFileName(
        parent, QStringLiteral("保存为"), QDir(lastExportFolder()).filePath(name), filter);
    if (path.isEmpty())
        return {};
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    remembered() = QFileInfo(path).absolutePath();
    return path;
}

}  // namespace data
