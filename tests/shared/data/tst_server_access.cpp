/*
 * Drives the application's HTTP client end to end against a test back-office and checks what goes
 * over the wire, what stays stored and what a failure says. provider() takes the client from the
 * service registry, store() and stored() reach the saved login and token, and failureOf() turns a
 * failed request into its text. One fixture serves the whole run and is reset before each test. A
 * test typically scripts replies with overrides, makes a request, then compares paths() with the
 * token and data requests it expects. Special peers give the replies that need raw bytes or
 * endless bodies.
 */
#include "app/core/utils/service_registry.h"
#include "shared/core/installation_settings.h"
#include "shared/data/api_authenticator.h"
#include "shared/data/api_client_interceptors.h"
#include "shared/data/app_client_provider.h"
#include "shared/data/client_memory.h"
#include "support/flood_peer.h"
#include "support/hostile_peer.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QFile>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

using namespace vn;

using vn::test::syncWait;

namespace {

// Joins a header, a payload and a made-up signature part into a token, pasting `exp` into the
// payload as raw JSON text. Taking text instead of a number lets tests write forms such as 1e303
// or a value with a fraction. As the signature is not computed, these tokens serve the client's
// own reading of the expiry, not a server that verifies them.
QString jwtWithExpText(const QByteArray &exp)
{
    const auto part = [](const QByteArray &json) {
        // The parts of a JWT are base64url without padding.
        return QString::fromLatin1(
            json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part("{\"alg\":\"HS256\",\"typ\":\"JWT\"}") + QLatin1Char('.')
        + part("{\"sub\":\"supervisor\",\"exp\":" + exp + "}") + QStringLiteral(".c2ln");
}

QString jwtWithExp(qint64 exp)
{
    return jwtWithExpText(QByteArray::number(exp));
}

QString expiredJwt()
{
    return jwtWithExp(QDateTime::currentSecsSinceEpoch() - 60);
}

std::shared_ptr<AppClientProvider> provider()
{
    return vn::ServiceRegistry::instance().get<AppClientProvider>();
}

std::optional<QString> stored(ClientKeys key)
{
    return syncWait(ClientMemory::read(key));
}

void store(ClientKeys key, const std::optional<QString> &value)
{
    syncWait(ClientMemory::write(key, value));
}

// Runs the task to its end and returns the text of the vn::Error it threw, or a fixed marker if it
// threw none. Exceptions of other types pass through to the calling test.
QString failureOf(QCoro::Task<vn::Json> task)
{
    try {
        syncWait(std::move(task));
    } catch (const vn::Error &e) {
        return e.text();
    }
    return QStringLiteral("<no failure>");
}

const QString kGroups = QStringLiteral("/estoque/grupoproduto");

// The most a peer can have written past what the client took before refusing: the loopback
// connection's socket buffers (the kernel grows them under load up to the largest sizes of
// tcp_rmem and tcp_wmem, 32 MB and 4 MB here) and a little more each side keeps of its own (1 MB
// each), twice: the network layer's thread may empty them once more, and the kernel refill them,
// before the refusal reaches it (seen under load: 55 MB past the limit).
qint64 unreadInFlightBytes()
{
    // These files hold three numbers, the minimum, default and maximum size; simplified() turns
    // the tabs between them into single spaces so that the third can be picked. A file that cannot
    // be opened, or a third field that is missing or not a number, gives the assumed 32 MB.
    const auto largest = [](const QString &path) -> qint64 {
        constexpr qint64 kAssumed = 32 * 1024 * 1024;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return kAssumed;
        bool ok = false;
        const qint64 size = file.readAll().simplified().split(' ').value(2).toLongLong(&ok);
        return ok ? size : kAssumed;
    };
    // With the sizes named above this is 2 * (32 + 4 + 2) = 76 MB.
    return 2
        * (largest(QStringLiteral("/proc/sys/net/ipv4/tcp_rmem"))
            + largest(QStringLiteral("/proc/sys/net/ipv4/tcp_wmem")) + 2 * 1024 * 1024);
}

} // namespace

class TestServerAccess : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;

    backoffice::Server &server() { return m_fixture->server(); }
    // Lists the recorded requests as "METHOD /path" in their recorded order, which the tests
    // compare too: a token request has to come before the request that needs it.
    QList<QString> paths() const
    {
        QList<QString> out;
        for (const auto &r : m_fixture->server().requests())
            out.append(r.method + QLatin1Char(' ') + r.path);
        return out;
    }

private slots:
    void initTestCase() { m_fixture = std::make_unique<vn::test::ServerAccessFixture>(); }
    // absentTokenIsRequestedThenSent() stores nothing and expects a login, so it relies on reset()
    // leaving no token behind.
    void init() { m_fixture->reset(); }

    void absentTokenIsRequestedThenSent()
    {
        const vn::Json groups = syncWait(provider()->get(kGroups, QStringLiteral("data")));
        QVERIFY(groups.is_array() && !groups.empty());

        const auto requests = server().requests();
        QCOMPARE(paths(),
            (QList<QString> {
                QStringLiteral("POST /autenticar"), QStringLiteral("GET ") + kGroups }));
        // Compared as bytes, which also fixes the order of the fields.
        QCOMPARE(requests[0].body,
            QByteArray("{\"usuario\":\"SUPERVISOR\",\"senha\":\"1234\",\"conta\":\"vatro_demo\"}"));
        QCOMPARE(requests[0].contentType(), QByteArray("application/json"));
        QVERIFY(requests[0].authorization().isEmpty());

        const auto token = stored(ClientKeys::token);
        QVERIFY(token);
        QCOMPARE(requests[1].authorization(), "Bearer " + token->toUtf8());
        QCOMPARE(requests[1].contentType(), QByteArray("application/json"));
    }

    void validTokenIsSentWithoutRenewal()
    {
        // Issued by the back-office itself, so the request can succeed without a login before it.
        const QString token = m_fixture->backoffice().token(QStringLiteral("supervisor"));
        store(ClientKeys::token, token);
        syncWait(provider()->get(kGroups, QStringLiteral("data")));
        QCOMPARE(paths(), QList<QString> { QStringLiteral("GET ") + kGroups });
        QCOMPARE(server().requests()[0].authorization(), "Bearer " + token.toUtf8());
    }

    // Takes the authenticator through three requests. The first expired token leads to one
    // renewal; the second is deleted and its request fails with 401; the third request finds
    // nothing stored and logs in again. The successful renewal does not clear the count of expired
    // tokens, so the steps depend on their order and have to share one test.
    void expiredTokenRenewedOnceThenRequestGoesWithout()
    {
        vn::test::LogCapture log;
        store(ClientKeys::token, expiredJwt());
        syncWait(provider()->get(kGroups, QStringLiteral("data")));
        QVERIFY(log.contains(
            QStringLiteral("[APIauth] >> current token is not valid repeating process")));
        QCOMPARE(paths(),
            (QList<QString> {
                QStringLiteral("POST /autenticar"), QStringLiteral("GET ") + kGroups }));
        QVERIFY(!server().requests()[1].authorization().isEmpty());

        // The second expired token of the run: deleted, and the request goes without a token.
        server().clearRequests();
        log.clear();
        store(ClientKeys::token, expiredJwt());
        QVERIFY(failureOf(provider()->get(kGroups, QStringLiteral("data"))).contains(u"401"));
        // The log texts are matched letter by letter, so their wording here and in the client has
        // to change together.
        QVERIFY(log.contains(
            QStringLiteral("[APIauth] >> 2 attemps done, USER CANT BE VALIDATED, closing...")));
        QVERIFY(log.contains(
            QStringLiteral("[Interceptor] >> recived [null token], continue without add")));
        QCOMPARE(paths(), QList<QString> { QStringLiteral("GET ") + kGroups });
        QVERIFY(server().requests()[0].authorization().isEmpty());
        QVERIFY(!stored(ClientKeys::token));

        // The next request finds no token and asks for a new one.
        server().clearRequests();
        syncWait(provider()->get(kGroups, QStringLiteral("data")));
        QCOMPARE(paths(),
            (QList<QString> {
                QStringLiteral("POST /autenticar"), QStringLiteral("GET ") + kGroups }));
    }

    // With a lifetime of -60 s a token is already expired when it arrives. The first request
    // therefore logs in, finds the token expired, logs in once more and then goes without a token.
    // Two logins are expected here, so the count of expired tokens must start afresh after the
    // fixture's reset().
    void serverIssuingExpiredTokens()
    {
        vn::test::LogCapture log;
        server().setTokenLifetime(-60);
        QVERIFY(!failureOf(provider()->get(kGroups, QStringLiteral("data"))).isEmpty());
        QCOMPARE(paths(),
            (QList<QString> { QStringLiteral("POST /autenticar"),
                QStringLiteral("POST /autenticar"), QStringLiteral("GET ") + kGroups }));
        QVERIFY(server().requests()[2].authorization().isEmpty());
        QVERIFY(!stored(ClientKeys::token));

        // The second request gets one login instead of two: the count from the first still stands,
        // so the next expired token ends the process at once, with the closing line logged once.
        server().clearRequests();
        log.clear();
        QVERIFY(!failureOf(provider()->get(kGroups, QStringLiteral("data"))).isEmpty());
        QCOMPARE(paths(),
            (QList<QString> {
                QStringLiteral("POST /autenticar"), QStringLiteral("GET ") + kGroups }));
        QCOMPARE(log.count(QStringLiteral(
                     "[APIauth] >> 2 attemps done, USER CANT BE VALIDATED, closing...")),
            1);
    }

    // Stored text that cannot be read as a token is not renewed: no login is made, the request
    // goes without authorization, and nothing is left stored after it fails.
    void textThatIsNotATokenGoesWithoutAndIsDroppedOnFailure()
    {
        store(ClientKeys::token, QStringLiteral("not-a-token"));
        QVERIFY(failureOf(provider()->get(kGroups, QStringLiteral("data"))).contains(u"401"));
        QCOMPARE(paths(), QList<QString> { QStringLiteral("GET ") + kGroups });
        QVERIFY(server().requests()[0].authorization().isEmpty());
        QVERIFY(!stored(ClientKeys::token));
    }

    // When the server refuses the stored login, the client saves the supervisor's login in its
    // place, but the request that needed the token still goes out without one and fails. The new
    // login is first used by the next request.
    void failedTokenRequestSwitchesToSupervisor()
    {
        store(ClientKeys::usuario, QStringLiteral("joao"));
        store(ClientKeys::senha, QStringLiteral("errada"));
        QVERIFY(failureOf(provider()->get(kGroups, QStringLiteral("data"))).contains(u"401"));
        QCOMPARE(paths(),
            (QList<QString> {
                QStringLiteral("POST /autenticar"), QStringLiteral("GET ") + kGroups }));
        QVERIFY(server().requests()[1].authorization().isEmpty());
        QCOMPARE(stored(ClientKeys::usuario), QStringLiteral("supervisor"));
        QCOMPARE(stored(ClientKeys::senha), QStringLiteral("1234"));
        QCOMPARE(stored(ClientKeys::conta), QStringLiteral("vatro_demo"));

        // The supervisor's login then works.
        server().clearRequests();
        syncWait(provider()->get(kGroups, QStringLiteral("data")));
        QVERIFY(!server().requests().last().authorization().isEmpty());
    }

    // A token request the server did not answer about the login fails the request that needed
    // it: that request is not sent, the login stays, and the next request asks again.
    void unansweredTokenRequestFailsTheRequest_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("500") << "500";
        QTest::newRow("reply cut in the middle") << "cut";
        QTest::newRow("connection dropped") << "drop";
    }
    void unansweredTokenRequestFailsTheRequest()
    {
        QFETCH(QString, answer);
        const QString auth = QStringLiteral("/autenticar");
        if (answer == u"500")
            server().override(backoffice::Override::text(
                QStringLiteral("POST"), auth, 500, QStringLiteral("Erro interno"), 1));
        else if (answer == u"cut")
            server().override(backoffice::Override::cut(QStringLiteral("POST"), auth, 1));
        else // every time: the network layer sends a request again on a connection dropped
            server().override(backoffice::Override::drop(QStringLiteral("POST"), auth));
        store(ClientKeys::usuario, QStringLiteral("joao"));
        store(ClientKeys::senha, QStringLiteral("1111"));
        try {
            syncWait(provider()->get(kGroups, QStringLiteral("data")));
            QFAIL("no failure");
        } catch (const vn::HttpError &e) {
            // The failure carries the address of the token request, not of the data request, which
            // shows which of the two failed.
            QVERIFY2(e.url().endsWith(auth), qPrintable(e.url()));
            // Of the three answers only the 500 arrives whole; a reply cut in the middle counts as
            // none, so it leaves no status.
            QCOMPARE(e.status().has_value(), answer == u"500");
        }
        QVERIFY(!paths().contains(QStringLiteral("GET ") + kGroups));
        // The login is kept because the server never judged it; otherwise a short outage would
        // replace the user's login with the supervisor's.
        QCOMPARE(stored(ClientKeys::usuario), QStringLiteral("joao"));
        QCOMPARE(stored(ClientKeys::senha), QStringLiteral("1111"));

        // The dropped connection is scripted for every token request, so it has to be cleared
        // before the login can work again.
        server().clearOverrides();
        server().clearRequests();
        syncWait(provider()->get(kGroups, QStringLiteral("data")));
        QCOMPARE(paths(),
            (QList<QString> {
                QStringLiteral("POST /autenticar"), QStringLiteral("GET ") + kGroups }));
        QCOMPARE(server().requests()[0].json().at("usuario"), "joao");
    }

    // The reply has a field named token, but the client looks for accessToken. A 200 without it is
    // handled like a refused login: the supervisor's login takes over and no token is stored.
    void tokenReplyWithoutAccessToken()
    {
        server().override(backoffice::Override::json(QStringLiteral("POST"),
            QStringLiteral("/autenticar"), 200, vn::Json { { "data", { { "token", "x" } } } }));
        store(ClientKeys::usuario, QStringLiteral("joao"));
        QVERIFY(!failureOf(provider()->get(kGroups, QStringLiteral("data"))).isEmpty());
        QCOMPARE(stored(ClientKeys::usuario), QStringLiteral("supervisor"));
        QVERIFY(!stored(ClientKeys::token));
    }

    // A token far longer than a real one is refused as a reply without a token: not stored, not
    // sent; one found stored (put there before the limit) is not sent either.
    void oversizedToken_data()
    {
        QTest::addColumn<QString>("from"); // "reply" or "store"
        QTest::newRow("in the token reply") << "reply";
        QTest::newRow("found stored") << "store";
    }
    void oversizedToken()
    {
        QFETCH(QString, from);
        // Starts as a token valid for another hour and grows by kMaxTokenBytes characters, so it
        // is over the limit however long the first part is. Since it has not expired, its length
        // is what must keep it from being sent.
        const QString huge = jwtWithExp(QDateTime::currentSecsSinceEpoch() + 3600)
            + QString(int(APIAuthenticator::kMaxTokenBytes), u'x');
        if (from == u"reply") {
            server().override(
                backoffice::Override::json(QStringLiteral("POST"), QStringLiteral("/autenticar"),
                    200, vn::Json { { "data", { { "accessToken", huge.toStdString() } } } }));
            store(ClientKeys::usuario, QStringLiteral("joao"));
        } else {
            store(ClientKeys::token, huge);
        }
        // The text of the failure does not matter here; the call is made for the requests it
        // causes.
        failureOf(provider()->get(kGroups, QStringLiteral("data")));
        QVERIFY(!paths().isEmpty());
        QCOMPARE(paths().constLast(), QStringLiteral("GET ") + kGroups);
        QVERIFY(server().requests().last().authorization().isEmpty());
        if (from == u"reply") {
            QVERIFY(!stored(ClientKeys::token));
            QCOMPARE(stored(ClientKeys::usuario), QStringLiteral("supervisor"));
        }
    }

    // A full address, even one on the back-office itself, is requested by a client without
    // interceptors: no Authorization, no Content-Type and no login. Its failure leaves the stored
    // token alone, unlike a failure through the configured client.
    void absoluteUrlUsesTheBareClient()
    {
        const QString token = m_fixture->backoffice().token(QStringLiteral("supervisor"));
        store(ClientKeys::token, token);
        const QString url = m_fixture->backoffice().baseUrl() + QStringLiteral("/t/bare");
        server().override(backoffice::Override::error(
            QStringLiteral("GET"), QStringLiteral("/t/bare"), 500, QStringLiteral("falhou")));
        QVERIFY(failureOf(provider()->get(url, QStringLiteral("data"))).contains(u"500"));
        QCOMPARE(paths(), QList<QString> { QStringLiteral("GET /t/bare") });
        QVERIFY(server().requests()[0].authorization().isEmpty());
        QVERIFY(server().requests()[0].contentType().isEmpty());
        QCOMPARE(stored(ClientKeys::token), token);
    }

    // Calls the interceptor directly, so no data request is sent. An Authorization header that is
    // already set is neither replaced nor a cause for a login, while Content-Type is still added.
    void existingAuthorizationIsKept()
    {
        APIClientInterceptors interceptors(std::make_shared<APIAuthenticator>());
        vn::HttpRequest request;
        request.request.setRawHeader("Authorization", "Bearer fixo");
        syncWait(interceptors.onRequest(request));
        QCOMPARE(request.request.rawHeader("Authorization"), QByteArray("Bearer fixo"));
        QCOMPARE(request.request.rawHeader("Content-Type"), QByteArray("application/json"));
        QVERIFY(server().requests().isEmpty());
    }

    // The rows fix which statuses a method takes and how the key picks the result. A 201 is good
    // for POST but an invalid status for GET. An empty key returns the whole body, while a named
    // key needs an object and fails on a list or on plain text. With `ignore` set, the result is
    // null whatever the body held.
    void replyExport_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<QString>("result"); // JSON text, or "fail:" + failure text
        QTest::newRow("get 204") << "GET" << 204 << ""
                                 << "data" << false << "fail:invalid status 204";
        QTest::newRow("get 201") << "GET" << 201 << "{\"data\":1}"
                                 << "data" << false << "fail:invalid status 201";
        QTest::newRow("array with key")
            << "GET" << 200 << "[1,2]"
            << "data" << false << "fail:[_exportObjectData] >> cant export [1,2]";
        QTest::newRow("array without key") << "GET" << 200 << "[1,2]"
                                           << "" << false << "[1,2]";
        QTest::newRow("data null") << "GET" << 200 << "{\"data\":null}"
                                   << "data" << false << "null";
        QTest::newRow("text body")
            << "GET" << 200 << "ok"
            << "data" << false << "fail:[_exportObjectData] >> cant export ok";
        QTest::newRow("post ignored") << "POST" << 200 << "{\"data\":[1]}"
                                      << "data" << true << "null";
        QTest::newRow("post read") << "POST" << 201 << "{\"data\":[1]}"
                                   << "data" << false << "[1]";
        QTest::newRow("put read") << "PUT" << 200 << "{\"data\":{\"a\":1}}"
                                  << "data" << false << "{\"a\":1}";
        QTest::newRow("delete") << "DELETE" << 204 << ""
                                << "" << true << "null";
    }
    void replyExport()
    {
        QFETCH(QString, method);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, key);
        QFETCH(bool, ignore);
        QFETCH(QString, result);
        // A valid token keeps the login out of the way, so the scripted reply alone decides the
        // result.
        store(ClientKeys::token, m_fixture->backoffice().token(QStringLiteral("supervisor")));
        const QString path = QStringLiteral("/t/export");
        server().override(backoffice::Override::text(method, path, status, body));
        vn::test::LogCapture log;
        // Only the chosen branch is evaluated, so a single task is created. A QCoro task starts at
        // once, which is why the override and the log capture are set up before this line.
        QCoro::Task<vn::Json> task = method == u"GET" ? provider()->get(path, key)
            : method == u"POST" ? provider()->post(path, vn::Json::object(), key, ignore)
            : method == u"PUT"  ? provider()->put(path, vn::Json::object(), key, ignore)
                                : provider()->delete_(path);
        if (result.startsWith(u"fail:")) {
            // Skips the five characters of "fail:", leaving the exact failure text.
            const QString expected = result.mid(5);
            QCOMPARE(failureOf(std::move(task)), expected);
            QVERIFY(log.contains(
                QStringLiteral("[AppClient]>> ") + path + QLatin1Char('\n') + expected));
            // A refused status is also logged by itself, besides the entry that begins with the
            // path.
            if (expected.startsWith(u"invalid status"))
                QVERIFY(log.contains(QStringLiteral("[AppClient]>> ") + expected));
        } else {
            // dump() writes JSON without spaces, the form used in the result column.
            QCOMPARE(QString::fromStdString(syncWait(std::move(task)).dump()), result);
        }
    }

    void failedPostIsLoggedAndPassedOn()
    {
        vn::test::LogCapture log;
        server().override(backoffice::Override::error(QStringLiteral("POST"),
            QStringLiteral("/t/post"), 404, QStringLiteral("Mesa não encontrada")));
        try {
            // The last argument has a good reply's data ignored; a failure must still reach the
            // caller.
            syncWait(provider()->post(
                QStringLiteral("/t/post"), vn::Json::object(), QStringLiteral("data"), true));
            QFAIL("no failure");
        } catch (const vn::HttpError &e) {
            QCOMPARE(e.status(), std::optional<int>(404));
            QCOMPARE(QString::fromStdString(e.body()->at("Error").get<std::string>()),
                QStringLiteral("Mesa não encontrada"));
            QVERIFY(!e.text().contains(u"Bearer"));
        }
        QVERIFY(log.lines().join(u'|').contains(QStringLiteral("[AppClient]>> /t/post\n")));
        // Even a 404, which says nothing about the login, leaves no token stored.
        QVERIFY(!stored(ClientKeys::token));
    }

    void closedPortGivesNoReply()
    {
        // Listening on port 0 makes the system pick a free port; closing the probe gives it up
        // again, which yields an address where nothing listens.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const QString url = QStringLiteral("http://127.0.0.1:%1/x").arg(probe.serverPort());
        probe.close();
        try {
            syncWait(provider()->get(url, QStringLiteral("data")));
            QFAIL("no failure");
        } catch (const vn::HttpError &e) {
            QVERIFY(!e.hasReply());
            QVERIFY(!e.body());
        }
    }

    // exp is compared as a real: values far outside the 64-bit range of milliseconds keep their
    // meaning instead of wrapping.
    void tokenExpiry_data()
    {
        QTest::addColumn<QByteArray>("exp");
        QTest::addColumn<bool>("expired");
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QTest::newRow("a minute ago") << QByteArray::number(now - 60) << true;
        QTest::newRow("in an hour") << QByteArray::number(now + 3600) << false;
        QTest::newRow("in an hour, as a real") << QByteArray::number(now + 3600) + ".5" << false;
        QTest::newRow("1e303") << QByteArray("1e303") << false;
        QTest::newRow("-1e303") << QByteArray("-1e303") << true;
        // In milliseconds this is 9223372036854776000, 193 more than the largest signed 64-bit
        // integer; wrapped round, it would turn negative and look expired.
        QTest::newRow("beyond the 64-bit milliseconds") << QByteArray("9223372036854776") << false;
    }
    void tokenExpiry()
    {
        QFETCH(QByteArray, exp);
        QFETCH(bool, expired);
        // The clock is read again here, later than when the rows were built; margins of a minute
        // and an hour absorb the difference.
        QCOMPARE(APIAuthenticator::isExpired(jwtWithExpText(exp), QDateTime::currentDateTimeUtc()),
            expired);
    }

    void farFutureTokenIsSentWithoutRenewal()
    {
        store(ClientKeys::token, jwtWithExpText("1e303"));
        // The token's signature is made up, so the reply is scripted instead of left to the
        // back-office's own check of it.
        server().override(backoffice::Override::json(
            QStringLiteral("GET"), QStringLiteral("/t/far"), 200, { { "data", 1 } }));
        syncWait(provider()->get(QStringLiteral("/t/far"), QStringLiteral("data")));
        QCOMPARE(paths(), QList<QString> { QStringLiteral("GET /t/far") });
    }

    // Replies no back-office sends. Each fails its request with its own text while the process
    // goes on; the client takes no more than its limit of an endless body.
    void hostileReplies_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QString deep
            = QStringLiteral("JSON inválido: mais de 256 níveis de objetos e listas");
        const QString large = QStringLiteral("resposta maior que 64 MB");
        QTest::newRow("nested 70,000 deep") << "deep 200" << deep;
        QTest::newRow("nested deep in an error reply") << "deep 500" << deep;
        QTest::newRow("body that never ends") << "endless" << large;
        QTest::newRow("larger than the limit, by its length") << "announced" << large;
    }
    void hostileReplies()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        vn::test::HostilePeer peer;
        QString url;
        if (kind.startsWith(u"deep")) {
            // Through the configured client: the refusal drops the stored token as any failure.
            store(ClientKeys::token, m_fixture->backoffice().token(QStringLiteral("supervisor")));
            url = QStringLiteral("/t/deep");
            // These are opening brackets with no closing one. The nesting limit of 256 is passed
            // long before the text ends, so the refusal names the depth and not the missing
            // brackets.
            server().override(backoffice::Override::text(QStringLiteral("GET"), url,
                kind.endsWith(u"500") ? 500 : 200, QString(70'000, u'[')));
        } else if (kind == u"endless") {
            peer.answerEndlessly("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n",
                QByteArray(64 * 1024, ' '));
            url = peer.url(QStringLiteral("/endless"));
        } else {
            // The head announces 1,000,000,000 bytes but only six follow, so the refusal has to
            // come from the announced length, not from the bytes received.
            peer.answer("HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n", "[1,2,3");
            url = peer.url(QStringLiteral("/announced"));
        }
        const QString failure = failureOf(provider()->get(url, QStringLiteral("data")));
        QVERIFY2(failure.startsWith(QStringLiteral("Resposta recusada (") + reason + u')'),
            qPrintable(failure));
        // The failure text must not quote the body, which is 70,000 characters long here.
        QVERIFY(!failure.contains(u"[[["));
        if (kind.startsWith(u"deep")) {
            QVERIFY(!stored(ClientKeys::token));
        } else {
            // The peer learns of the hang-up a little after the request has failed, hence the
            // wait. It comes before the count is checked, as the peer may still be writing until
            // then.
            QTRY_COMPARE(peer.hangUps(), 1);
            // What the peer wrote past the limit sits in the loopback's buffers, never read.
            QVERIFY2(peer.bodyBytesWritten() < HttpClient::kMaxReplyBytes + unreadInFlightBytes(),
                qPrintable(QString::number(peer.bodyBytesWritten())));
        }
    }

    // A server that sends faster than a busy terminal reads (its loop held 20 ms in every 30, as
    // drawing a screen does): the client takes no more than its limit of an endless body, in
    // chunks or unframed, for a request with a body or without, at once or after a redirect.
    void floodedReplies_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<QString>("path");
        const QString flood = QStringLiteral("/flood");
        const QString redirect = QStringLiteral("/redirect");
        QTest::newRow("GET, chunked") << QByteArray("GET") << true << flood;
        QTest::newRow("GET, unframed") << QByteArray("GET") << false << flood;
        QTest::newRow("POST, chunked") << QByteArray("POST") << true << flood;
        QTest::newRow("GET, redirected") << QByteArray("GET") << true << redirect;
        QTest::newRow("POST, redirected") << QByteArray("POST") << true << redirect;
    }
    void floodedReplies()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, chunked);
        QFETCH(QString, path);
        const QByteArray piece(64 * 1024, ' ');
        // A chunk begins with its size in hexadecimal: 10000 is 65,536, the 64 * 1024 bytes of
        // `piece`. Changing the size of the piece means changing this text as well.
        vn::test::FloodPeer peer("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                + QByteArray(chunked ? "Transfer-Encoding: chunked\r\n" : ""),
            chunked ? "10000\r\n" + piece + "\r\n" : piece);
        // The sleep runs on the thread whose loop drives the request, leaving it about 10 ms in
        // every 30 to read.
        QTimer busy;
        connect(&busy, &QTimer::timeout, &busy, [] { QThread::msleep(20); });
        busy.start(30);
        const QString url = peer.url(path);
        const QString failure = failureOf(method == "GET"
                ? provider()->get(url, QStringLiteral("data"))
                : provider()->post(url, vn::Json { { "a", 1 } }, QStringLiteral("data"), false));
        busy.stop();
        QVERIFY2(failure.startsWith(QStringLiteral("Resposta recusada (resposta maior que 64 MB)")),
            qPrintable(failure));
        QTRY_COMPARE(peer.hangUps(), 1);
        // Beyond the limit: what sits in the loopback's buffers, never read.
        QVERIFY2(peer.bodyBytesWritten() < HttpClient::kMaxReplyBytes + unreadInFlightBytes(),
            qPrintable(QString::number(peer.bodyBytesWritten())));
    }

    void redirectsStayWithinTheOrigin()
    {
        // A tiny peer: "/same" redirects to its own "/ok", "/away" to the back-office.
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost, 0));
        // The back-office listens on a port of its own, which makes it another origin even on the
        // same host.
        const QString away = m_fixture->backoffice().baseUrl() + kGroups;
        connect(&peer, &QTcpServer::newConnection, &peer, [&peer, away] {
            QTcpSocket *socket = peer.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, away] {
                const QByteArray request = socket->readAll();
                QByteArray reply;
                // The space after the path marks its end, so a longer path with the same beginning
                // does not match. The Content-Length of 10 is the exact size of the body
                // {"data":1}.
                if (request.startsWith("GET /ok "))
                    reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                            "10\r\n\r\n{\"data\":1}";
                else if (request.startsWith("GET /same "))
                    reply = "HTTP/1.1 302 Found\r\nLocation: /ok\r\nContent-Length: 0\r\n\r\n";
                else
                    reply = "HTTP/1.1 302 Found\r\nLocation: " + away.toUtf8()
                        + "\r\nContent-Length: 0\r\n\r\n";
                socket->write(reply);
            });
        });
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(peer.serverPort());
        QCOMPARE(syncWait(provider()->get(base + QStringLiteral("/same"), QStringLiteral("data"))),
            vn::Json(1));
        QVERIFY(!failureOf(provider()->get(base + QStringLiteral("/away"), QStringLiteral("data")))
                     .isEmpty());
        // An empty request list shows that the redirect was refused before the back-office was
        // contacted, not after it had answered.
        QVERIFY(server().requests().isEmpty());
    }

    // Every request ends by the installation's time-out: a request the server took and never
    // answers, and one whose reply trickles in, fail as requests without a reply; 0 keeps none.
    void requestTimeout_data()
    {
        QTest::addColumn<QString>("peer"); // "held", "trickling" or "slow" (answers after 400 ms)
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("fails");
        QTest::newRow("held") << "held" << 300 << true;
        QTest::newRow("trickling reply") << "trickling" << 300 << true;
        QTest::newRow("slow, within the time-out") << "slow" << 3000 << false;
        QTest::newRow("slow, no time-out") << "slow" << 0 << false;
    }
    void requestTimeout()
    {
        QFETCH(QString, peer);
        QFETCH(int, timeoutMs);
        QFETCH(bool, fails);
        const InstallationSettings before = InstallationSettings::current();
        InstallationSettings shortened = before;
        shortened.requestTimeout = std::chrono::milliseconds(timeoutMs);
        InstallationSettings::setCurrent(shortened);
        // A failed check returns from the test at once; the guard still puts back the settings,
        // which later tests share.
        const auto restore = qScopeGuard([&before] { InstallationSettings::setCurrent(before); });

        // A peer that sends the head of its reply, then one byte of the body every 50 ms.
        QTcpServer trickler;
        QVERIFY(trickler.listen(QHostAddress::LocalHost, 0));
        connect(&trickler, &QTcpServer::newConnection, &trickler, [&trickler] {
            QTcpSocket *socket = trickler.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                // The head promises 100,000 bytes, which at one byte every 50 ms would take 5,000
                // s. Because something keeps arriving, a time-out restarted by each byte would
                // never run out; the limit has to cover the request as a whole.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                              "Content-Length: 100000\r\n\r\n");
                // The timer is a child of the socket, so the dripping ends when the socket is
                // deleted.
                auto *drip = new QTimer(socket);
                connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
                drip->start(50);
            });
        });

        QString url = QStringLiteral("/t/slow");
        if (peer == u"held")
            server().override(backoffice::Override::hold(QStringLiteral("GET"), url));
        else if (peer == u"trickling")
            url = QStringLiteral("http://127.0.0.1:%1/t").arg(trickler.serverPort());
        else
            server().delay({ QStringLiteral("GET"), url, 400 });
        // Set for all rows. In the held row the hold was set first for the same path and has to
        // prevail, since that row expects no reply.
        server().override(backoffice::Override::json(
            QStringLiteral("GET"), QStringLiteral("/t/slow"), 200, { { "data", 7 } }));
        // Both ways out check `fails`, so a row that gets a reply when it should time out, or the
        // reverse, does not pass unnoticed.
        try {
            const vn::Json answer = syncWait(provider()->get(url, QStringLiteral("data")));
            QVERIFY(!fails);
            QCOMPARE(answer, vn::Json(7));
        } catch (const vn::HttpError &e) {
            QVERIFY2(fails, qPrintable(e.text()));
            QVERIFY(!e.hasReply());
            QVERIFY(!e.body());
            // For 300 ms the text ends in "no reply within 0.3 s"; dividing as whole numbers would
            // give 0.
            QVERIFY2(e.text().endsWith(
                         QStringLiteral("-> no reply within %1 s").arg(double(timeoutMs) / 1000.0)),
                qPrintable(e.text()));
        }
    }
};

QTEST_GUILESS_MAIN(TestServerAccess)
#include "tst_server_access.moc"
