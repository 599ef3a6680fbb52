#include "shared/data/api_authenticator.h"

#include "shared/core/installation_settings.h"
#include "shared/data/auth_session.h"
#include "shared/data/client_memory.h"
#include "shared/data/http_aside.h"

#include <QDebug>

namespace vn {

namespace {

vn::Json textOrNull(const std::optional<QString> &value)
{
    return value ? vn::Json(value->toStdString()) : vn::Json(nullptr);
}

// The token request failed without an answer about the login: no reply (a reply cut off included),
// or a failure of the server itself.
bool unanswered(const vn::HttpError &error)
{
    return !error.status() || *error.status() < 400 || *error.status() >= 500;
}

} // namespace

bool APIAuthenticator::isExpired(const QString &token, const QDateTime &now)
{
    if (token.size() > kMaxTokenBytes)
        throw TokenError(QStringLiteral("Invalid token: longer than %1 bytes").arg(kMaxTokenBytes));
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        throw TokenError(QStringLiteral("Invalid token: not a JSON web token"));
    const auto decoded = QByteArray::fromBase64Encoding(parts[1].toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw TokenError(QStringLiteral("Invalid token: payload is not Base64url"));
    const QByteArray &bytes = decoded.decoded;
    const std::optional<vn::Json> payload = vn::json::parseIfJson(bytes);
    if (!payload || !payload->is_object() || !payload->contains("exp")
        || !payload->at("exp").is_number())
        throw TokenError(QStringLiteral("Invalid token: no numeric exp"));
    // Compared in milliseconds as reals: an exp far beyond the 64-bit range (1e303) is far in
    // the future, not a converted value that wrapped into the past.
    const double expiry = payload->at("exp").get<double>() * 1000.0;
    return double(now.toMSecsSinceEpoch()) > expiry;
}

QCoro::Task<void> APIAuthenticator::_initFields()
{
    m_baseUrl = co_await ClientMemory::read(ClientKeys::baseUrl);
    m_usuario = co_await ClientMemory::read(ClientKeys::usuario);
    m_senha = co_await ClientMemory::read(ClientKeys::senha);
    m_conta = co_await ClientMemory::read(ClientKeys::conta);
}

QCoro::Task<std::optional<QString>> APIAuthenticator::getToken()
{
    try {
        co_return co_await tokenLookup();
    } catch (const SessionLostError &) {
        throw;
    } catch (const vn::HttpError &) {
        // The token server did not answer: the request fails as it would have without reply.
        throw;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> APIAuthenticator::tokenLookup()
{
    co_await _initFields();
    std::optional<QString> token = co_await ClientMemory::read(ClientKeys::token);
    if (!token)
        token = co_await _generateNewToken();
    if (!isExpired(*token, QDateTime::currentDateTimeUtc()))
        co_return token;
    co_await ClientMemory::remove(ClientKeys::token);
    if (m_attempts != 0) {
        qDebug().noquote() << QStringLiteral(
            "[APIauth] >> 2 attemps done, USER CANT BE VALIDATED, closing...");
        co_return std::nullopt;
    }
    qDebug().noquote() << QStringLiteral(
        "[APIauth] >> current token is not valid repeating process");
    ++m_attempts;
    co_return co_await tokenLookup();
}

QCoro::Task<QString> APIAuthenticator::_generateNewToken()
{
    qDebug().noquote() << QStringLiteral("[APIauth] >> generating new Token");
    // Holds the cause while the client store is updated: no co_await inside a catch block.
    std::optional<QString> cause;
    std::optional<vn::HttpError> unavailable;
    try {
        vn::Json body = vn::Json::object();
        body["usuario"] = textOrNull(m_usuario);
        body["senha"] = textOrNull(m_senha);
        body["conta"] = textOrNull(m_conta);
        // Without interceptors, so without a token. Sent aside: the start-up asks for the token
        // while it builds and draws the first page.
        const QString url = m_baseUrl.value_or(QString()) + QStringLiteral("/autenticar");
        const vn::HttpReply reply = co_await vn::HttpAside::send("POST", url, std::move(body));
        const vn::Json &data = reply.body.is_object() && reply.body.contains("data")
            ? reply.body["data"]
            : vn::Json();
        if (!data.is_object() || !data.contains("accessToken") || !data["accessToken"].is_string())
            throw TokenError(QStringLiteral("reply without data.accessToken"));
        const auto size = data["accessToken"].get_ref<const std::string &>().size();
        if (size > std::size_t(kMaxTokenBytes))
            throw TokenError(QStringLiteral("reply with an access token of %1 bytes").arg(size));
        const QString token = QString::fromStdString(data["accessToken"].get<std::string>());
        co_await ClientMemory::write(ClientKeys::token, token);
        qDebug().noquote() << QStringLiteral("[APIauth] >> new Token saved");
        co_return token;
    } catch (const vn::HttpError &e) {
        if (unanswered(e))
            unavailable = e;
        cause = e.text();
    } catch (const vn::Error &e) {
        cause = e.text();
    } catch (const std::exception &e) {
        cause = QString::fromUtf8(e.what());
    }
    // Neither the session nor the login changes for a server that could not answer: the request
    // that needed the token fails, and the next one asks again.
    if (unavailable)
        throw *unavailable;
    co_await ClientMemory::remove(ClientKeys::token);
    // The supervisor stands in only while no employee is logged in.
    if (AuthSession::isEmployeeSession()) {
        qDebug().noquote() << QStringLiteral("[APIauth] >> employee session lost");
        AuthSession::loseSession();
        throw SessionLostError();
    }
    const auto &settings = vn::InstallationSettings::current();
    co_await ClientMemory::write(ClientKeys::usuario, settings.supervisorUser);
    co_await ClientMemory::write(ClientKeys::senha, settings.supervisorPassword);
    throw TokenError(QStringLiteral("[APIauth] >>! CANT generate new token\n") + *cause);
}

} // namespace vn
