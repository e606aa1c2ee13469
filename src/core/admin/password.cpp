/*
 * Hashes operator passwords with libsodium's crypto_pwhash and checks a typed password against a
 * stored hash. The library is started lazily, once per process, before either call uses it.
 */
#include "core/admin/password.h"

#include <sodium.h>
#include <stdexcept>

namespace mv {

namespace {
void EnsureSodium()
{
    // A function-local static, so sodium_init runs on the first call only; a failed start is
    // remembered and every later call throws as well.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

QString HashPassword(const QString &plain)
{
    EnsureSodium();
    const QByteArray utf8 = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out,
                          utf8.constData(),
                          static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString &stored, const QString &plain)
{
    // Tested before libsodium is touched: an empty stored value, or any value without the Argon2
    // prefix, is refused outright.
    if (stored.isEmpty() || !stored.startsWith(QStringLiteral("$argon2")))
        return false;
    EnsureSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = plain.toUtf8();
    return crypto_pwhash_str_verify(
               hash.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size()))
           == 0;
}

} // namespace mv
