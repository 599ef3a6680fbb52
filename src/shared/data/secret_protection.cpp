/*
 * Turns a text into a prefixed base64 value and back, through a seal/open pair of the same shape
 * for each platform, picked at compile time. Sealing goes from UTF-8 bytes to sealed bytes to
 * base64 and throws when it fails; opening undoes these steps in reverse, and a stage that fails
 * logs its reason and gives nullopt. Outside Windows both directions get their key from one
 * process-wide cache tied to the key file's path. The cache and the path override are plain
 * statics with no lock, so callers must not change the path while another thread seals or opens.
 */
#include "shared/data/secret_protection.h"

#include "shared/core/vn_error.h"

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <dpapi.h>
#include <windows.h>
#pragma comment(lib, "crypt32.lib")
#else
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>
#endif

namespace vn {

namespace {

const QString kPrefix = QStringLiteral("vn-sealed:1:");

QString &keyFileOverride()
{
    static QString path;
    return path;
}

void warnUnreadable(const char *why)
{
    qWarning().noquote() << QStringLiteral(
        "[SecretProtection]>> a protected value cannot be read (%1); "
        "it is treated as absent")
                                .arg(QLatin1String(why));
}

#ifdef Q_OS_WIN

QByteArray seal(const QByteArray &plain)
{
    DATA_BLOB in { DWORD(plain.size()),
        reinterpret_cast<BYTE *>(const_cast<char *>(plain.data())) };
    DATA_BLOB out {};
    // With UI forbidden the call fails instead of showing a prompt, and the failure surfaces as
    // the exception.
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        throw TechnicalError(
            QStringLiteral("Cannot protect a secret (error %1).").arg(GetLastError()));
    // DPAPI allocates the output, so it is copied into Qt's memory first and then released with
    // LocalFree.
    QByteArray sealed(reinterpret_cast<const char *>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return sealed;
}

std::optional<QByteArray> open(const QByteArray &sealed)
{
    DATA_BLOB in { DWORD(sealed.size()),
        reinterpret_cast<BYTE *>(const_cast<char *>(sealed.data())) };
    DATA_BLOB out {};
    if (!CryptUnprotectData(
            &in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        warnUnreadable("not protected for this user");
        return std::nullopt;
    }
    QByteArray plain(reinterpret_cast<const char *>(out.pbData), out.cbData);
    // This buffer holds the plain secret, so it is wiped before it is released; seal needs no such
    // step because its output is already encrypted.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return plain;
}

#else

// The key of the current key file, read once per path.
struct KeyCache
{
    QString path;
    QByteArray key;
};

KeyCache &cache()
{
    static KeyCache c;
    return c;
}

void forgetKey()
{
    // Wipes the cached key's own bytes in place.
    if (!cache().key.isEmpty())
        sodium_memzero(cache().key.data(), cache().key.size()); // clazy:exclude=detaching-member
    cache() = {};
}

void initSodium()
{
    // sodium_init gives 0 the first time and 1 when already initialised, so both count as ready.
    // The static keeps the result, including a failure, for the life of the process.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw TechnicalError(QStringLiteral("Cannot initialise libsodium."));
}

// Written to a new file that only the user can read, then moved into place.
void writeKeyFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".new";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0 && ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
    // The data is flushed before the rename, so that a crash cannot leave the final name on a file
    // whose bytes never reached the disk. The trailing operand keeps an earlier write failure from
    // being lost.
    written = fd >= 0 && ::fsync(fd) == 0 && written;
    if (fd >= 0)
        ::close(fd);
    if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(temporary.constData());
        throw TechnicalError(QStringLiteral("Cannot write the key file %1: %2").arg(path, error));
    }
}

// The key from the key file; with create, a missing or damaged key file is replaced by a new key.
QByteArray key(bool create)
{
    initSodium();
    const QString path = secretKeyFilePath();
    // The path is worked out anew on each call, so a changed environment variable misses the cache
    // too. An empty key means nothing has been loaded.
    if (cache().path == path && !cache().key.isEmpty())
        return cache().key;

    QFile file(path);
    QByteArray bytes;
    // Asks for one byte more than a key has, so that an overlong file shows: a file of 40 bytes
    // yields 33, not 32, and counts as damaged.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(crypto_secretbox_KEYBYTES + 1);
    if (bytes.size() != qsizetype(crypto_secretbox_KEYBYTES)) {
        // Opening stops here: a fresh key could not open a value sealed earlier.
        if (!create)
            return {};
        if (!bytes.isEmpty() || file.exists())
            qWarning().noquote() << QStringLiteral(
                "[SecretProtection]>> the key file %1 is damaged; a new "
                "key replaces it")
                                        .arg(path);
        bytes.resize(crypto_secretbox_KEYBYTES);
        randombytes_buf(bytes.data(), bytes.size());
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeKeyFile(path, bytes);
    }
    // Reached only once the key is on disk; if writeKeyFile throws, nothing gets sealed with a key
    // that would be lost at exit.
    cache() = { path, bytes };
    return bytes;
}

QByteArray seal(const QByteArray &plain)
{
    const QByteArray k = key(true);
    // Layout is nonce (24 bytes), then MAC (16), then ciphertext as long as the text. Five bytes
    // of text give 45 sealed bytes, which become 60 base64 characters after the 12 of the prefix.
    QByteArray sealed(
        crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
        reinterpret_cast<const unsigned char *>(plain.constData()), plain.size(), nonce,
        reinterpret_cast<const unsigned char *>(k.constData()));
    return sealed;
}

std::optional<QByteArray> open(const QByteArray &sealed)
{
    // Keeps the size subtractions below from going negative. Exactly 40 bytes is valid: it is a
    // sealed empty text.
    if (sealed.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)) {
        warnUnreadable("too short");
        return std::nullopt;
    }
    const QByteArray k = key(false);
    if (k.isEmpty()) {
        warnUnreadable("no key file");
        return std::nullopt;
    }
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    const qsizetype cipherSize = sealed.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    // The MAC is checked as part of opening, so a wrong key and altered bytes fail alike, and the
    // warning has to name both.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
            nonce + crypto_secretbox_NONCEBYTES, cipherSize, nonce,
            reinterpret_cast<const unsigned char *>(k.constData()))
        != 0) {
        warnUnreadable("sealed with another key, or damaged");
        return std::nullopt;
    }
    return plain;
}

#endif

} // namespace

bool isSealedSecret(const QString &stored)
{
    return stored.startsWith(kPrefix);
}

// Does not look for an existing prefix: a text that is already sealed is sealed again and must
// then be opened twice.
QString sealSecret(const QString &plain)
{
    return kPrefix + QString::fromLatin1(seal(plain.toUtf8()).toBase64());
}

std::optional<QString> openSealedSecret(const QString &stored)
{
    // No warning here, unlike the later failures; callers that must tell a plain text from an
    // unreadable one ask isSealedSecret first.
    if (!isSealedSecret(stored))
        return std::nullopt;
    // Strict decoding rejects stray characters, which Qt would otherwise skip. Characters outside
    // Latin-1 turn into '?' and are rejected as well.
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(kPrefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        warnUnreadable("not base64");
        return std::nullopt;
    }
    const std::optional<QByteArray> plain = open(*decoded);
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}

QString secretKeyFilePath()
{
    if (!keyFileOverride().isEmpty())
        return keyFileOverride();
    QString env = qEnvironmentVariable("VN_SECRET_KEY_FILE");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/client-store.key");
}

void setSecretKeyFilePath(const QString &path)
{
    keyFileOverride() = path;
#ifndef Q_OS_WIN
    // Needed even when the path stays the same: key() compares paths only and would not notice
    // that the file's content was replaced.
    forgetKey();
#endif
}

} // namespace vn
