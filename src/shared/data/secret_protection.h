#pragma once

#include <QString>

#include <optional>

namespace vn {

// Protection of secrets kept at rest (the client store's password and token).
//
// A protected value is an ordinary text: "vn-sealed:1:" followed by base64 of the sealed bytes.
// Linux: libsodium's crypto_secretbox (XSalsa20-Poly1305) with a random nonce per value and a
// per-user random 32-byte key kept in a key file of mode 0600, outside the store folder. Windows:
// the user's DPAPI (CryptProtectData).
//
// The key file is $VN_SECRET_KEY_FILE when set, otherwise "client-store.key" in the
// application's configuration folder (QStandardPaths::AppConfigLocation); it is made on the first
// sealing. Tests point it to a temporary folder with setSecretKeyFilePath.

// True for a text that carries the protection prefix.
bool isSealedSecret(const QString &stored);
// Seals a text. Throws vn::Error when no key can be had.
QString sealSecret(const QString &plain);
// The text a sealed value holds, or nothing when it cannot be opened (damaged, sealed with
// another key, no key file). A warning is logged then, never the value.
std::optional<QString> openSealedSecret(const QString &stored);

QString secretKeyFilePath();
// Another key file for this process; an empty path goes back to the default. The key is read
// again from the file at the next use.
void setSecretKeyFilePath(const QString &path);

} // namespace vn
