/*
 * Starts the built terminal program as a real process and judges it by its log on stderr, its exit
 * code and the files it leaves. A test first lays out the folders, then creates a Terminal, whose
 * constructor starts the program, and waits for log lines or the end. Two Terminals with the same
 * runtime folder and key meet as instances, while separate homes keep their data apart.
 */
#include "app/core/storage/memory.h"
#include "shared/store/box_store.h"
#include "support/sync_wait.h"
#include "support/tracking_receiver_process.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace vn;

namespace {

QString uniqueKey()
{
    // Runs in parallel must not share a key, or one would find the other's program as its running
    // instance.
    static int n = 0;
    return QStringLiteral("vn-terminal-test-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++n);
}

// The real terminal program in a private home: its own runtime, data and configuration folders
// under `home`, the single-instance key `key`, no display.
class Terminal
{
public:
    Terminal(const QString &home, const QString &runtime, const QString &key,
        QStringList extraEnvironment = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + u"/data");
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + u"/config");
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + u"/cache");
        env.insert(QStringLiteral("VN_INSTANCE_KEY"), key);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Switches on the debug messages of the default category, so that a setting on the machine
        // cannot hide lines the tests wait for.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("default.debug=true"));
        // A connection string inherited from the caller's environment would send test failures to
        // a real receiver. The loop below can set the variable again, as it runs later.
        env.remove(QStringLiteral("VN_ERROR_TRACKING_DSN"));
        // Splits at the first "=" only, so a value may contain the sign itself: "A=b=c" sets A to
        // "b=c".
        for (const QString &entry : extraEnvironment)
            env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        process.setProcessEnvironment(env);
        process.setProgram(QStringLiteral(VN_BINARY_DIR "/src/vatro-nesto"));
        process.start();
    }
    ~Terminal()
    {
        // The program goes on running after a successful start, so most tests leave it to be ended
        // here.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Waits until the program has written the line to its log.
    bool logged(const QString &line, int timeoutMs = 15000)
    {
        return QTest::qWaitFor(
            [&] {
                // The log only grows, so a line that came during an earlier wait is found at once.
                // The comparison is with whole lines, prefix included.
                log += QString::fromUtf8(process.readAllStandardError());
                return log.split(u'\n').contains(line);
            },
            timeoutMs);
    }
    bool finished(int timeoutMs = 15000)
    {
        const bool done = process.waitForFinished(timeoutMs);
        // Read even after a timeout, so that a failed check can print what the program said.
        log += QString::fromUtf8(process.readAllStandardError());
        return done;
    }

    QProcess process;
    QString log;
};

// A private runtime folder (mode 0700, as the platform wants it).
QString runtimeFolder(const QTemporaryDir &dir)
{
    QString path = dir.filePath(QStringLiteral("run"));
    QDir().mkpath(path);
    // Set after the folder is made, because the mode of a new folder depends on the process's
    // umask.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

class TestTerminalProcess : public QObject
{
    Q_OBJECT

private slots:
    void secondStartBringsTheFirstToTheFront()
    {
        QTemporaryDir dir;
        const QString runtime = runtimeFolder(dir);
        const QString key = uniqueKey();
        Terminal first(dir.filePath(QStringLiteral("first")), runtime, key);
        // The second program may start only now: the first has to hold the key and have a window
        // to bring forward.
        QVERIFY2(first.logged(u"[windowSetup]>> window ready"_qs), qPrintable(first.log));
        // Shows where a normal start puts its store, which gives the check for a missing data
        // folder below its meaning.
        QVERIFY(
            QFile::exists(dir.filePath(QStringLiteral("first/data/vatro-nesto/defaultdb.box"))));

        const QString secondHome = dir.filePath(QStringLiteral("second"));
        // Same runtime folder and key, but another home, so that anything the second start wrote
        // would be seen. Nobody is there to press "OK", hence the variable that the tests
        // expecting a message page pass.
        Terminal second(secondHome, runtime, key, { u"VN_TEST_MESSAGE_OK=1"_qs });
        QVERIFY2(second.finished(), qPrintable(second.log));
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process.exitCode(), 0);
        QVERIFY2(second.log.contains(u"[SingleInstance]>> another instance runs"),
            qPrintable(second.log));
        QVERIFY(!second.log.contains(u"[windowSetup]"));

        QVERIFY2(
            first.logged(u"[SingleInstance]>> window brought to front"_qs), qPrintable(first.log));
        QCOMPARE(first.process.state(), QProcess::Running);
        // The second start touched neither a store nor the installation settings of its own.
        QVERIFY(!QDir(secondHome + u"/data").exists());
        QVERIFY(!QDir(secondHome + u"/config").exists());
    }

    // A start-up that cannot open or read its settings is reported to the error tracking with the
    // connection string of the installation and told on a page a person reads, naming the store's
    // folder; its "OK" ends the process with code 1 instead of leaving it running without a
    // window.
    void failedStartUpIsShownReportedAndEndsTheProcess_data()
    {
        QTest::addColumn<bool>("storeFolderIsAFile");
        QTest::newRow("a theme value that is no boolean") << false;
        QTest::newRow("a store folder that cannot be made") << true;
    }
    void failedStartUpIsShownReportedAndEndsTheProcess()
    {
        QFETCH(bool, storeFolderIsAFile);
        // Started before the terminal, whose environment needs the receiver's connection string.
        vn::test::TrackingReceiverProcess receiver;
        QVERIFY(receiver.start());
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("home"));
        const QString storeFolder = home + u"/data/vatro-nesto";
        if (storeFolderIsAFile) {
            QVERIFY(QDir().mkpath(home + u"/data"));
            // An empty file takes the place of the store folder, so the folder cannot be created.
            // The file is closed at the end of this block, before the program starts.
            QFile file(storeFolder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            // The store is written by the test process itself and closed again before the program
            // opens the same files.
            vn::initLocalStore(storeFolder);
            vn::test::syncWait(Memory1::write(Keys::isDarkThemeMode, u"sim"_qs));
            vn::test::syncWait(vn::localStore().closeAll());
        }

        Terminal terminal(home, runtimeFolder(dir), uniqueKey(),
            { u"VN_ERROR_TRACKING_DSN="_qs + receiver.connectionString(),
                u"VN_TEST_MESSAGE_OK=1"_qs });
        QVERIFY2(terminal.finished(), qPrintable(terminal.log));
        QCOMPARE(terminal.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(terminal.process.exitCode(), 1);
        QVERIFY2(terminal.log.contains(u"[main]>> start-up failed: "), qPrintable(terminal.log));
        // The log joins the lines of the page with " | ". The text checked ends with that
        // separator, because the reason after it differs between the rows.
        QVERIFY2(terminal.log.contains(u"[StartupMessage]>> Não foi possível iniciar o Vatro "
                                       "Nesto. | As configurações deste terminal em "_qs
                     + storeFolder + u" não puderam ser abertas. | "),
            qPrintable(terminal.log));
        QVERIFY(!terminal.log.contains(u"[windowSetup]"));
        // The receiver is a process of its own, so the report is waited for even though the
        // terminal has already ended.
        QVERIFY(receiver.waitForReports(1));
        const QJsonObject report = receiver.reports().at(0);
        QCOMPARE(report.value(u"source").toString(), u"runner"_qs);
        QVERIFY(
            report.value(u"exception").toObject().value(u"type").toString().contains(u"BoxError"));
    }

    // An installation file that cannot be read is told on a page, naming the file and the fault,
    // and logged; after "OK" the terminal goes on with the defaults. Preview files a former run
    // left behind are gone by then.
    void installationFaultsAreShownThenStartUpGoesOn()
    {
        QTemporaryDir dir;
        const QString runtime = runtimeFolder(dir);
        const QString key = uniqueKey();
        const QString installation = dir.filePath(QStringLiteral("installation.json"));
        QFile file(installation);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The text is 30 bytes long and breaks off after the comma, where another key would have
        // to follow. That is the position 30 which the expected message names.
        file.write("{\"supervisorPassword\": \"1234\",");
        file.close();
        const QString previews = runtime + u'/' + key + u"-previews";
        QVERIFY(QDir().mkpath(previews));
        // A file inside makes the folder non-empty, so removing the folder has to include its
        // content.
        QFile stale(previews + u"/pedido_1-antigo.pdf");
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();

        Terminal terminal(dir.filePath(QStringLiteral("home")), runtime, key,
            { u"VN_INSTALLATION_FILE="_qs + installation, u"VN_TEST_MESSAGE_OK=1"_qs });
        const QString fault
            = u"O arquivo %1 não contém um JSON válido (erro na posição 30)."_qs.arg(installation);
        // Each wait searches the whole log collected so far, so these checks prove that the lines
        // came, not in which order.
        QVERIFY2(terminal.logged(u"[Installation]>> "_qs + fault), qPrintable(terminal.log));
        QVERIFY2(terminal.logged(u"[StartupMessage]>> As configurações da instalação não puderam "
                                 "ser lidas. | O Vatro Nesto continua com os valores padrão. | "_qs
                     + fault),
            qPrintable(terminal.log));
        QVERIFY2(terminal.logged(u"[windowSetup]>> window ready"_qs), qPrintable(terminal.log));
        QCOMPARE(terminal.process.state(), QProcess::Running);
        // Checked only after the window is ready, by which time the clean-up must be done.
        QVERIFY(!QFileInfo::exists(previews));
        // The value in the broken file must not reach the log: the message tells the position of
        // the fault, not the text around it.
        QVERIFY(!terminal.log.contains(u"1234"));
    }
};

// The test process itself needs no GUI application; the windows belong to the programs it starts.
QTEST_GUILESS_MAIN(TestTerminalProcess)
#include "tst_terminal_process.moc"
