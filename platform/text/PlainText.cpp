#include "platform/text/PlainText.h"

namespace text {

bool hasControlCharacter(const QString& s) {
    for (const QChar c : s)
        switch (c.category()) {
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
                      "中不能有控制字符或看不见的字符(如换行、制表符、空字符或零宽空格),"
                      "请重新输入!");
}

}  // namespace text
