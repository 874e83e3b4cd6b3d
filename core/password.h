#pragma once

#include <QString>

namespace orl {

// Operator passwords are kept as libsodium password hashes ("$argon2id$..."); the password
// itself is never stored.
QString hashPassword(const QString &password);

// True when the stored value is one of our hashes rather than a password kept as plain text
// by an older installation.
bool isPasswordHash(const QString &stored);

struct PasswordCheck {
    bool ok = false;
    // The stored value was plain text and matched: the caller replaces it by a hash.
    bool upgrade = false;
};

// Checks a typed password against the stored value. An empty stored value means the account has
// no password yet and matches only an empty entry; a legacy plain-text value is compared exactly.
PasswordCheck verifyPassword(const QString &stored, const QString &typed);

} // namespace orl
