/*
 * Keeps an INI file as its list of text lines, so each edit touches only the line it changes and
 * leaves comments, blank lines and spelling in place. The constructor or fromBytes decodes the
 * bytes once through parse. Every lookup then rescans the lines through sectionLine, sectionEnd
 * and keyLine. Nothing reaches the disk until save, which rejoins the lines with CRLF in the
 * encoding parse detected.
 */
#include "platform/text/IniFile.h"

#include "platform/text/Gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace text {

namespace {
// A header is a trimmed line in brackets: "[ Main ]" names "Main", and "[]" is a header with an
// empty name.
bool isSectionHeader(const QString& line, QString* name = nullptr) {
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']'))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool isComment(const QString& t) {
    return t.startsWith(u';') || t.startsWith(u'#');
}
}  // namespace

// A file that cannot be opened leaves no lines and m_unreadable false, so save() then creates it.
IniFile::IniFile(QString path) : m_path(std::move(path)) {
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
    if (f.size() > kMaxBytes) {
        m_unreadable = true;
        return;
    }
    parse(f.readAll());
}

IniFile IniFile::fromBytes(const QByteArray& bytes) {
    IniFile ini{QString()};
    ini.parse(bytes);
    return ini;
}

void IniFile::parse(QByteArray data) {
    // A UTF-8 byte-order mark is stripped and remembered so save() writes it back; with a mark the
    // text is never retried as GBK.
    if (data.startsWith("\xEF\xBB\xBF")) {
        data.remove(0, 3);
        m_bom = true;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(data);
    if (utf8.hasError() && !m_bom) {
        s = fromGbk(data);
        m_gbk = true;
    }
    // Lines are stored without their ending. "a\r\nb\r\n" splits into "a", "b" and an empty last
    // entry, which is dropped because save() adds the final CRLF again.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = s.split(u'\n');
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

bool IniFile::exists() const {
    return QFileInfo(m_path).isFile();
}

int IniFile::sectionLine(const QString& section) const {
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        // Only the first section of that name is ever found, so keys of a repeated section further
        // down are neither read nor changed.
        if (isSectionHeader(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(int start) const {
    int i = start + 1;
    while (i < m_lines.size() && !isSectionHeader(m_lines[i]))
        ++i;
    return i;
}

int IniFile::keyLine(const QString& section, const QString& key) const {
    const int s = sectionLine(section);
    if (s < 0)
        return -1;
    const int end = sectionEnd(s);
    for (int i = s + 1; i < end; ++i) {
        const QString t = m_lines[i].trimmed();
        if (t.isEmpty() || isComment(t))
            continue;
        const int eq = t.indexOf(u'=');
        // eq > 0 skips lines with nothing before the "=", so "=x" never names a key.
        if (eq > 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::value(const QString& section, const QString& key, const QString& def) const {
    const int i = keyLine(section, key);
    if (i < 0)
        return def;
    const QString& line = m_lines[i];
    // Everything after the first "=" is returned, trimmed: "a = b=c" reads as "b=c". A present but
    // empty value gives an empty text, not def.
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

bool IniFile::contains(const QString& section, const QString& key) const {
    return keyLine(section, key) >= 0;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    const int i = keyLine(section, key);
    if (i >= 0) {
        const QString& line = m_lines[i];
        // The key keeps its spelling but loses the blanks around "=", and value is written
        // untrimmed.
        m_lines[i] = line.left(line.indexOf(u'=')).trimmed() + u'=' + value;
        return;
    }
    int s = sectionLine(section);
    if (s < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines << QString();
        m_lines << u'[' + section + u']';
        s = static_cast<int>(m_lines.size()) - 1;
    }
    int end = sectionEnd(s);
    // A new key goes after the section's last non-blank line. With "[A]", "x=1", "", "[B]", a key
    // for A lands at index 2, ahead of the blank line.
    while (end > s + 1 && m_lines[end - 1].trimmed().isEmpty())
        --end;
    m_lines.insert(end, key + u'=' + value);
}

void IniFile::removeKey(const QString& section, const QString& key) {
    const int i = keyLine(section, key);
    if (i >= 0)
        m_lines.removeAt(i);
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const QString& line : m_lines) {
        QString name;
        if (isSectionHeader(line, &name))
            out << name;
    }
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    const int s = sectionLine(section);
    if (s < 0)
        return out;
    for (int i = s + 1; i < sectionEnd(s); ++i) {
        const QString t = m_lines[i].trimmed();
        const int eq = t.indexOf(u'=');
        if (!t.isEmpty() && !isComment(t) && eq > 0)
            out << t.left(eq).trimmed();
    }
    return out;
}

bool IniFile::save() const {
    if (m_unreadable || m_path.isEmpty())
        return false;
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QString text = m_lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // Kept in GBK unless a new value cannot be written in it.
    const QByteArray gbk = m_gbk ? toGbk(text) : QByteArray();
    // toGbk gives no sign of a lost character, so the round trip through fromGbk decides. A GBK
    // file that fails it is written as UTF-8 without a mark, because parse never sets m_bom and
    // m_gbk together.
    const QByteArray data =
        m_gbk && fromGbk(gbk) == text
            ? gbk
            : (m_bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
    // Returning before commit() leaves the old file as it was, since QSaveFile discards an
    // uncommitted copy.
    if (f.write(data) != data.size())
        return false;
    return f.commit();
}

}  // namespace text
