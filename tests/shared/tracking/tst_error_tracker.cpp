#include "shared/core/detach.h"
#include "shared/core/vn_error.h"
#include "shared/tracking/crash_handler.h"
#include "shared/tracking/error_tracker.h"
#include "support/sync_wait.h"
#include "support/tracking_receiver_process.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

using namespace Qt::StringLiterals;
using vn::test::TrackingReceiverProcess;

namespace {

vn::TrackingOptions optionsFor(const QString &connectionString, bool personal = false)
{
    vn::TrackingOptions o;
    o.connectionString = connectionString;
    o.reportPersonalDetails = personal;
    o.release = QStringLiteral("9.9.9");
    return o;
}

// A real fault: the undefined-behaviour sanitizer would stop the store before it faults.
__attribute__((no_sanitize("undefined"))) void writeToNowhere()
{
    volatile int *nowhere = nullptr;
    *nowhere = 1;
}

// Child process: installs the tracker's crash handler, then dies as asked.
int runCrashRole()
{
    static int argc = 1;
    static char name[] = "crash";
    static char *argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    const rlimit noCore { 0, 0 };
    setrlimit(RLIMIT_CORE, &noCore);
    auto options = optionsFor(qEnvironmentVariable("VN_TEST_DSN"));
    options.crashFolder = qEnvironmentVariable("VN_TEST_CRASH_FOLDER");
    vn::ErrorTracker::start(options);
    if (qEnvironmentVariable("VN_TEST_CRASH") == u"uncaught")
        throw vn::Error(QStringLiteral("estado inválido em http://srv/x?senha=1"));
    writeToNowhere();
    return 0;
}

} // namespace

class TestErrorTracker : public QObject
{
    Q_OBJECT
private slots:
    void connectionStrings_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("storeUrl"); // empty: unusable
        QTest::newRow("host and port") << "http://k1@127.0.0.1:9000/7"
                                       << "http://127.0.0.1:9000/api/7/store/";
        QTest::newRow("https with prefix") << " https://k1@rastreio.example/base/42/ "
                                           << "https://rastreio.example/base/api/42/store/";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no key") << "http://127.0.0.1:9000/7"
                                << "";
        QTest::newRow("no project") << "http://k1@127.0.0.1:9000/"
                                    << "";
        QTest::newRow("other scheme") << "ftp://k1@127.0.0.1/7"
                                      << "";
        QTest::newRow("with query") << "http://k1@127.0.0.1/7?x=1"
                                    << "";
        QTest::newRow("not a url") << "rastreio ligado"
                                   << "";
    }
    void connectionStrings()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, storeUrl);
        const auto endpoint = vn::TrackingEndpoint::parse(connectionString);
        QCOMPARE(endpoint.has_value(), !storeUrl.isEmpty());
        if (endpoint) {
            QCOMPARE(endpoint->storeUrl.toString(), storeUrl);
            QCOMPARE(endpoint->key, QByteArray("k1"));
        }
    }

    void queriesStripped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absolute url") << "GET http://srv:5000/vendas?token=abc&x=1 falhou"
                                      << "GET http://srv:5000/vendas falhou";
        QTest::newRow("path") << "/produtos/buscar?filtro=pizza -- null"
                              << "/produtos/buscar -- null";
        QTest::newRow("credentials and fragment") << "(https://ana:s3nha@srv/a#tok=1)"
                                                  << "(https://srv/a)";
        QTest::newRow("quoted") << "url \"http://srv/a?b=c\" x"
                                << "url \"http://srv/a\" x";
        QTest::newRow("commas stay in the query") << "{debugMessage: /mesas?ids=1,2,3, status: 500}"
                                                  << "{debugMessage: /mesas, status: 500}";
        QTest::newRow("no url") << "Pedido 12/05 não encontrado? sim"
                                << "Pedido 12/05 não encontrado? sim";
    }
    void queriesStripped()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(vn::stripUrlQueries(text), expected);
    }

    void reportArrivesWithItsFields_data()
    {
        QTest::addColumn<bool>("personal");
        QTest::newRow("default: no personal details") << false;
        QTest::newRow("personal details allowed") << true;
    }
    void reportArrivesWithItsFields()
    {
        QFETCH(bool, personal);
        TrackingReceiverProcess receiver;
        QVERIFY(receiver.start());
        vn::ErrorTracker tracker(optionsFor(receiver.connectionString(), personal));
        QVERIFY(tracker.isEnabled());
        const QString id = tracker.captureException(std::make_exception_ptr(
            vn::Error(QStringLiteral("Falha em http://srv/pedidos?senha=123 ao salvar"))));
        const QString messageId
            = tracker.captureMessage(QStringLiteral("caixa aberto"), vn::TrackingLevel::Warning);
        QVERIFY(receiver.waitForReports(2));

        const QJsonObject r = receiver.reports().at(0);
        QCOMPARE(r.value(u"eventId").toString(), id);
        static const QRegularExpression uuidV4(QStringLiteral(
            "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QVERIFY(uuidV4.match(id).hasMatch());
        const QDateTime when
            = QDateTime::fromString(r.value(u"timestamp").toString(), Qt::ISODateWithMs);
        QVERIFY(when.isValid());
        QCOMPARE(when.timeSpec(), Qt::UTC);
        QVERIFY(qAbs(when.secsTo(QDateTime::currentDateTimeUtc())) < 120);
        QCOMPARE(r.value(u"level").toString(), u"error");
        QCOMPARE(r.value(u"source").toString(), u"explicit");
        QCOMPARE(r.value(u"exception")[u"type"].toString(), u"vn::Error");
        QCOMPARE(
            r.value(u"exception")[u"value"].toString(), u"Falha em http://srv/pedidos ao salvar");
        QVERIFY(r.value(u"stack").isArray());
        QCOMPARE(r.value(u"release").toString(), u"9.9.9");
        QCOMPARE(r.value(u"platform").toString(), u"native");
        QCOMPARE(r.contains(u"device"), personal);
        if (personal) {
            const QJsonObject device = r.value(u"device").toObject();
            QCOMPARE(device.value(u"hostName").toString(), QSysInfo::machineHostName());
            QVERIFY(!device.value(u"os").toString().isEmpty());
            QVERIFY(device.contains(u"userName"));
        }

        const QJsonObject m = receiver.reports().at(1);
        QCOMPARE(m.value(u"eventId").toString(), messageId);
        QCOMPARE(m.value(u"level").toString(), u"warning");
        QCOMPARE(m.value(u"message").toString(), u"caixa aberto");
        QVERIFY(!m.contains(u"exception"));
    }

    void unusableConnectionStringSendsNothing_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::newRow("empty") << QString();
        QTest::newRow("invalid") << QStringLiteral("127.0.0.1:PORT/7");
    }
    void unusableConnectionStringSendsNothing()
    {
        QFETCH(QString, connectionString);
        TrackingReceiverProcess receiver;
        QVERIFY(receiver.start());
        vn::ErrorTracker tracker(optionsFor(
            connectionString.replace(QStringLiteral("PORT"), QString::number(receiver.port()))));
        QVERIFY(!tracker.isEnabled());
        QVERIFY(tracker.captureMessage(QStringLiteral("x")).isEmpty());
        QVERIFY(tracker.captureException(std::make_exception_ptr(vn::Error(QStringLiteral("y"))))
                    .isEmpty());
        QCOMPARE(tracker.pendingCount(), 0);
        QVERIFY(vn::test::syncWait(tracker.flush(1000)));
        QVERIFY(!tracker.findChild<QNetworkAccessManager *>());
        // Time itself: a report sent would have arrived by now; none may.
        QTest::qWait(200);
        QVERIFY(receiver.reports().isEmpty());
    }

    // Capturing only queues: a receiver that never answers, or none at all, cannot hold the caller,
    // and the queue stays bounded.
    void captureNeverWaitsForTheNetwork_data()
    {
        QTest::addColumn<bool>("receiverAnswers");
        QTest::newRow("silent receiver") << true;
        QTest::newRow("dead receiver") << false;
    }
    void captureNeverWaitsForTheNetwork()
    {
        QFETCH(bool, receiverAnswers);
        QTcpServer silent; // accepts connections, never replies
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        const quint16 port = silent.serverPort();
        if (!receiverAnswers)
            silent.close();

        auto options = optionsFor(QStringLiteral("http://k@127.0.0.1:%1/7").arg(port));
        options.queueLimit = 3;
        options.sendTimeoutMs = 300;
        vn::ErrorTracker tracker(options);
        QSignalSpy finished(&tracker, &vn::ErrorTracker::reportFinished);
        int queued = 0;
        for (int i = 0; i < 10; ++i)
            queued += tracker.captureMessage(QStringLiteral("erro %1").arg(i)).isEmpty() ? 0 : 1;
        // Nothing has gone out yet: sending waits for the event loop.
        QCOMPARE(queued, 3);
        QCOMPARE(tracker.droppedCount(), 7);
        QCOMPARE(tracker.pendingCount(), 3);
        QVERIFY(!silent.hasPendingConnections());
        QCOMPARE(finished.count(), 0);

        if (receiverAnswers) {
            // The loop runs freely while a report waits for an answer.
            QTRY_VERIFY(silent.hasPendingConnections());
            QCOMPARE(finished.count(), 0);
        }
        QVERIFY(vn::test::syncWait(tracker.flush(10000), 15000));
        QCOMPARE(finished.count(), 3);
        for (const auto &args : std::as_const(finished))
            QVERIFY(!args.at(1).toBool());
        QCOMPARE(tracker.pendingCount(), 0);
    }

    void detachedTaskFailureArrives()
    {
        TrackingReceiverProcess receiver;
        QVERIFY(receiver.start());
        vn::ErrorTracker::start(optionsFor(receiver.connectionString()));
        vn::detach([]() -> QCoro::Task<void> {
            QTimer timer;
            timer.start(1);
            co_await timer;
            throw vn::Error(QStringLiteral("snack-Mesa ocupada"));
        }());
        QVERIFY(receiver.waitForReports(1));
        vn::ErrorTracker::stop();
        const QJsonObject r = receiver.reports().at(0);
        QCOMPARE(r.value(u"source").toString(), u"detached-task");
        QCOMPARE(r.value(u"exception")[u"value"].toString(), u"snack-Mesa ocupada");
    }

    void runnerRunsInsideTheClient()
    {
        TrackingReceiverProcess receiver;
        QVERIFY(receiver.start());
        bool ran = false;
        vn::test::syncWait(vn::runWithErrorTracking(
            optionsFor(receiver.connectionString()), [&ran]() -> QCoro::Task<void> {
                ran = true;
                co_return;
            }));
        QVERIFY(ran);
        QVERIFY(vn::ErrorTracker::current());
        QCOMPARE(vn::ErrorTracker::current()->options().release, u"9.9.9");

        auto failing = []() -> QCoro::Task<void> {
            throw vn::Error(QStringLiteral("caixa não abriu"));
            co_return;
        };
        QVERIFY_THROWS_EXCEPTION(vn::Error,
            vn::test::syncWait(
                vn::runWithErrorTracking(optionsFor(receiver.connectionString()), failing)));
        QVERIFY(receiver.waitForReports(1));
        vn::ErrorTracker::stop();
        const QJsonObject r = receiver.reports().at(0);
        QCOMPARE(r.value(u"source").toString(), u"runner");
        QCOMPARE(r.value(u"exception")[u"value"].toString(), u"caixa não abriu");
    }

    void crashReportSentAtNextStart_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("detail");
        QTest::newRow("segmentation fault") << "segv"
                                            << "SIGSEGV"
                                            << "";
        QTest::newRow("uncaught exception")
            << "uncaught"
            << "SIGABRT"
            << "uncaught vn::Error: estado inválido em http://srv/x";
    }
    void crashReportSentAtNextStart()
    {
        QFETCH(QString, how);
        QFETCH(QString, signal);
        QFETCH(QString, detail);
        QTemporaryDir folder;
        TrackingReceiverProcess receiver;
        QVERIFY(receiver.start());

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VN_TEST_ROLE"), QStringLiteral("crash"));
        env.insert(QStringLiteral("VN_TEST_CRASH"), how);
        env.insert(QStringLiteral("VN_TEST_DSN"), receiver.connectionString());
        env.insert(QStringLiteral("VN_TEST_CRASH_FOLDER"), folder.path());
        // Under the address sanitizer the program's own handler takes the fault, as it does in
        // the terminal.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
            asan + (asan.isEmpty() ? u""_s : u":"_s) + u"handle_segv=0"_s);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QStringList files = vn::crashReportFiles(folder.path());
        QCOMPARE(files.size(), 1);

        // A service that refuses the report: the file stays for a later start.
        auto refused
            = optionsFor(QStringLiteral("http://outra-chave@127.0.0.1:%1/7").arg(receiver.port()));
        refused.crashFolder = folder.path();
        vn::ErrorTracker *tracker = vn::ErrorTracker::start(refused);
        QVERIFY(vn::test::syncWait(tracker->flush(10000), 15000));
        QVERIFY(QFile::exists(files.first()));

        auto accepted = optionsFor(receiver.connectionString());
        accepted.crashFolder = folder.path();
        vn::ErrorTracker::start(accepted);
        QVERIFY(receiver.waitForReports(1));
        QTRY_VERIFY(!QFile::exists(files.first()));
        vn::ErrorTracker::stop();

        const QJsonObject r = receiver.reports().at(0);
        QCOMPARE(r.value(u"level").toString(), u"fatal");
        QCOMPARE(r.value(u"source").toString(), u"crash");
        QCOMPARE(r.value(u"exception")[u"type"].toString(), signal);
        const QString value = r.value(u"exception")[u"value"].toString();
        QVERIFY2(value.startsWith(QStringLiteral("Fatal signal ") + signal), qPrintable(value));
        QVERIFY2(value.endsWith(detail), qPrintable(value));
        QCOMPARE(r.value(u"release").toString(), u"9.9.9");
        // Named at this start, this being the build that crashed: the frames of the program are
        // found again wherever it is loaded now.
        QStringList stack;
        const QJsonArray lines = r.value(u"stack").toArray();
        for (const auto &line : lines)
            stack << line.toString();
        QVERIFY(!stack.isEmpty());
        QVERIFY2(stack.first().startsWith(u"#0 "), qPrintable(stack.join(u'\n')));
        QVERIFY2(
            !stack.filter(u" in tst_error_tracker"_s).isEmpty(), qPrintable(stack.join(u'\n')));
        QCOMPARE(receiver.reports().size(), 1);
    }

    // A crash of another build is not named with this build's code: its lines stay as written.
    void crashOfAnotherBuildKeepsItsLines()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(u"crash-1-2.crash"_s);
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("signal=11\ntime=1700000000000\nrelease=1.0\n"
                  "module=0 0123456789abcdef /opt/vatro-nesto/vatro-nesto\n"
                  "frame=0 0x1234\nframe=- 0x7f0000001000\n"
                  "stack:\n/opt/vatro-nesto/vatro-nesto(+0x1234) [0x55550001234]\n");
        out.close();
        const std::optional<vn::TrackingReport> report = vn::readCrashReport(file);
        QVERIFY(report);
        QCOMPARE(report->stack,
            QStringList { u"/opt/vatro-nesto/vatro-nesto(+0x1234) [0x55550001234]"_s });
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariable("VN_TEST_ROLE") == u"crash")
        return runCrashRole();
    QCoreApplication app(argc, argv);
    TestErrorTracker test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_error_tracker.moc"
