#pragma once

#include "shared/data/http_client.h"

#include <QDateTime>

#include <memory>
#include <optional>

namespace vn {

// A token that cannot be read, or a token request that failed.
class TokenError : public TechnicalError
{
public:
    using TechnicalError::TechnicalError;
};

// Supplies the bearer token: the stored one while it has not expired, otherwise a new one from the
// server's authentication endpoint with the login kept in the client store. A token request that
// got no answer (no reply, a reply cut off, a 5xx) fails with its HttpError, which getToken passes
// on; a refused one (4xx, or a reply without the token) ends the employee's session, or before any
// employee logged in puts the supervisor's login in the store.
class APIAuthenticator
{
public:
    // The longest token taken, many times a token's usual size. A longer one in the reply is
    // refused as a reply without a token; one found stored is not sent.
    static constexpr qsizetype kMaxTokenBytes = 16 * 1024;

    QCoro::Task<std::optional<QString>> getToken();
    QCoro::Task<QString> _generateNewToken();
    QCoro::Task<void> _initFields();

    qint64 attempts() const { return m_attempts; }

    // True when the clock is past the token's `exp`. Throws TokenError when the text is not a JSON
    // web token with a numeric `exp`, or is longer than kMaxTokenBytes.
    static bool isExpired(const QString &token, const QDateTime &now);

private:
    QCoro::Task<std::optional<QString>> tokenLookup();

    std::optional<QString> m_baseUrl;
    std::optional<QString> m_usuario;
    std::optional<QString> m_senha;
    std::optional<QString> m_conta;
    qint64 m_attempts = 0;
};

} // namespace vn
