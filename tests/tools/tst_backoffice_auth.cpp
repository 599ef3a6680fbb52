// The back-office's logins, token rules and test hooks, over real HTTP.
#include "support/backoffice_fixture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QtTest>

using backoffice::Json;
using vn::test::BackofficeFixture;
using vn::test::HttpClient;

namespace {

// Decodes the middle part of a header.payload.signature token without checking the signature. A
// token without exactly three parts gives JSON null, and a payload that does not parse gives a
// discarded value instead of an exception.
Json payloadOf(const QString &token)
{
    const QStringList parts = token.split(u'.');
    if (parts.size() != 3)
        return Json();
    const QByteArray raw
        = QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding);
    return Json::parse(raw.toStdString(), nullptr, false);
}

// A null pointer is sent as JSON null, with its key still present, which is different from sending
// an empty string.
Json login(const char *usuario, const char *senha, const char *conta)
{
    return Json { { "usuario", usuario ? Json(usuario) : Json() },
        { "senha", senha ? Json(senha) : Json() }, { "conta", conta ? Json(conta) : Json() } };
}

} // namespace

// Each test talks to its own server through m_http, and also reaches into that server through
// m_fixture to change settings or read what it recorded. Slots ending in _data supply the rows for
// the slot of the same name.
class TestBackofficeAuth : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test and every data row, so overrides, token lifetimes and recorded
    // requests do not carry over. If the fixture reports a problem, the test function itself is
    // skipped.
    void init()
    {
        m_fixture = std::make_unique<BackofficeFixture>();
        QVERIFY2(m_fixture->problem().isEmpty(), qPrintable(m_fixture->problem()));
        m_http = std::make_unique<HttpClient>(m_fixture->baseUrl());
    }

    void authenticate_data()
    {
        QTest::addColumn<QByteArray>("usuario");
        QTest::addColumn<QByteArray>("senha");
        QTest::addColumn<QByteArray>("conta");
        QTest::addColumn<int>("status");
        QTest::newRow("supervisor, test spelling")
            << QByteArray("supervisor") << QByteArray("1234") << QByteArray("vatro_demo") << 200;
        QTest::newRow("supervisor, stored spelling")
            << QByteArray("SUPERVISOR") << QByteArray("1234") << QByteArray("vatro_demo") << 200;
        QTest::newRow("employee by identification")
            << QByteArray("ana") << QByteArray("2222") << QByteArray("vatro_demo") << 200;
        QTest::newRow("wrong password")
            << QByteArray("ana") << QByteArray("1111") << QByteArray("vatro_demo") << 401;
        // The password is the one that works for ana above, so this row shows that a valid code is
        // refused under another employee's name.
        QTest::newRow("another employee's code")
            << QByteArray("joao") << QByteArray("2222") << QByteArray("vatro_demo") << 401;
        QTest::newRow("inactive employee")
            << QByteArray("rita") << QByteArray("6666") << QByteArray("vatro_demo") << 401;
        QTest::newRow("wrong database")
            << QByteArray("supervisor") << QByteArray("1234") << QByteArray("outra") << 401;
        // A default-constructed QByteArray is null, not merely empty, and authenticate() relies on
        // that difference to send JSON null.
        QTest::newRow("null login")
            << QByteArray() << QByteArray() << QByteArray("vatro_demo") << 401;
    }

    void authenticate()
    {
        QFETCH(QByteArray, usuario);
        QFETCH(QByteArray, senha);
        QFETCH(QByteArray, conta);
        QFETCH(int, status);
        // The isNull() checks matter because constData() on a null QByteArray points to an empty
        // string, which would send "" in place of null.
        const auto reply = m_http->post(QStringLiteral("/autenticar"),
            login(usuario.isNull() ? nullptr : usuario.constData(),
                senha.isNull() ? nullptr : senha.constData(), conta.constData()));
        QCOMPARE(reply.status, status);
        const Json body = reply.json();
        // A refusal must still carry a JSON body with an error text. It has no token, so the
        // checks below do not apply.
        if (status != 200) {
            QVERIFY(body["Error"].is_string());
            return;
        }
        const QString token
            = QString::fromStdString(body["data"]["accessToken"].get<std::string>());
        const Json payload = payloadOf(token);
        QVERIFY(payload["exp"].is_number_integer());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The default lifetime has to exceed an hour, so a token taken at the start of a test does
        // not run out during it.
        QVERIFY(payload["exp"].get<qint64>() > now + 3600);
        // The token opens the other endpoints.
        QCOMPARE(m_http->get(QStringLiteral("/sistema/empresa"), token).status, 200);
    }

    void bodyIsJsonWhateverTheContentType()
    {
        // The JSON is serialised by hand and sent through send(), so that the content type can be
        // set to text/plain.
        const auto reply = m_http->send("POST", QStringLiteral("/autenticar"),
            QByteArray::fromStdString(login("supervisor", "1234", "vatro_demo").dump()), {},
            { { "Content-Type", "text/plain" } });
        QCOMPARE(reply.status, 200);
    }

    void concurrentTokensDiffer()
    {
        const QString a = m_fixture->token();
        const QString b = m_fixture->token();
        // Two tokens taken back to back must differ, and the requests below show that issuing the
        // second does not invalidate the first.
        QVERIFY(a != b);
        QCOMPARE(m_http->get(QStringLiteral("/sistema/empresa"), a).status, 200);
        QCOMPARE(m_http->get(QStringLiteral("/sistema/empresa"), b).status, 200);
    }

    void tokenRules_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("missing") << QString();
        QTest::newRow("not a JWT") << QStringLiteral("abc");
        // FORGED and EXPIRED are only markers. tokenRules() replaces them with real tokens, which
        // need the running server and so cannot be built as fixed row data.
        QTest::newRow("forged signature") << QStringLiteral("FORGED");
        QTest::newRow("expired") << QStringLiteral("EXPIRED");
    }

    void tokenRules()
    {
        QFETCH(QString, token);
        if (token == u"FORGED") {
            QString good = m_fixture->token();
            // Keeps the header and payload with their last dot and swaps only the signature: h.p.s
            // becomes h.p.AAAA. The refusal can then come only from the signature.
            token = good.left(good.lastIndexOf(u'.') + 1) + QStringLiteral("AAAA");
        } else if (token == u"EXPIRED") {
            // With a negative lifetime the login still succeeds, but the token's expiry already
            // lies ten seconds in the past, so no waiting is needed.
            m_fixture->server().setTokenLifetime(-10);
            token = QString::fromStdString(
                m_http->post(QStringLiteral("/autenticar"), login("ana", "2222", "vatro_demo"))
                    .json()["data"]["accessToken"]
                    .get<std::string>());
            QVERIFY(payloadOf(token)["exp"].get<qint64>() < QDateTime::currentSecsSinceEpoch());
        }
        const auto refused = m_http->get(QStringLiteral("/sistema/empresa"), token);
        QCOMPARE(refused.status, 401);
        QVERIFY(refused.json()["Error"].is_string());

        // The same token that was just refused must now be accepted, even when it is missing or is
        // not a JWT, because the server no longer asks for one.
        m_fixture->server().setTokenRequired(false);
        QCOMPARE(m_http->get(QStringLiteral("/sistema/empresa"), token).status, 200);
    }

    void shortLifetimeExpires()
    {
        // The lifetime must be set before the token is taken, since it is the login that fixes the
        // expiry.
        m_fixture->server().setTokenLifetime(1);
        const QString token = m_fixture->token(QStringLiteral("ana"));
        QCOMPARE(m_http->get(QStringLiteral("/sistema/empresa"), token).status, 200);
        // The request is sent again on each poll until the answer turns to 401, so the test waits
        // no longer than the expiry takes, with four seconds as the limit.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_http->get(QStringLiteral("/sistema/empresa"), token).status, 401, 4000);
    }

    void recordsRequestsInOrder()
    {
        const QString token = m_fixture->token();
        m_http->post(QStringLiteral("/autenticar"), login("ana", "2222", "vatro_demo"));
        m_http->get(
            QStringLiteral("/__test/reply/list?inativo=false&Top=100&Filtro=caf%C3%A9"), token);
        m_http->del(QStringLiteral("/__test/reply/object"), token);

        const auto recorded = m_fixture->server().requests();
        // Three, although token() was called first: getting a token through the fixture does not
        // add to the record.
        QCOMPARE(recorded.size(), 3);
        QCOMPARE(recorded[0].method, QStringLiteral("POST"));
        QCOMPARE(recorded[0].path, QStringLiteral("/autenticar"));
        QVERIFY(recorded[0].authorization().isEmpty());
        QCOMPARE(recorded[0].contentType(), QByteArray("application/json"));
        QCOMPARE(recorded[0].json()["usuario"], Json("ana"));
        QCOMPARE(recorded[1].path, QStringLiteral("/__test/reply/list"));
        // The query is kept as sent, still percent-encoded, so caf%C3%A9 is not decoded to an
        // accented letter.
        QCOMPARE(recorded[1].query, QStringLiteral("inativo=false&Top=100&Filtro=caf%C3%A9"));
        QCOMPARE(recorded[1].authorization(), "Bearer " + token.toLatin1());
        QCOMPARE(recorded[1].status, 200);
        QCOMPARE(recorded[2].method, QStringLiteral("DELETE"));

        // The same list over HTTP; control requests are not recorded.
        const Json listed = m_http->get(QStringLiteral("/__test/requests")).json()["data"];
        // The cast matches the type of the JSON size, since QCOMPARE needs both sides to have the
        // same type.
        QCOMPARE(listed.size(), size_t(3));
        QCOMPARE(listed[1]["query"], Json("inativo=false&Top=100&Filtro=caf%C3%A9"));
        m_http->del(QStringLiteral("/__test/requests"));
        // The DELETE over HTTP empties the same record that requests() reads in process.
        QVERIFY(m_fixture->server().requests().isEmpty());
    }

    void overrides()
    {
        using backoffice::Override;
        const QString token = m_fixture->token();
        auto &server = m_fixture->server();
        server.override(Override::error(QStringLiteral("GET"), QStringLiteral("/sistema/empresa"),
            500, QStringLiteral("Falha simulada"), 2));
        // The override was given a count of 2, so two requests fail and the third, after the loop,
        // reaches the normal handler again.
        for (int i = 0; i < 2; ++i) {
            const auto r = m_http->get(QStringLiteral("/sistema/empresa"), token);
            QCOMPARE(r.status, 500);
            QCOMPARE(r.json()["Error"], Json("Falha simulada"));
        }
        QCOMPARE(m_http->get(QStringLiteral("/sistema/empresa"), token).status, 200);

        // Plain text, and a connection dropped without a reply; an override needs no token.
        server.override(Override::text(
            {}, QStringLiteral("/sistema/configuracao"), 503, QStringLiteral("fora do ar"), 1));
        // The override was set with an empty method, which matches this GET.
        const auto text = m_http->get(QStringLiteral("/sistema/configuracao"));
        QCOMPARE(text.status, 503);
        QCOMPARE(text.body, QByteArray("fora do ar"));
        // (The network client resends a request once when a kept-alive connection drops, so the
        // override must outlast that retry.)
        server.override(Override::drop(QStringLiteral("POST"), QStringLiteral("/autenticar")));
        // Status 0 is how the client reports that no HTTP reply arrived. The server's own record
        // shows 0 for the dropped request too.
        QCOMPARE(
            m_http->post(QStringLiteral("/autenticar"), login("ana", "2222", "vatro_demo")).status,
            0);
        QCOMPARE(server.requests().constLast().status, 0);
        // The drop was set without a count, so it stays in force until it is cleared, and the
        // login below then works again.
        server.clearOverrides();
        QCOMPARE(
            m_http->post(QStringLiteral("/autenticar"), login("ana", "2222", "vatro_demo")).status,
            200);

        // Over HTTP, matching the query too.
        const auto set = m_http->post(QStringLiteral("/__test/overrides"),
            Json { { "method", "GET" }, { "path", "/__test/reply/list?Modulo=notafiscal" },
                { "status", 200 }, { "body", Json { { "data", Json::array() } } } });
        QCOMPARE(set.status, 204);
        // The override's path includes a query, so only Modulo=notafiscal gets the empty array.
        // Modulo=orcamento on the same path still gets the ordinary list, which is not empty.
        QCOMPARE(m_http->get(QStringLiteral("/__test/reply/list?Modulo=notafiscal"), token)
                     .json()["data"],
            Json::array());
        QVERIFY(!m_http->get(QStringLiteral("/__test/reply/list?Modulo=orcamento"), token)
                     .json()["data"]
                     .empty());
        m_http->del(QStringLiteral("/__test/overrides"));
        // With the override deleted, the same request returns the ordinary list again, which shows
        // that the empty array came from the override alone.
        QVERIFY(!m_http->get(QStringLiteral("/__test/reply/list?Modulo=notafiscal"), token)
                     .json()["data"]
                     .empty());
    }

    // Over HTTP: the request is taken (and recorded) and never answered.
    void heldRequestsAreNeverAnswered()
    {
        auto &server = m_fixture->server();
        // No method is given, and the hold still applies to the GET sent below.
        QCOMPARE(m_http
                     ->post(QStringLiteral("/__test/overrides"),
                         Json { { "path", "/__test/reply/object" }, { "hold", true } })
                     .status,
            204);
        QNetworkAccessManager manager;
        QNetworkRequest request(
            QUrl(m_fixture->baseUrl() + QStringLiteral("/__test/reply/object")));
        // The server will not end this request, so the client has to. The 300 ms limit falls well
        // inside the five seconds the spy waits.
        request.setTransferTimeout(300);
        // Declared after the manager so that it is destroyed first. In the other order the manager
        // would delete the reply as its child, and the pointer would then delete it again.
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QVERIFY(reply->error() != QNetworkReply::NoError);
        // An absent status attribute proves that no response header arrived, so the error is the
        // client's own timeout and not an HTTP error reply.
        QVERIFY(!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
        QCOMPARE(server.requests().constLast().path, QStringLiteral("/__test/reply/object"));
        // The request is in the record even though it was not answered, and its status stays 0.
        QCOMPARE(server.requests().constLast().status, 0);
        m_http->del(QStringLiteral("/__test/overrides"));
    }

    void delaysLetLaterRequestsOvertake()
    {
        auto &server = m_fixture->server();
        // Holds back one request for n=1 by 400 ms. The query is part of the match, so n=2 is not
        // delayed.
        server.delay({ QStringLiteral("GET"), QStringLiteral("/__test/reply/list?n=1"), 400, 1 });
        QNetworkAccessManager manager;
        QStringList finished;
        // Sends without waiting, so that two requests can be open at once. Each reply appends its
        // query and status on finishing, such as n=2:200, so the list shows the order of
        // completion.
        const auto send = [&](const QString &query) {
            QNetworkRequest request(
                QUrl(m_fixture->baseUrl() + QStringLiteral("/__test/reply/list?") + query));
            request.setRawHeader("Authorization", "Bearer " + m_fixture->token().toUtf8());
            QNetworkReply *reply = manager.get(request);
            // The reply and query are captured by value because they are used after send() has
            // returned. The list is captured by reference and is local to the test, so both
            // replies must finish before the test ends.
            connect(reply, &QNetworkReply::finished, this, [reply, query, &finished] {
                finished.append(query + u':'
                    + QString::number(
                        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()));
                reply->deleteLater();
            });
        };
        send(QStringLiteral("n=1"));
        // The second request goes out only once the server has recorded the first. Otherwise n=2
        // could simply arrive first, and the order below would prove nothing about the delay.
        QTRY_COMPARE(server.requests().size(), 1);
        send(QStringLiteral("n=2"));
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(finished, QStringList({ QStringLiteral("n=2:200"), QStringLiteral("n=1:200") }));

        // Over HTTP as well.
        QCOMPARE(m_http
                     ->post(QStringLiteral("/__test/delays"),
                         Json { { "path", "/__test/reply/object" }, { "milliseconds", 300 },
                             { "times", 1 } })
                     .status,
            204);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(
            m_http->get(QStringLiteral("/__test/reply/object"), m_fixture->token()).status, 200);
        // Only a lower bound is checked, since a slow machine may take longer. Fetching the token
        // falls inside the measured time as well, which can only lengthen it.
        QVERIFY(clock.elapsed() >= 300);
        QCOMPARE(m_http->del(QStringLiteral("/__test/delays")).status, 204);
    }

    // Rows that expect object, array or null check only the kind of value under "data". The others
    // compare the whole body byte for byte, which also covers replies that are empty or plain
    // text.
    void genericReplies_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("expected"); // the body, or a JSON kind under "data"
        QTest::newRow("object") << QStringLiteral("/__test/reply/object") << 200
                                << QByteArray("object");
        QTest::newRow("list") << QStringLiteral("/__test/reply/list") << 200 << QByteArray("array");
        QTest::newRow("null") << QStringLiteral("/__test/reply/null") << 200 << QByteArray("null");
        QTest::newRow("no data") << QStringLiteral("/__test/reply/nodata") << 200
                                 << QByteArray("{\"resultado\":\"sem data\"}");
        QTest::newRow("204") << QStringLiteral("/__test/reply/status/204") << 204 << QByteArray("");
        QTest::newRow("201") << QStringLiteral("/__test/reply/status/201") << 201
                             << QByteArray("object");
        QTest::newRow("404") << QStringLiteral("/__test/reply/status/404") << 404
                             << QByteArray("{\"Error\":\"Erro de teste 404\"}");
        QTest::newRow("500") << QStringLiteral("/__test/reply/status/500") << 500
                             << QByteArray("Erro interno do servidor");
    }

    void genericReplies()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, expected);
        const auto r = m_http->get(path, m_fixture->token());
        QCOMPARE(r.status, status);
        const Json body = r.json();
        // type_name() returns the JSON kind as text, so it can be compared directly with the word
        // in the row.
        if (expected == "object" || expected == "array" || expected == "null")
            QCOMPARE(QByteArray(body["data"].type_name()), expected);
        else
            QCOMPARE(r.body, expected);
    }

    void echoAndReset()
    {
        const QString token = m_fixture->token();
        // The key b comes before a, and 1.0 is a float, so the exact comparison below fails if the
        // echo sorts keys or shortens 1.0 to 1.
        const Json sent = Json { { "b", 1.0 }, { "a", Json::array({ 1, "x" }) } };
        QCOMPARE(m_http->post(QStringLiteral("/__test/reply/echo"), sent, token).body,
            QByteArray(R"({"data":{"b":1.0,"a":[1,"x"]}})"));
        // A body nested 70,000 deep is no JSON to it: refused, and the server goes on.
        const QByteArray deep = QByteArray(70'000, '[') + QByteArray(70'000, ']');
        // The brackets balance, 70,000 opening and 70,000 closing, so it is the depth and not a
        // syntax error that leads to the null.
        QCOMPARE(m_http->send("POST", QStringLiteral("/__test/reply/echo"), deep, token).body,
            QByteArray(R"({"data":null})"));

        auto &server = m_fixture->server();
        // Spoils both the stored data and a setting, so the checks after the reset show that each
        // is restored: two empresas again, and a positive token lifetime.
        server.state().empresas.clear();
        server.setTokenLifetime(-1);
        QCOMPARE(m_http->post(QStringLiteral("/__test/reset"), Json::object()).status, 204);
        QCOMPARE(server.state().empresas.size(), size_t(2));
        QVERIFY(server.tokenLifetime() > 0);
    }

    void supervisorPasswordSetting()
    {
        // The password is an option given when the server is built, so this test needs a second
        // fixture and client beside the ones from init().
        backoffice::Options options;
        options.supervisorPassword = QStringLiteral("9999");
        BackofficeFixture other(options);
        HttpClient http(other.baseUrl());
        QCOMPARE(http.post(QStringLiteral("/autenticar"), login("supervisor", "9999", "vatro_demo"))
                     .status,
            200);
        // The configured password replaces the default one and does not merely add to it, so 1234
        // no longer works.
        QCOMPARE(http.post(QStringLiteral("/autenticar"), login("supervisor", "1234", "vatro_demo"))
                     .status,
            401);
        // The supervisor person is found by the same code (the supervisor fallback of the access
        // checks).
        QCOMPARE(http.post(QStringLiteral("/vendas/venda/identificarVendedor"),
                         Json { { "identificacao", "9999" } }, other.token())
                     .json()["data"][0]["id"],
            Json(2));
    }

    void unreachableAfterClose()
    {
        auto &server = m_fixture->server();
        // The port is read before closing because m_http keeps the original base URL. Listening on
        // the same number again lets that client reach the server without being rebuilt.
        const quint16 port = server.port();
        server.close();
        QCOMPARE(m_http->get(QStringLiteral("/sistema/empresa"), m_fixture->token()).status, 0);
        // listen() returns the port it obtained, so this fails if the old port could not be taken
        // again.
        QCOMPARE(server.listen(port), port);
        QCOMPARE(m_http->get(QStringLiteral("/sistema/empresa"), m_fixture->token()).status, 200);
    }

private:
    std::unique_ptr<BackofficeFixture> m_fixture;
    // Declared after the fixture, so the client is destroyed before the server it talks to.
    std::unique_ptr<HttpClient> m_http;
};

// Provides main() with an application object, which the network classes and the event-loop waits
// need. The include below brings in the meta-object code, required because the Q_OBJECT class is
// defined in a .cpp.
QTEST_MAIN(TestBackofficeAuth)
#include "tst_backoffice_auth.moc"
