/*
 * Makes and checks signed bearer tokens without keeping a list of those handed out. Issuing joins
 * two base64url JSON parts with a dot and appends an HMAC over exactly that text. Checking
 * recomputes the HMAC over the text as received, and only then decodes the payload and compares
 * its expiry with the clock. Both sides use the key drawn in the constructor, so a token made
 * under another key fails as BadSignature.
 */
#include "backoffice/tokens.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace backoffice {

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray encode(const Json &value)
{
    return QByteArray::fromStdString(value.dump()).toBase64(kBase64Url);
}

} // namespace

Tokens::Tokens()
{
    m_key.resize(32);
    auto *words = reinterpret_cast<quint32 *>(m_key.data()); // clazy:exclude=detaching-member
    // The key is filled as 32-bit words, 32 / 4 = 8 of them. A size that is not a multiple of 4
    // would leave its last bytes without random data.
    QRandomGenerator::system()->generate(words, words + m_key.size() / 4);
}

QString Tokens::issue(const Identity &who, qint64 lifetimeSeconds)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    Json header = Json::object();
    header["alg"] = "HS256";
    header["typ"] = "JWT";
    Json payload = Json::object();
    payload["sub"] = who.usuario.toStdString();
    payload["pessoaId"] = who.pessoaId ? Json(*who.pessoaId) : Json();
    payload["supervisor"] = who.supervisor;
    // The counter keeps two tokens for the same login in the same second from being identical.
    payload["jti"] = ++m_serial;
    payload["iat"] = now;
    payload["exp"] = now + lifetimeSeconds;
    const QByteArray unsignedPart = encode(header) + '.' + encode(payload);
    return QString::fromLatin1(unsignedPart + '.' + sign(unsignedPart));
}

Tokens::Verdict Tokens::verify(const QByteArray &authorization, Identity *who) const
{
    const QByteArray prefix = "Bearer ";
    if (authorization.isEmpty())
        return Verdict::Missing;
    if (!authorization.startsWith(prefix))
        return Verdict::Malformed;
    const QList<QByteArray> parts = authorization.mid(prefix.size()).trimmed().split('.');
    if (parts.size() != 3)
        return Verdict::Malformed;
    const QByteArray expected = sign(parts[0] + '.' + parts[1]);
    if (expected != parts[2])
        return Verdict::BadSignature;
    const auto decoded = QByteArray::fromBase64Encoding(parts[1], kBase64Url);
    if (!decoded)
        return Verdict::Malformed;
    // With exceptions off, broken JSON gives a discarded value, which the is_object test below
    // turns into Malformed.
    const Json payload = Json::parse(decoded.decoded.toStdString(), nullptr, false);
    if (!payload.is_object() || !payload.contains("exp") || !payload.at("exp").is_number_integer())
        return Verdict::Malformed;
    // A token issued at second 1000 for 60 seconds passes until 1059 and is refused from 1060 on.
    if (QDateTime::currentSecsSinceEpoch() >= payload.at("exp").get<qint64>())
        return Verdict::Expired;
    if (who) {
        who->usuario = QString::fromStdString(payload.value("sub", std::string()));
        const Json id = payload.value("pessoaId", Json());
        who->pessoaId
            = id.is_number_integer() ? std::optional<qint64>(id.get<qint64>()) : std::nullopt;
        who->supervisor = payload.value("supervisor", false);
    }
    return Verdict::Valid;
}

QByteArray Tokens::sign(const QByteArray &headerAndPayload) const
{
    return QMessageAuthenticationCode::hash(headerAndPayload, m_key, QCryptographicHash::Sha256)
        .toBase64(kBase64Url);
}

} // namespace backoffice
