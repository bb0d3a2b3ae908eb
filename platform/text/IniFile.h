#pragma once

#include <QString>
#include <QStringList>

namespace text {

// A plain INI file, UTF-8 or, when the bytes are not UTF-8, GBK (as files of the old platform
// are); it is written back in the encoding it was read in. Section and key names match without
// regard to case, as they did on the old platform; their spelling, the order of lines and
// comments are kept when writing.
class IniFile {
public:
    explicit IniFile(QString path);
    // The settings of the bytes of such a file (no path: save() fails).
    static IniFile fromBytes(const QByteArray& bytes);
    bool isGbk() const { return m_gbk; }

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

    void parse(QByteArray data);

    QString m_path;
    QStringList m_lines;
    bool m_gbk = false;
    bool m_bom = false;
    bool m_unreadable = false;  // too large to be a settings file: never overwritten
};

}  // namespace text
