#pragma once

#include "backoffice/http.h"

#include <QByteArray>

namespace backoffice {

// Issues and checks the bearer tokens: JSON web tokens signed with HMAC-SHA256 over a key drawn
// at random for each server, carrying the login and a numeric "exp".
class Tokens
{
public:
    Tokens();

    // lifetimeSeconds may be negative: the token is then already expired.
    QString issue(const Identity &who, qint64 lifetimeSeconds);

    enum class Verdict { Valid, Missing, Malformed, BadSignature, Expired };
    // Checks an "Authorization" header value ("Bearer <token>").
    Verdict verify(const QByteArray &authorization, Identity *who = nullptr) const;

private:
    QByteArray sign(const QByteArray &headerAndPayload) const;
    QByteArray m_key;
    quint64 m_serial = 0;
};

} // namespace backoffice
