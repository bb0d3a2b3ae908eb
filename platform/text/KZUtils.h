#pragma once

#include "platform/text/ImeDictionary.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

// Utilities of the component library: program folder, search codes, INI helpers, text
// conversion and input mode.

// The program folder with a trailing "/"; start-up sets it, tests point it at a temporary one.
QString AppDir();
void SetAppDir(const QString& dir);
// AppDir() + name.
QString AppPath(const QString& name);

// The search codes (pinyin, wubi-stroke, wubi first letters) of a name from AppPath("Ime.DCT").
// Works per character: letters, digits and characters the dictionary lacks add nothing.
text::NameCodes GetNameCodes(const QString& name);

// A stored text passes through here unchanged (the bill-structure table calls it).
inline QString CopyText(const QString& s) {
    return s;
}

void IniWriteString(const QString& file, const QString& section, const QString& key,
                    const QString& value);
// Reads a key, cuts a comment at the first "#" or "*", trims, and converts to the type of def
// (int, double, date, bool: true when the number is 1; otherwise text). Empty gives def.
QVariant IniReadValue(const QString& file, const QString& section, const QString& key,
                      const QVariant& def);

// 0 at start; ConvertText converts to traditional characters only in mode 3.
int LanguageMode();
void SetLanguageMode(int mode);
QString ConvertText(const QString& s);
QString GBToBig5(const QString& s);

// Input mode of the look-up windows: 0 拼音, 1 五笔, 2 五笔划, 3 标准.
int InputMode();
void SetInputMode(int mode);
QString InputModeName(int mode);
// The search column of a mode: "Py", "WB", "WBH", or empty for the name itself.
QString InputModeColumn(int mode);
// 0 -> 1 -> 2 -> 3 -> 0; the main window's "BtnIme" button shows the new mode's name.
void CycleInputMode();
// The main window registers how its BtnIme shows the mode.
void SetInputModeListener(std::function<void(const QString&)> listener);

// Colours the text pass uses for labels marked green and for frame lines.
QColor ConfiguredLabelColor();
QColor ConfiguredLineColor();
void SetConfiguredColors(const QColor& label, const QColor& line);

// Replaces every occurrence of find (ASCII letters compared without case) by replacement; an
// empty find text replaces nothing. The replacement must not contain find.
QString ReplaceAllText(const QString& text, const QString& find, const QString& replacement);
// The database engine's English messages in Chinese; "Field" becomes "字段".
QString TranslateDBError(const QString& message);
// True when item equals one whole entry of the comma list, ignoring case (blanks count).
bool IsInCommaList(const QString& list, const QString& item);

// File attribute bits as FileHasAttr tests them.
enum KZFileAttr { faReadOnly = 0x01, faHidden = 0x02, faDirectory = 0x10, faArchive = 0x20 };
// True when the file has every one of the bits (a missing file has none; bits 0 is always true).
bool FileHasAttr(const QString& name, int bits);
// Copies source to destination (a folder: into it under the source's name). Throws
// std::runtime_error "打开文件错误" or "创建文件出错".
void CopyFileTo(const QString& source, const QString& destination);
