#include "platform/text/PlainText.h"

namespace text {

bool hasControlCharacter(const QString& s) {
    for (const QChar c : s)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

QString controlCharacterRefusal(const QString& what) {
    return what + QStringLiteral("中不能有控制字符(如换行、制表符或空字符),请重新输入!");
}

}  // namespace text
