/*
 * Sends requests through EndPoint to the fixture's test server and checks what the caller gets: a
 * list of records or raw JSON, or an ErrorMapError whose map describes the failure. Tests use the
 * server's ready-made replies or override one path, run the coroutine to its end with syncWait,
 * and compare the list, the map or the captured log. One fixture serves the whole run and is reset
 * before each test. The client provider in the service registry and the local store are shared
 * too, so the tests that change them put them back or clear them.
 */
#include "app/core/storage/memory.h"
#include "app/core/utils/end_point.h"
#include "app/core/utils/service_registry.h"
#include "shared/data/client_memory.h"
#include "shared/models/produto_grupo.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QTcpServer>
#include <QtTest>

using namespace vn;

using vn::test::syncWait;

namespace {

// Just the parser is set, the other options keep their defaults. Tests that need one more option
// change a copy.
const VRequestOptions<ProdutoGrupo> kTypedGet { .fromJson = &ProdutoGrupo::fromJson };

// Runs a request that is expected to fail and gives its error map. Success gives a JSON string
// instead of an object, so a caller's at() throws or its text comparison fails. Exceptions other
// than ErrorMapError pass through to the caller.
template<typename T> vn::Json errorMapOf(QCoro::Task<QList<T>> task)
{
    try {
        syncWait(std::move(task));
    } catch (const vn::ErrorMapError &e) {
        return e.map();
    }
    return vn::Json("<no error map>");
}

QString text(const vn::Json &j)
{
    // Compact text in the map's own key order, so comparisons made with it also fix the order of
    // the keys.
    return QString::fromStdString(j.dump());
}

} // namespace

class TestEndPoint : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;
    backoffice::Server &server() { return m_fixture->server(); }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<vn::test::ServerAccessFixture>();
        // The store needs this adapter to hold ProdutoGrupo records, which the offline test puts
        // into a box. It is registered here, once for the run, not in init().
        vn::localStore().registerAdapter(std::make_shared<ProdutoGrupoAdapter>());
    }
    void init() { m_fixture->reset(); }

    void typedGetReadsEveryRecord()
    {
        const auto groups
            = syncWait(EndPoint(QStringLiteral("/estoque/grupoproduto")).get(kTypedGet));
        QVERIFY(groups.size() > 1);
        QVERIFY(groups.first().descricao.has_value());
    }

    void typedGetOfOneObject()
    {
        const auto list = syncWait(EndPoint(QStringLiteral("/__test/reply/object")).get(kTypedGet));
        // A single object in the reply is wrapped, so callers handle a list in either case.
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().id, std::optional<qint64>(1));
    }

    void exportKeyEmptyTakesTheWholeBody()
    {
        auto options = kTypedGet;
        options.exportKey = QString();
        // The reply has no "data" key. Its top level is the record itself, which this export key
        // makes get() read.
        server().override(backoffice::Override::json(QStringLiteral("GET"),
            QStringLiteral("/t/whole"), 200, vn::Json { { "id", 9 }, { "descricao", "Bebidas" } }));
        const auto list = syncWait(EndPoint(QStringLiteral("/t/whole")).get(options));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().descricao, std::optional<QString>(QStringLiteral("Bebidas")));
    }

    void untypedPostAndDeleteGiveOneNull()
    {
        vn::test::LogCapture log;
        const auto posted = syncWait(
            EndPoint(QStringLiteral("/__test/reply/object")).post(VRequestOptions<vn::Json> {}));
        // The server does send an object, but with default options a POST or DELETE does not hand
        // it on: the caller gets a list holding one JSON null, not an empty list.
        QCOMPARE(posted.size(), 1);
        QVERIFY(posted.first().is_null());
        const auto deleted = syncWait(EndPoint(QStringLiteral("/__test/reply/object")).delete_());
        QCOMPARE(deleted.size(), 1);
        QVERIFY(deleted.first().is_null());
        // One line for the POST and one for the DELETE, so the capture has to start before both.
        QCOMPARE(log.count(QStringLiteral("[handler]>> return data as special type Null")), 2);
    }

    void untypedListIsKept()
    {
        const auto list = syncWait(EndPoint(QStringLiteral("/__test/reply/list")).get());
        QVERIFY(list.size() > 1);
        // Without a parser the elements stay raw JSON objects.
        QVERIFY(list.first().is_object());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("expected"); // the error map as JSON text
        // The same path succeeds with a typed GET. A POST drops the body by default, and the null
        // left in its place cannot be turned into a record.
        QTest::newRow("typed post with default ignore")
            << "/__test/reply/object"
            << "POST"
            << "{\"debugMessage\":\"type 'Null' is not a subtype of type 'List' or "
               "'Map'\",\"status\":500}";
        QTest::newRow("data null") << "/__test/reply/null"
                                   << "GET"
                                   << "{\"debugMessage\":\"type 'Null' is not a subtype of type "
                                      "'List' or 'Map'\",\"status\":500}";
        // "HTTP 404" is a marker for failures(), not an error map. It selects the checks for a
        // failed status, and the number after the blank is the status expected.
        QTest::newRow("404 with Error") << "/__test/reply/status/404"
                                        << "GET"
                                        << "HTTP 404";
        QTest::newRow("500 plain text") << "/__test/reply/status/500"
                                        << "GET"
                                        << "HTTP 500";
        QTest::newRow("204 on get") << "/__test/reply/status/204"
                                    << "GET"
                                    << "{\"debugMessage\":\"invalid status 204\",\"status\":500}";
        // Also a marker: the message is checked by its beginning alone.
        QTest::newRow("no data key") << "/__test/reply/nodata"
                                     << "GET"
                                     << "NODATA";
    }
    void failures()
    {
        QFETCH(QString, path);
        QFETCH(QString, method);
        QFETCH(QString, expected);
        const EndPoint endPoint(path);
        const vn::Json map = method == u"POST" ? errorMapOf(endPoint.post(kTypedGet))
                                               : errorMapOf(endPoint.get(kTypedGet));
        if (expected.startsWith(u"HTTP ")) {
            // mid(5) skips "HTTP ", so "HTTP 404" gives 404.
            const int status = expected.mid(5).toInt();
            const auto reply = server().requests().last();
            QCOMPARE(map.at("status").get<int>(), status);
            // The message comes first in the map, which matters wherever the map is shown as text.
            QCOMPARE(QString::fromStdString(map.begin().key()), QStringLiteral("message"));
            const QString debug = QString::fromStdString(map.at("debugMessage").get<std::string>());
            QVERIFY2(debug.startsWith(path + QStringLiteral(" -- ")), qPrintable(debug));
            // The 404 reply is JSON with an "Error" text, which becomes the message. The 500 reply
            // is plain text, so the message is null and the text appears in debugMessage alone.
            if (status == 404) {
                QVERIFY(map.at("message").is_string());
                QVERIFY(debug.contains(u"{\"Error\":"));
            } else {
                QVERIFY(map.at("message").is_null());
                QVERIFY(!debug.contains(u'{'));
            }
            // A failed request through the configured client drops the stored token.
            QVERIFY(!syncWait(ClientMemory::read(ClientKeys::token)));
        } else if (expected == u"NODATA") {
            QCOMPARE(map.at("status").get<int>(), 500);
            QVERIFY(QString::fromStdString(map.at("debugMessage").get<std::string>())
                        .startsWith(u"[_exportObjectData] >> cant export "));
        } else {
            QCOMPARE(text(map), expected);
        }
    }

    // No reply: a server that cannot be reached, or a reply cut off after its 200 head.
    void unreachableServer_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("closed port") << false;
        QTest::newRow("reply cut") << true;
    }
    void unreachableServer()
    {
        QFETCH(bool, cut);
        QTcpServer probe;
        // Port 0 lets the system pick a free port. Closing the probe afterwards leaves a port
        // number on which nothing listens, so the connection fails at once.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        QString url = QStringLiteral("http://127.0.0.1:%1/x").arg(probe.serverPort());
        probe.close();
        if (cut) {
            // A path on the fixture's server replaces the full URL. The override breaks the reply
            // off after its head.
            url = QStringLiteral("/t/cortada");
            server().override(backoffice::Override::cut(QStringLiteral("GET"), url));
        }
        const vn::Json map = errorMapOf(EndPoint(url).get(kTypedGet));
        // Both rows expect the same map. Even the cut reply, whose 200 had arrived, reports a null
        // status and "null" for the body.
        QCOMPARE(text(map),
            QStringLiteral("{\"message\":null,\"debugMessage\":\"") + url
                + QStringLiteral(" -- null\",\"status\":null}"));
    }

    // A status with an empty body: the body's text form is "" ("null" stands for no reply).
    void emptyErrorBodyIsAnEmptyText()
    {
        server().override(backoffice::Override::text(
            QStringLiteral("GET"), QStringLiteral("/t/vazio"), 500, QString()));
        // Nothing follows the separator in debugMessage, and the status is the server's 500. With
        // no reply at all both places would say null.
        QCOMPARE(text(errorMapOf(EndPoint(QStringLiteral("/t/vazio")).get(kTypedGet))),
            QStringLiteral(R"({"message":null,"debugMessage":"/t/vazio -- ","status":500})"));
    }

    // A refused reply is a failure with its own text, not a body to show.
    void refusedReplyGivesItsReason()
    {
        // 300 opening brackets nest deeper than the 256 levels named in the refusal. The server
        // answers 200, yet the map reports status 500.
        server().override(backoffice::Override::text(
            QStringLiteral("GET"), QStringLiteral("/t/fundo"), 200, QString(300, u'[')));
        const vn::Json map = errorMapOf(EndPoint(QStringLiteral("/t/fundo")).get(kTypedGet));
        QCOMPARE(map.at("status").get<int>(), 500);
        const QString debug = QString::fromStdString(map.at("debugMessage").get<std::string>());
        QVERIFY2(debug.startsWith(u"Resposta recusada (JSON inválido: mais de 256 níveis"),
            qPrintable(debug));
        QVERIFY(debug.endsWith(u"/t/fundo"));
    }

    // A server's long texts reach the error map, the dialog and the log cut to what a person
    // reads, with their length told: a 5 MB error page, a 5 MB "Error", a 28 MB page in a 200
    // reply where JSON was expected.
    void longServerTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("asError"); // the text under "Error" of a JSON object
        QTest::addColumn<QString>("key"); // of the map that holds the text
        QTest::newRow("error page") << 500 << false << "debugMessage";
        QTest::newRow("error message") << 500 << true << "message";
        QTest::newRow("page instead of JSON") << 200 << false << "debugMessage";
    }
    void longServerTexts()
    {
        QFETCH(int, status);
        QFETCH(bool, asError);
        QFETCH(QString, key);
        const qsizetype length = 5'000'000;
        const QString page = QString(length, u'x');
        const QString path = QStringLiteral("/t/longo");
        // error() puts the text under "Error" of a JSON object, text() sends it as the whole body.
        // The two reach different keys of the map.
        if (asError)
            server().override(
                backoffice::Override::error(QStringLiteral("GET"), path, status, page));
        else
            server().override(
                backoffice::Override::text(QStringLiteral("GET"), path, status, page));
        vn::test::LogCapture log;
        vn::Json map;
        try {
            syncWait(EndPoint(path).get(kTypedGet));
            QFAIL("no failure");
        } catch (const vn::ErrorMapError &e) {
            // Copied out because the exception ends with this block and the checks below still
            // need the map.
            map = e.map();
            // The factor 3 leaves room for the path, the keys and the length note around a cut
            // text, while 5,000,000 characters would far exceed it.
            QVERIFY2(e.text().size() < 3 * kMaxShownReplyChars, qPrintable(e.text().left(200)));
        }
        const QString shown = QString::fromStdString(map.at(key.toStdString()).get<std::string>());
        // The note gives the full length, not the cut one: the text ends in "… (5000000
        // caracteres)".
        QVERIFY2(shown.endsWith(QStringLiteral("… (%1 caracteres)").arg(length)),
            qPrintable(shown.right(80)));
        // Guards the other side: the cut must still leave kMaxShownReplyChars characters of the
        // text.
        QVERIFY(shown.contains(QString(kMaxShownReplyChars, u'x')));
        for (const QString &line : log.lines())
            QVERIFY2(line.size() < 3 * kMaxShownReplyChars, qPrintable(line.left(200)));
    }

    void oneBadElementFailsTheWholeList()
    {
        // The first element is valid, the second has text where id needs a number. No partial list
        // comes back, and the message names the field that failed.
        server().override(backoffice::Override::json(QStringLiteral("GET"),
            QStringLiteral("/t/mixed"), 200,
            vn::Json { { "data", vn::Json::array({ { { "id", 1 } }, { { "id", "dois" } } }) } }));
        const vn::Json map = errorMapOf(EndPoint(QStringLiteral("/t/mixed")).get(kTypedGet));
        QCOMPARE(map.at("status").get<int>(), 500);
        QVERIFY(QString::fromStdString(map.at("debugMessage").get<std::string>())
                    .contains(u"ProdutoGrupo.id"));
    }

    void unregisteredProviderFailsUnchanged()
    {
        auto &registry = vn::ServiceRegistry::instance();
        // Kept so that the same provider instance can be registered again, as later tests send
        // their requests through it.
        const auto saved = registry.get<AppClientProvider>();
        registry.unregister<AppClientProvider>();
        // Becomes true just for a vn::Error that is not an ErrorMapError: a missing provider must
        // not be turned into an error map.
        bool plainError = false;
        try {
            syncWait(EndPoint(QStringLiteral("/estoque/grupoproduto")).get(kTypedGet));
        } catch (const vn::ErrorMapError &) {
        } catch (const vn::Error &) {
            plainError = true;
        }
        // Comes before the check, because a failing QVERIFY returns at once and would leave the
        // registry without its provider.
        registry.registerInstance<AppClientProvider>(saved);
        QVERIFY(plainError);
    }

    void offlineBoxAnswersAFailedRead()
    {
        auto box = syncWait(vn::localStore().openBox(QStringLiteral("produtoGrupo-offline")));
        ProdutoGrupo kept;
        kept.id = 77;
        kept.descricao = QStringLiteral("Guardado");
        // The record carries id 77, which the server's failing reply cannot supply, so finding it
        // in the result shows that it came from the box.
        syncWait(box->put(vn::BoxKey(QStringLiteral("g77")), vn::BoxValue::fromRecord(kept)));
        vn::test::LogCapture log;
        server().override(backoffice::Override::text(QStringLiteral("GET"),
            QStringLiteral("/t/offline"), 500, QStringLiteral("fora do ar")));
        const auto list = syncWait(EndPoint(QStringLiteral("/t/offline")).get(kTypedGet));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().id, std::optional<qint64>(77));
        // The fallback hides the failure from the caller, so the warning in the log is what tells
        // of it.
        QVERIFY(log.contains(QStringLiteral(
            "[memoryHandle]>> WARNING \nHandleRequestResponse<ProdutoGrupo>\n from memory ---->")));
        // A failed write goes straight to the error map, whatever the offline box holds.
        server().override(backoffice::Override::text(QStringLiteral("POST"),
            QStringLiteral("/t/offline"), 500, QStringLiteral("fora do ar")));
        auto write = kTypedGet;
        // A typed POST with default options fails even on a good reply. With the reply read, the
        // server's 500 is the cause of this failure.
        write.ignoreResponse = false;
        QCOMPARE(
            errorMapOf(EndPoint(QStringLiteral("/t/offline")).post(write)).at("status").get<int>(),
            500);
        syncWait(SyncRepository::boxByType<ProdutoGrupo>().clear());
        // With the box cleared the same GET fails again. errorMapOf gives a string just when
        // nothing was thrown, so a map that is not a string proves the failure.
        QVERIFY(!errorMapOf(EndPoint(QStringLiteral("/t/offline")).get(kTypedGet)).is_string());
    }
};

// No widgets are used, so a core application with its event loop is enough.
QTEST_GUILESS_MAIN(TestEndPoint)
#include "tst_end_point.moc"
