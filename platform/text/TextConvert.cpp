/*
 * Converts through one OpenCC handle, opened on the first call and kept for the program's life.
 */
#include "platform/text/TextConvert.h"

#include <opencc/opencc.h>

namespace text {

QString toTraditional(const QString& s) {
    static opencc_t cc = opencc_open(OPENCC_DEFAULT_CONFIG_SIMP_TO_TRAD);
    // OpenCC reports a failed open as (opencc_t)-1.
    if (cc == reinterpret_cast<opencc_t>(-1) || s.isEmpty())
        return s;
    const QByteArray in = s.toUtf8();
    char* out = opencc_convert_utf8(cc, in.constData(), static_cast<size_t>(in.size()));
    if (!out)
        return s;
    QString result = QString::fromUtf8(out);
    opencc_convert_utf8_free(out);
    return result;
}

}  // namespace text
