#pragma once

#include <QString>
#include <QStringList>

namespace text {

// A plain INI file (UTF-8). Section and key names match without regard to case, as they did on
// the old platform; their spelling, the order of lines and comments are kept when writing.
class IniFile {
public:
    explicit IniFile(QString path);

    bool exists() const;
    // A missing key reads as the default.
    QString value(const QString& section, const QString& key, const QString& def = {}) const;
    bool contains(const QString& section, const QString& key) const;
    // Changes the text in memory; save() writes it. Adds the section or key when missing.
    void setValue(const QString& section, const QString& key, const QString& value);
    void removeKey(const QString& section, const QString& key);
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    // Writes the file at once (atomically); false when it cannot be written.
    bool save() const;
    const QString& path() const { return m_path; }

private:
    int sectionLine(const QString& section) const;
    int sectionEnd(int sectionLine) const;
    int keyLine(const QString& section, const QString& key) const;

    QString m_path;
    QStringList m_lines;
};

}  // namespace text
