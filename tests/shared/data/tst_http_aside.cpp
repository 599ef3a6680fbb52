/*
 * Checks that requests sent through HttpAside go out and are answered while the caller's event
 * loop stands still, and that replies and failures come back to the caller. ServerThread keeps the
 * test back-office on a thread of its own: run() carries work there and waits, while answered()
 * and handled() use a semaphore and a mutex instead. sendInto() starts a request and records its
 * end in an Outcome. Each test makes its own QCoreApplication, because one of them ends the
 * application in the middle of a request.
 */
#include "backoffice/server.h"
#include "shared/core/detach.h"
#include "shared/data/http_aside.h"
#include "support/sync_wait.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

using namespace vn;
using vn::test::syncWait;

namespace {

// The back-office on a thread of its own: it answers while the test's own loop stands still.
class ServerThread
{
public:
    ServerThread()
    {
        // An object can be moved only from the thread it lives on, here the creating one. From
        // then on, calls invoked on m_context run on m_thread.
        m_context.moveToThread(&m_thread);
        m_thread.start();
        run([this] {
            // Created inside run(), so the server belongs to m_thread.
            m_server = new backoffice::Server;
            m_server->listen(0);
            // The direct connection runs this on the server's thread as the signal is emitted. The
            // request is appended before the semaphore is released, so a caller that got past
            // answered() finds it in handled().
            QObject::connect(
                m_server, &backoffice::Server::requestHandled, m_server,
                [this](const backoffice::RecordedRequest &request) {
                    {
                        const QMutexLocker lock(&m_mutex);
                        m_handled.append(request);
                    }
                    m_answered.release();
                },
                Qt::DirectConnection);
        });
    }
    ~ServerThread()
    {
        // The server is deleted on its own thread while that thread's loop still turns; after
        // quit() this blocking call would have nobody to run it.
        run([this] { delete m_server; });
        m_thread.quit();
        m_thread.wait();
    }

    // Runs `work` on the server's thread and waits for it.
    void run(std::function<void()> work)
    {
        // Must not be reached from the server's thread itself, where a blocking queued call
        // deadlocks. Because the caller waits, `work` may capture its locals by reference.
        QMetaObject::invokeMethod(&m_context, std::move(work), Qt::BlockingQueuedConnection);
    }
    QString url(const QString &path)
    {
        QString base;
        run([&] { base = m_server->baseUrl(); });
        return base + path;
    }
    void override(const backoffice::Override &answer)
    {
        run([&] { m_server->override(answer); });
    }
    // The requests the server has taken to `path`, answered or not.
    qsizetype received(const QString &path)
    {
        qsizetype count = 0;
        run([&] { count = m_server->requestsTo(QStringLiteral("POST"), path).size(); });
        return count;
    }
    // Waits, without turning the caller's loop, until the server has answered a request.
    bool answered(int milliseconds = 10000) { return m_answered.tryAcquire(1, milliseconds); }
    QList<backoffice::RecordedRequest> handled()
    {
        const QMutexLocker lock(&m_mutex);
        return m_handled;
    }

private:
    QThread m_thread;
    QObject m_context;
    backoffice::Server *m_server = nullptr;
    // Released once for each handled request, so a successful answered() uses up one of them.
    QSemaphore m_answered;
    // Guards m_handled, which the server's thread appends to and the test's thread copies.
    QMutex m_mutex;
    QList<backoffice::RecordedRequest> m_handled;
};

// What a request sent in the background ended with.
struct Outcome
{
    bool done = false;
    std::optional<HttpReply> reply;
    std::optional<HttpError> error;
};

// A QCoro task starts running at the call, so callers may drop the one returned here. `outcome`
// must outlive the flow; url and body are taken by value, so the frame owns them.
QCoro::Task<void> sendInto(Outcome *outcome, QString url, Json body)
{
    try {
        outcome->reply
            = co_await HttpAside::send(QByteArray("POST"), std::move(url), std::move(body));
    } catch (const HttpError &e) {
        outcome->error = e;
    }
    // Set last, so whoever polls `done` finds the reply or the error already in place.
    outcome->done = true;
}

} // namespace

class TestHttpAside : public QObject
{
    Q_OBJECT

private slots:
    // A request with a body reaches the server and is answered while the caller's loop is kept
    // busy; the reply comes back to the caller's thread.
    void bodySentWhileTheLoopIsBusy()
    {
        int argc = 0;
        QCoreApplication app(argc, nullptr);
        ServerThread server;
        server.override(backoffice::Override::json(QStringLiteral("POST"),
            QStringLiteral("/autenticar"), 200, Json { { "data", "token" } }));
        QThread *resumedOn = nullptr;
        // The lambda captures nothing and gets all it needs as parameters: the closure is gone
        // after this statement, while the coroutine frame keeps its parameters.
        auto flow = [](QString url, Json body, QThread **resumed) -> QCoro::Task<HttpReply> {
            HttpReply reply = co_await HttpAside::send(QByteArray("POST"), url, body);
            *resumed = QThread::currentThread();
            co_return reply;
        }(server.url(QStringLiteral("/autenticar")), Json { { "usuario", "SUPERVISOR" } },
                                                                      &resumedOn);

        QVERIFY(server.answered()); // this thread's loop has not turned since the request
        // Here the caller's loop turns for the first time since the request was made, which lets
        // the flow go on.
        const HttpReply reply = syncWait(std::move(flow));
        QCOMPARE(resumedOn, QThread::currentThread());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, (Json { { "data", "token" } }));
        const QList<backoffice::RecordedRequest> handled = server.handled();
        QCOMPARE(handled.size(), 1);
        QCOMPARE(handled[0].json(), (Json { { "usuario", std::string("SUPERVISOR") } }));
        QCOMPARE(handled[0].contentType(), QByteArray("application/json"));
    }

    void failuresComeBackToTheCaller_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<std::optional<int>>("status");
        QTest::newRow("refused login") << true << std::optional<int>(401);
        QTest::newRow("server failure") << true << std::optional<int>(503);
        QTest::newRow("no server") << false << std::optional<int>();
    }

    void failuresComeBackToTheCaller()
    {
        QFETCH(bool, listening);
        QFETCH(std::optional<int>, status);
        int argc = 0;
        QCoreApplication app(argc, nullptr);
        ServerThread server;
        QString url = server.url(QStringLiteral("/autenticar"));
        if (status)
            server.override(backoffice::Override::error(QStringLiteral("POST"),
                QStringLiteral("/autenticar"), *status, QStringLiteral("Recusado")));
        if (!listening)
            url = QStringLiteral("http://127.0.0.1:1/autenticar");

        Outcome outcome;
        sendInto(&outcome, url, Json::object());
        QTRY_VERIFY_WITH_TIMEOUT(outcome.done, 10000);
        QVERIFY(!outcome.reply);
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->status(), status);
        if (status)
            QCOMPARE(outcome.error->body(), (Json { { "Error", "Recusado" } }));
    }

    // The application ends while a request is under way: the waiting flow fails as requests do
    // then, and the next application sends again.
    void applicationEndsWhileARequestIsUnderWay()
    {
        Outcome outcome;
        {
            int argc = 0;
            auto app = std::make_unique<QCoreApplication>(argc, nullptr);
            ServerThread server;
            server.override(
                backoffice::Override::hold(QStringLiteral("POST"), QStringLiteral("/autenticar")));
            sendInto(&outcome, server.url(QStringLiteral("/autenticar")), Json::object());
            // Waits until the server holds the request; ending the application sooner might catch
            // it before it was sent.
            QTRY_COMPARE_WITH_TIMEOUT(server.received(QStringLiteral("/autenticar")), 1, 10000);
            QVERIFY(!outcome.done);
            // The application goes while the server is still alive, so the request is ended by the
            // application and not by a lost connection.
            app.reset();
        }
        QVERIFY(outcome.done);
        QVERIFY(outcome.error);
        QVERIFY(!outcome.error->status());

        int argc = 0;
        QCoreApplication app(argc, nullptr);
        ServerThread server;
        server.override(backoffice::Override::json(
            QStringLiteral("POST"), QStringLiteral("/autenticar"), 200, Json { { "data", 1 } }));
        Outcome again;
        sendInto(&again, server.url(QStringLiteral("/autenticar")), Json::object());
        QTRY_VERIFY_WITH_TIMEOUT(again.done, 10000);
        QVERIFY(again.reply);
        QCOMPARE(again.reply->body, (Json { { "data", 1 } }));
    }
};

QTEST_APPLESS_MAIN(TestHttpAside)
#include "tst_http_aside.moc"
