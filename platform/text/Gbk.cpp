/*
 * Converts text between UTF-8 and GBK, GB18030 or any charset iconv supports, in one iconv pass
 * that grows its output buffer as needed. Each unit it cannot convert becomes "?" and is counted
 * when the caller asks.
 */
#include "platform/text/Gbk.h"

#include <iconv.h>
#include <cerrno>

namespace text {

namespace {

// euro80: a byte 0x80 where a character starts is the euro sign, as Windows' code page 936
// writes it (GB18030 has no such byte; a GBK text saved on Windows holds it).
QByteArray convert(const char* to, const char* from, const QByteArray& in, int unitLen,
                   int* failures = nullptr, bool euro80 = false) {
    iconv_t cd = iconv_open(to, from);
    // An unknown charset gives empty output, which fromCharset and toCharset treat as inexact for
    // non-empty input.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    // Four output bytes per input byte plus slack usually avoids regrowth; otherwise grow doubles
    // the buffer.
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    char* dst = out.data();
    size_t dstLeft = static_cast<size_t>(out.size());
    // resize may move the buffer, so dst is rebuilt from the offset already written.
    const auto grow = [&] {
        const auto used = dst - out.data();
        out.resize(out.size() * 2);
        dst = out.data() + used;
        dstLeft = static_cast<size_t>(out.size() - used);
    };
    while (srcLeft > 0) {
        // Any return other than -1 means all remaining input was converted.
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            grow();
            continue;
        }
        // Unconvertible or truncated input: emit "?" and skip one unit.
        if (dstLeft < 3)
            grow();
        if (euro80 && *src == '\x80') {
            for (const char c : {'\xE2', '\x82', '\xAC'})
                *dst++ = c;
            dstLeft -= 3;
            ++src;
            --srcLeft;
            continue;
        }
        if (failures)
            ++*failures;
        *dst++ = '?';
        --dstLeft;
        // unitLen 1 skips one byte of a byte charset; 0 means UTF-8 input, skipped by its lead
        // byte, so a lead of 0xE4 skips 3 bytes. std::min stops a truncated last character from
        // running past the end.
        size_t skip = static_cast<size_t>(unitLen);
        if (unitLen == 0) {  // UTF-8: skip the whole character
            const auto lead = static_cast<unsigned char>(*src);
            skip = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        }
        skip = std::min(skip, srcLeft);
        src += skip;
        srcLeft -= skip;
    }
    out.resize(dst - out.data());
    iconv_close(cd);
    return out;
}

}  // namespace

QByteArray toGbk(const QString& s) {
    return convert("GBK", "UTF-8", s.toUtf8(), 0);
}

QByteArray toGb18030(const QString& s) {
    return convert("GB18030", "UTF-8", s.toUtf8(), 0);
}

QString fromGbk(const QByteArray& bytes) {
    return QString::fromUtf8(convert("UTF-8", "GBK", bytes, 1));
}

// The euro case applies only when charset names GB18030, in any letter case. exact is false on any
// "?" or when non-empty input gave no output.
QString fromCharset(const QByteArray& bytes, const char* charset, bool* exact) {
    int failures = 0;
    const bool gb18030 = qstricmp(charset, "GB18030") == 0;
    const QString out = QString::fromUtf8(convert("UTF-8", charset, bytes, 1, &failures, gb18030));
    if (exact)
        *exact = failures == 0 && (bytes.isEmpty() || !out.isEmpty());
    return out;
}

QByteArray toCharset(const QString& s, const char* charset, bool* exact) {
    int failures = 0;
    const QByteArray out = convert(charset, "UTF-8", s.toUtf8(), 0, &failures);
    if (exact)
        *exact = failures == 0 && (s.isEmpty() || !out.isEmpty());
    return out;
}

int gbkLength(const QString& s) {
    // Example: "A中" is 1 + 2 = 3; a character GBK lacks becomes "?" and counts 1.
    return static_cast<int>(toGbk(s).size());
}

}  // namespace text
