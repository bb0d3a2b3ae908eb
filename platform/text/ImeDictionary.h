#pragma once

#include <QHash>
#include <QString>

namespace text {

// The input codes of one Chinese character: first letters of its wubi, wubi-stroke and pinyin
// codes (a null QChar when the dictionary gives none).
struct ImeCodes {
    QChar wb;
    QChar wbh;
    QChar py;
};

// The three search codes of a name, one letter per character the dictionary knows.
struct NameCodes {
    QString py;
    QString wbh;
    QString wb;
};

// "Ime.DCT": GBK lines; bytes 1-2 the character, byte 7 its wubi, byte 13 its wubi-stroke and
// byte 37 its pinyin letter. Loaded once per file.
class ImeDictionary {
public:
    // The dictionary at path, loaded on first use; an empty one when the file is missing or
    // damaged (error() then says which).
    static const ImeDictionary& forFile(const QString& path);
    // A dictionary read from the bytes of such a file.
    static ImeDictionary fromBytes(const QByteArray& bytes);
    // Forgets every loaded file (tests that rewrite a dictionary).
    static void clearCache();

    NameCodes codes(const QString& name) const;
    bool isEmpty() const { return m_codes.isEmpty(); }
    int size() const { return static_cast<int>(m_codes.size()); }
    // Empty when the file was read; else why it gives no codes.
    const QString& error() const { return m_error; }

private:
    void load(const QString& path);
    void read(const QByteArray& bytes);
    QString m_error;
    QHash<char32_t, ImeCodes> m_codes;
};

}  // namespace text
