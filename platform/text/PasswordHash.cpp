/*
 * Hashes and checks passwords in libsodium's crypto_pwhash string form, which carries its own salt
 * and limits.
 */
#include "platform/text/PasswordHash.h"

#include <sodium.h>

namespace text {

namespace {
bool ready() {
    // sodium_init runs once, on first use; if it fails, every later call fails too.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
}  // namespace

QString hashPassword(const QString& password) {
    if (!ready())
        return {};
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& stored, const QString& password) {
    if (stored.isEmpty())
        return password.isEmpty();
    if (!ready())
        return false;
    // The stored hash is ASCII, so Latin-1 gives back its exact bytes.
    const QByteArray hash = stored.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), pw.constData(),
                                    static_cast<unsigned long long>(pw.size())) == 0;
}

}  // namespace text
