#include "platform/text/PlainText.h"

namespace text {

bool hasControlCharacter(const QString& s) {
    for (const QChar c : s)
        switch (c.category()) {
            case QChar::Letter_Other:
            case QChar::Symbol_Other:
                // Fillers that are letters or symbols and show as a blank: a name of them looks
                // empty (Hangul fillers, the blank braille pattern).
                if (c == QChar(0x115f) || c == QChar(0x1160) || c == QChar(0x3164) ||
                    c == QChar(0xffa0) || c == QChar(0x2800))
                    return true;
                break;
            case QChar::Other_Control:
            case QChar::Other_Format:  // zero-width space, byte-order mark, direction marks
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph:
                return true;
            default:
                break;
        }
    return false;
}

QString controlCharacterRefusal(const QString& what) {
    return what + QStringLiteral(
                      "中不能有控制字符或看不见的字符("
                      "如换行、制表符、空字符、零宽空格或显示为空白的填充字符),"
                      "请重新输入!");
}

QString nameRefusal(const QString& name, const QString& what, int maxLength) {
    if (hasControlCharacter(name))
        return controlCharacterRefusal(what);
    if (name.size() > maxLength)
        return what +
               QStringLiteral("最多%1个字符(现有%2个),请重新输入!").arg(maxLength).arg(name.size());
    return {};
}

}  // namespace text
