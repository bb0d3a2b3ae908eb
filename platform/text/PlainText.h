#pragma once

#include <QString>

namespace text {

// True when the text holds a control character (NUL, a line break, a tab, ...) or one that is not
// seen (a zero-width space, a byte-order mark, a line separator): a name or a file name typed at a
// door of the program takes none, for it would be stored or read back cut off, or look like
// another name in every list.
bool hasControlCharacter(const QString& s);

// The words that refuse such a name; what names the thing refused.
QString controlCharacterRefusal(const QString& what);

// Why a name typed for what (a set's or a user's code or name) is refused, empty when it is
// taken: a control or unseen character (a filler letter that shows blank among them), or more
// than maxLength characters.
QString nameRefusal(const QString& name, const QString& what, int maxLength);

}  // namespace text
