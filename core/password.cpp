/*
 * Hashes operator passwords with libsodium's argon2 password hashing at its interactive limits,
 * and checks a typed password against the stored value. Both hashing and hash verification call
 * ensureSodium first, which initialises the library once and throws when that failed.
 * verifyPassword deals with an empty or plain-text stored value before it reaches libsodium.
 */
#include "password.h"

#include <sodium.h>
#include <stdexcept>

namespace orl {

namespace {

void ensureSodium()
{
    // The static is set on the first call only, so a failed initialisation throws on every later
    // call as well.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

QString hashPassword(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The output is null-terminated ASCII, so the Latin-1 conversion keeps it exactly.
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2id$")) || stored.startsWith(QLatin1String("$argon2i$"));
}

PasswordCheck verifyPassword(const QString &stored, const QString &typed)
{
    if (stored.isEmpty())
        return {typed.isEmpty(), false};
    if (!isPasswordHash(stored)) {
        const bool same = stored == typed;
        return {same, same};
    }
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    const bool ok =
        crypto_pwhash_str_verify(hash.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size())) == 0;
    return {ok, false};
}

} // namespace orl
