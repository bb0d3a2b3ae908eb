/*
 * Finds each code's trailing digits and builds the next code from the one whose tail has the
 * largest value.
 */
#include "base/NextCode.h"

#include <limits>

QString NextCode(const QStringList& codes) {
    QString best;
    qint64 bestValue = -1;
    int bestTailStart = 0;
    for (const QString& raw : codes) {
        const QString code = raw.trimmed();
        int start = static_cast<int>(code.size());
        while (start > 0 && code[start - 1] >= u'0' && code[start - 1] <= u'9')
            --start;
        if (start == code.size())
            continue;  // no digit tail
        bool ok = false;
        const qint64 v = code.mid(start).toLongLong(&ok);
        // Tails at or above the 32-bit maximum are skipped. Among equal tail values the first code
        // wins, since only a strictly larger value replaces it.
        if (!ok || v >= std::numeric_limits<qint32>::max())
            continue;  // too long for a number: nothing to propose from it
        if (v > bestValue) {
            bestValue = v;
            best = code;
            bestTailStart = start;
        }
    }
    if (bestValue < 0)
        return {};
    const int tailLen = static_cast<int>(best.size()) - bestTailStart;
    QString sum = QString::number(bestValue + 1);
    // Zeros keep the tail's width: SP0099 has tail 0099, value 99, sum 100, padded to 0100; 999
    // gives 1000, already longer than its tail.
    if (sum.size() < tailLen)
        sum = QString(tailLen - sum.size(), u'0') + sum;
    return best.left(bestTailStart) + sum;
}
