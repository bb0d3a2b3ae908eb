/*
 * Gives bijective base-26 letters, built from the last letter back.
 */
#include "platform/office/ColumnLetters.h"

namespace office {

QString columnLetters(int number) {
    if (number < 1)
        return QStringLiteral("A");
    QString s;
    while (number > 0) {
        // Example: 28 gives rest 1 'B', then 1 gives 'A': "AB".
        const int rest = (number - 1) % 26;
        s.prepend(QChar(u'A' + rest));
        number = (number - 1) / 26;
    }
    return s;
}

}  // namespace office
