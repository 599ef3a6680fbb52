#include "app/core/utils/service_registry.h"
#include "shared/core/detach.h"
#include "shared/core/loop_waits.h"
#include "shared/data/http_client.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using namespace vn;

namespace {

// What a flow did, seen from outside its frame.
struct Trace
{
    bool resumed = false; // went on past its wait
    bool sawOwnerGone = false; // its QPointer check found the owner destroyed
    bool failed = false; // its request failed
    bool frameDestroyed = false; // its locals were destroyed: the frame is freed
    QObject *leftover = nullptr; // deleted later by the flow once it goes on, as a reply is
    bool leftoverDeleted = false;
};

// A local of the flow: its destructor runs when the frame goes.
struct FrameWitness
{
    Trace *trace;
    ~FrameWitness() { trace->frameDestroyed = true; }
};

struct PostedResume
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) { resumeLater(waiter); }
    void await_resume() const noexcept { }
};

// A peer that takes connections and never answers.
class SilentPeer : public QTcpServer
{
public:
    SilentPeer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                socket->setParent(this);
            ++accepted;
        });
    }
    int accepted = 0;
};

QCoro::Task<void> waitThenTouch(QString how, QPointer<QObject> owner, Trace *trace, QString url)
{
    FrameWitness witness { trace };
    if (how == u"asleep") {
        co_await sleepFor(std::chrono::seconds(60));
    } else if (how == u"asleep twice") {
        co_await sleepFor(std::chrono::seconds(60));
        co_await sleepFor(std::chrono::seconds(60));
    } else if (how == u"posted resume") {
        co_await PostedResume {};
    } else {
        auto client = std::make_shared<HttpClient>(url);
        try {
            co_await client->send("GET", QStringLiteral("/v1/empresas"));
        } catch (const HttpError &) {
            trace->failed = true;
        }
    }
    trace->resumed = true;
    trace->leftover->deleteLater();
    if (!owner) {
        trace->sawOwnerGone = true;
        co_return;
    }
    owner->setObjectName(QStringLiteral("touched"));
}

} // namespace

class TestLoopWaits : public QObject
{
    Q_OBJECT
private slots:
    void flowsWaitingWhenTheApplicationEndsAreEnded_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("asleep") << "asleep";
        QTest::newRow("asleep again once woken") << "asleep twice";
        QTest::newRow("resume posted to the loop") << "posted resume";
        QTest::newRow("request in flight") << "request";
    }
    void flowsWaitingWhenTheApplicationEndsAreEnded()
    {
        QFETCH(QString, how);
        int argc = 1;
        char name[] = "tst_loop_waits";
        char *argv[] = { name, nullptr };
        auto app = std::make_unique<QApplication>(argc, argv);
        auto peer = std::make_unique<SilentPeer>();
        QVERIFY(peer->listen(QHostAddress::LocalHost, 0));
        const QString url = QStringLiteral("http://127.0.0.1:%1").arg(peer->serverPort());

        Trace trace;
        trace.leftover = new QObject;
        connect(
            trace.leftover, &QObject::destroyed, this, [&trace] { trace.leftoverDeleted = true; });
        auto *owner = new QObject;
        detach(waitThenTouch(how, owner, &trace, url));
        if (how == u"request")
            QTRY_COMPARE(peer->accepted, 1); // the request has reached the peer, which holds it
        QVERIFY(!trace.resumed);
        delete owner; // the window goes first, as at the end of a test or of the program
        peer.reset(); // with no turn of the loop left, the request is still in flight
        app.reset();

        QVERIFY(trace.resumed);
        QVERIFY(trace.sawOwnerGone);
        QCOMPARE(trace.failed, how == u"request");
        QVERIFY(trace.frameDestroyed);
        QVERIFY(trace.leftoverDeleted); // as at the end of a turn of the loop
    }

    // Services hold Qt objects (a network manager and its thread) that cannot be taken down
    // once the application is gone.
    void servicesGoAsTheApplicationEndsAfterTheWokenFlows()
    {
        struct Service
        {
            explicit Service(bool *flag) : wentWithTheApplication(flag) { }
            bool *wentWithTheApplication;
            ~Service() { *wentWithTheApplication = QCoreApplication::instance() != nullptr; }
        };
        int argc = 1;
        char name[] = "tst_loop_waits";
        char *argv[] = { name, nullptr };
        auto app = std::make_unique<QApplication>(argc, argv);
        bool wentWithTheApplication = false;
        auto service = std::make_shared<Service>(&wentWithTheApplication);
        std::weak_ptr<Service> watch = service;
        ServiceRegistry::instance().registerInstance<Service>(std::move(service));
        bool foundByTheWokenFlow = false;
        detach([](bool *found) -> QCoro::Task<void> {
            co_await sleepFor(std::chrono::seconds(60));
            *found = ServiceRegistry::instance().isRegistered<Service>();
        }(&foundByTheWokenFlow));

        app.reset();
        QVERIFY(watch.expired());
        QVERIFY(wentWithTheApplication);
        QVERIFY(foundByTheWokenFlow);
    }

    void sleepWaitsOnTheLoop()
    {
        int argc = 1;
        char name[] = "tst_loop_waits";
        char *argv[] = { name, nullptr };
        QApplication app(argc, argv);
        Trace zero;
        Trace timed;
        QElapsedTimer clock;
        clock.start();
        qint64 timedAfter = 0;
        detach([](Trace *t) -> QCoro::Task<void> {
            co_await sleepFor(std::chrono::milliseconds(0));
            t->resumed = true;
        }(&zero));
        detach([](Trace *t, QElapsedTimer *c, qint64 *after) -> QCoro::Task<void> {
            co_await sleepFor(std::chrono::milliseconds(80));
            *after = c->elapsed();
            t->resumed = true;
        }(&timed, &clock, &timedAfter));
        QVERIFY(!zero.resumed); // even a sleep of 0 waits for the next turn of the loop
        QTRY_VERIFY(zero.resumed);
        QTRY_VERIFY(timed.resumed);
        QVERIFY2(timedAfter >= 80, qPrintable(QString::number(timedAfter)));
    }
};

QTEST_APPLESS_MAIN(TestLoopWaits)
#include "tst_loop_waits.moc"
