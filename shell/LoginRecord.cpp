/*
 * Keeps, per account set and user, whether this PC already offered to set a password, in an INI
 * file's Logins section under hashed keys. The constructor loads the file, and each
 * setPasswordOffered saves all entries back at once. With no file, nothing is read or written and
 * every user counts as offered. The program-wide record starts without a file until
 * SetPcLoginRecord replaces it.
 */
#include "shell/LoginRecord.h"

#include "platform/text/IniFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kSection = QStringLiteral("Logins");
}  // namespace

LoginRecord::LoginRecord(QString file) : m_file(std::move(file)) {
    load();
}

// The path is normalized and the code trimmed and lowercased before hashing, so "C:/a/./b" with
// "Ab " and "C:/a/b" with "ab" share one SHA-256 hex key.
QString LoginRecord::key(const QString& setPath, const QString& userCode) {
    // Codes compare without regard to case; the key names no path or user in the file.
    const QByteArray id =
        (QDir::cleanPath(setPath) + u'\n' + userCode.trimmed().toLower()).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex());
}

bool LoginRecord::passwordOffered(const QString& setPath, const QString& userCode) const {
    if (m_file.isEmpty())
        return true;
    return m_offered.value(key(setPath, userCode));
}

void LoginRecord::setPasswordOffered(const QString& setPath, const QString& userCode) {
    m_offered[key(setPath, userCode)] = true;
    save();
}

// One line per key: "<offered 0/1>"; an earlier version's "<failures> <until> <offered>" is read
// by its last word.
void LoginRecord::load() {
    if (m_file.isEmpty() || !QFileInfo(m_file).isFile())
        return;
    const text::IniFile ini(m_file);
    for (const QString& k : ini.keys(kSection)) {
        // Only the last word counts: "1" and "3 0 1" mark the user offered, while "0" or an empty
        // value do not.
        const QStringList parts = ini.value(kSection, k).split(u' ');
        if (parts.last() == u"1")
            m_offered.insert(k, true);
    }
}

void LoginRecord::save() const {
    if (m_file.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    text::IniFile ini(m_file);
    for (auto it = m_offered.constBegin(); it != m_offered.constEnd(); ++it)
        ini.setValue(kSection, it.key(), it.value() ? QStringLiteral("1") : QStringLiteral("0"));
    ini.save();
}

LoginRecord& PcLoginRecord() {
    static LoginRecord record;
    return record;
}

void SetPcLoginRecord(LoginRecord record) {
    PcLoginRecord() = std::move(record);
}

QString PcLoginRecordFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("jxc/LoginRecord.ini"));
}
