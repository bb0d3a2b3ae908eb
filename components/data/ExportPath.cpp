#include "components/data/ExportPath.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace data {

QString exportFilePath(const QString& name, const QString& suffix) {
    const QString stem =
        name + u'_' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")) +
        u'_' + QString::number(QCoreApplication::applicationPid());
    QString path = QDir::temp().filePath(stem + suffix);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir::temp().filePath(stem + u'_' + QString::number(n) + suffix);
    return path;
}

}  // namespace data
