#include "shell/LoginRecord.h"

#include "platform/text/IniFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace {
const QString kSection = QStringLiteral("Logins");
constexpr int kMaxDelay = 300;
}  // namespace

LoginRecord::LoginRecord(QString file, Clock now) : m_file(std::move(file)), m_now(std::move(now)) {
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTimeUtc(); };
    load();
}

QString LoginRecord::key(const QString& setPath, const QString& userCode) {
    // Codes compare without regard to case; the key names no path or user in the file.
    const QByteArray id =
        (QDir::cleanPath(setPath) + u'\n' + userCode.trimmed().toLower()).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex());
}

int LoginRecord::delayAfter(int failures) {
    if (failures < 3)
        return 0;
    return failures - 2 >= 9 ? kMaxDelay : std::min(kMaxDelay, 1 << (failures - 2));
}

int LoginRecord::waitSeconds(const QString& setPath, const QString& userCode) const {
    const auto it = m_entries.constFind(key(setPath, userCode));
    if (it == m_entries.constEnd() || !it->until.isValid())
        return 0;
    const qint64 ms = m_now().msecsTo(it->until);
    return ms <= 0 ? 0 : static_cast<int>((ms + 999) / 1000);
}

void LoginRecord::failed(const QString& setPath, const QString& userCode) {
    Entry& e = m_entries[key(setPath, userCode)];
    ++e.failures;
    const int delay = delayAfter(e.failures);
    e.until = delay > 0 ? m_now().addSecs(delay) : QDateTime();
    save();
}

void LoginRecord::succeeded(const QString& setPath, const QString& userCode) {
    const auto it = m_entries.find(key(setPath, userCode));
    if (it == m_entries.end() || (it->failures == 0 && !it->until.isValid()))
        return;
    it->failures = 0;
    it->until = {};
    save();
}

bool LoginRecord::passwordOffered(const QString& setPath, const QString& userCode) const {
    if (m_file.isEmpty())
        return true;
    return m_entries.value(key(setPath, userCode)).offered;
}

void LoginRecord::setPasswordOffered(const QString& setPath, const QString& userCode) {
    m_entries[key(setPath, userCode)].offered = true;
    save();
}

// One line per key: "<failures> <until, ISO UTC or -> <offered 0/1>".
void LoginRecord::load() {
    if (m_file.isEmpty() || !QFileInfo(m_file).isFile())
        return;
    const text::IniFile ini(m_file);
    for (const QString& k : ini.keys(kSection)) {
        const QStringList parts = ini.value(kSection, k).split(u' ');
        if (parts.size() != 3)
            continue;
        Entry e;
        e.failures = std::clamp(parts[0].toInt(), 0, 1000);
        if (parts[1] != u"-")
            e.until = QDateTime::fromString(parts[1], Qt::ISODate);
        e.offered = parts[2] == u"1";
        m_entries.insert(k, e);
    }
}

void LoginRecord::save() const {
    if (m_file.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    text::IniFile ini(m_file);
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
        ini.setValue(kSection, it.key(),
                     QStringLiteral("%1 %2 %3")
                         .arg(it->failures)
                         .arg(it->until.isValid() ? it->until.toUTC().toString(Qt::ISODate)
                                                  : QStringLiteral("-"))
                         .arg(it->offered ? 1 : 0));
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
