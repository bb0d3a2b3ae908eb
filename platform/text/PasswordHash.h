#pragma once

#include <QString>

namespace text {

// Argon2id password hashes (libsodium). Passwords are compared exactly, letter case included.
QString hashPassword(const QString& password);
// True when the password matches the stored hash. An empty stored value means "no password":
// only the empty password matches it.
bool verifyPassword(const QString& stored, const QString& password);

}  // namespace text
