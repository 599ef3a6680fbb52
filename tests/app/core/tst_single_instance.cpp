/*
 * Checks that one instance runs per key and that a refused start reaches the running one with a
 * focus request. The program serves as its own child: main() runs a role when VN_TEST_ROLE is set
 * and the test suite otherwise. Child starts the same executable with role, key and folders in its
 * environment, then follows it through the lines that say() prints. Other tests put the guards
 * into one process and watch their signal. Each test works with a new key and a temporary folder,
 * so runs do not meet.
 */
#include "app/bootstrap/second_instance_message_app.h"
#include "app/bootstrap/single_instance_guard.h"
#include "shared/core/app_identity.h"
#include "support/file_mode.h"
#include "support/sync_wait.h"

#include <QDir>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include <unistd.h>

using namespace vn;

namespace {

void say(const QByteArray &line)
{
    // In a child, stdout is a pipe and therefore block buffered. Without the flush a line would
    // stay in the buffer while the event loop runs, and would be lost when the child is killed.
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

vn::SingleInstanceGuard *guardFromEnvironment(QObject *parent)
{
    return new vn::SingleInstanceGuard(
        qEnvironmentVariable("VN_TEST_KEY"), qEnvironmentVariable("VN_TEST_LOCK_FOLDER"), parent);
}

// Child process roles. "first": claims the lock and reports focus requests until it is killed.
// "start": runs the single-instance step of start-up; as a refused instance it clicks "OK" on its
// page, and its exit code is the event loop's.
int runRole(int argc, char *argv[])
{
    QApplication app(argc, argv);
    vn::setApplicationIdentity();
    auto *guard = guardFromEnvironment(&app);
    const QString role = qEnvironmentVariable("VN_TEST_ROLE");
    if (role == u"first") {
        // Connected before the claim, so that a request arriving as soon as the lock is held is
        // still reported.
        QObject::connect(
            guard, &vn::SingleInstanceGuard::focusRequested, &app, [] { say("focus"); });
        say(vn::test::syncWait(guard->isFirstInstance()) ? "first=1" : "first=0");
        return app.exec();
    }
    // True means the claim succeeded. Exit code 3 keeps that outcome apart from the 0 the test
    // expects of a refused start.
    if (vn::test::syncWait(vn::claimSingleInstance(*guard))) {
        say("first");
        return 3;
    }
    // The claim returns only a yes or no, so the page is looked up among the top-level widgets.
    // With no page there is no "page" line and no click, and the parent's wait runs out.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *page = qobject_cast<SecondInstanceMessageApp *>(w)) {
            say("page");
            say(page->messageLabel()->text().toUtf8());
            say("button=" + page->okButton()->text().toUtf8());
            // The click has to happen inside app.exec(), because a loop that is not running yet
            // cannot be ended. With the page as context, the click is dropped if the page is gone
            // by then.
            QTimer::singleShot(
                50, page, [page] { QTest::mouseClick(page->okButton(), Qt::LeftButton); });
        }
    }
    return app.exec();
}

QString uniqueKey()
{
    // The process id separates test runs in parallel, the counter the tests of one run: process
    // 4711 gets vn-test-4711-1, then vn-test-4711-2.
    static int n = 0;
    return QStringLiteral("vn-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++n);
}

// A child process of this test program in a role.
class Child
{
public:
    Child(const QString &role, const QString &key, const QTemporaryDir &dir)
    {
        // Starts from the parent's environment and redirects the data and configuration folders
        // into dir, where a test can see whether the child created them.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VN_TEST_ROLE"), role);
        env.insert(QStringLiteral("VN_TEST_KEY"), key);
        env.insert(QStringLiteral("VN_TEST_LOCK_FOLDER"), dir.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~Child()
    {
        // A child in the "first" role does not end by itself, so it is killed here, also when a
        // failed check leaves the test early.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Waits until the child has printed the line.
    bool said(const QByteArray &line, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                // Output arrives in pieces and is collected, and only a whole line matches:
                // "first=" does not count as "first=1". Lines seen once stay, so a later call for
                // the same line succeeds at once.
                output += process.readAllStandardOutput();
                return output.split('\n').contains(line);
            },
            timeoutMs);
    }

    QProcess process;
    QByteArray output;
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondStartFocusesTheFirstAndEndsWithOk()
    {
        // Declared before the children and so destroyed after them: the folder is not removed
        // under a running process.
        QTemporaryDir dir;
        const QString key = uniqueKey();
        Child first(QStringLiteral("first"), key, dir);
        // The second start must wait for this line. Otherwise it could win the lock itself and
        // leave with code 3.
        QVERIFY(first.said("first=1"));

        Child second(QStringLiteral("start"), key, dir);
        QVERIFY(second.process.waitForFinished(20000));
        second.output += second.process.readAllStandardOutput();
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process.exitCode(), 0);
        const QList<QByteArray> lines = second.output.split('\n');
        QVERIFY2(lines.contains("page"), second.output.constData());
        // The message text spans two lines, so the output after "page" is text, text, button.
        // value() gives an empty array past the end, which fails the comparison instead of
        // asserting.
        const int at = int(lines.indexOf("page"));
        QCOMPARE(QString::fromUtf8(lines.value(at + 1)), u"O Vatro Nesto já está em execução.");
        QCOMPARE(QString::fromUtf8(lines.value(at + 2)), u"Feche a outra janela para continuar.");
        QCOMPARE(lines.value(at + 3), QByteArray("button=OK"));

        QVERIFY(first.said("focus"));
        // Neither the store's folder nor the installation settings were touched.
        QVERIFY(!QDir(dir.filePath(QStringLiteral("data"))).exists());
        QVERIFY(!QDir(dir.filePath(QStringLiteral("config"))).exists());
    }

    void lockOfAKilledInstanceDoesNotBlock()
    {
        QTemporaryDir dir;
        const QString key = uniqueKey();
        {
            Child killed(QStringLiteral("first"), key, dir);
            QVERIFY(killed.said("first=1"));
            // A kill leaves the process no chance to tidy up, which is how the lock and the socket
            // file stay behind.
            killed.process.kill();
            QVERIFY(killed.process.waitForFinished(5000));
        }
        // Without both leftovers the next start would prove nothing about taking them over.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("run/") + key + u".lock")));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("run/") + key + u".focus")));
        Child next(QStringLiteral("first"), key, dir);
        QVERIFY(next.said("first=1"));
        // The socket the killed one left is replaced: a later start still reaches the window.
        Child later(QStringLiteral("start"), key, dir);
        QVERIFY(later.process.waitForFinished(20000));
        QVERIFY(next.said("focus"));
    }

    void focusRequestInProcess()
    {
        QTemporaryDir dir;
        const QString key = uniqueKey();
        vn::SingleInstanceGuard first(key, dir.path());
        vn::SingleInstanceGuard second(key, dir.path());
        QVERIFY(vn::test::syncWait(first.isFirstInstance()));
        QVERIFY(!vn::test::syncWait(second.isFirstInstance()));
        // Asked again after the second guard was refused: the refusal must not cost the first one
        // its claim.
        QVERIFY(vn::test::syncWait(first.isFirstInstance()));
        QSignalSpy focus(&first, &vn::SingleInstanceGuard::focusRequested);
        QVERIFY(vn::test::syncWait(second.requestFocusOfRunningInstance()));
        // The signal may come after the sender's task has finished, so the event loop is kept
        // turning until it arrives.
        QTRY_COMPARE(focus.count(), 1);
    }

    // The focus socket is a file in the guard's own folder, which only this user may enter: a
    // name taken in the shared namespace of local sockets, as another user could take it, does
    // not keep the request from the running window.
    void focusSocketIsInThePrivateFolder()
    {
        QTemporaryDir dir;
        const QString key = uniqueKey();
        QLocalServer squatter;
        squatter.setSocketOptions(QLocalServer::AbstractNamespaceOption);
        // For user id 1000 the name taken is the key followed by "-focus-1000". It stays taken for
        // the whole test.
        QVERIFY(squatter.listen(key + u"-focus-" + QString::number(::getuid())));

        const QString folder = dir.filePath(QStringLiteral("run"));
        vn::SingleInstanceGuard first(key, folder);
        vn::SingleInstanceGuard second(key, folder);
        QVERIFY(vn::test::syncWait(first.isFirstInstance()));
        QSignalSpy focus(&first, &vn::SingleInstanceGuard::focusRequested);
        QVERIFY(!vn::test::syncWait(second.isFirstInstance()));
        QVERIFY(vn::test::syncWait(second.requestFocusOfRunningInstance()));
        QTRY_COMPARE(focus.count(), 1);
        // The request must have gone to the first guard alone; a connection waiting here would
        // mean it was sent to the abstract name.
        QVERIFY(!squatter.hasPendingConnections());

        QCOMPARE(first.serverName(), QDir(folder).filePath(key + u".focus"));
        QVERIFY(QFileInfo::exists(first.serverName()));
        // The test did not create this folder, so its mode is the guard's doing.
        QCOMPARE(vn::test::permissionsOf(folder), u"700"_qs);
    }

    // A folder open to others is narrowed to this user before the socket goes in; one that is a
    // link or another user's gets no socket (the instance still runs, without the focus request).
    void focusSocketFolder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("listening");
        QTest::newRow("open to others") << u"open"_qs << true;
        QTest::newRow("a link") << u"link"_qs << false;
        // Giving a folder to another user takes root rights, so the row exists only when the test
        // has them.
        if (::geteuid() == 0)
            QTest::newRow("another user's") << u"foreign"_qs << false;
    }
    void focusSocketFolder()
    {
        QFETCH(QString, kind);
        QFETCH(bool, listening);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("run"));
        const QString real = dir.filePath(QStringLiteral("real"));
        // For the link row the directory is made under another name, since the guard's path itself
        // has to be the link.
        QVERIFY(QDir().mkdir(kind == u"link" ? real : folder));
        // Qt keeps one hex digit each for owner, user, group and others, so 0x7777 grants
        // everything to everybody.
        if (kind == u"open")
            QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7777)));
        if (kind == u"link")
            QVERIFY(QFile::link(real, folder));
        if (kind == u"foreign")
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);

        vn::SingleInstanceGuard guard(uniqueKey(), folder);
        // Holds in every row: the claim does not depend on whether the folder was fit for a
        // socket.
        QVERIFY(vn::test::syncWait(guard.isFirstInstance()));
        QCOMPARE(QFileInfo::exists(guard.serverName()), listening);
        if (kind == u"open")
            QCOMPARE(vn::test::permissionsOf(folder), u"700"_qs);
    }

    // The endpoint acts on its one request only and closes every other connection.
    void endpointIgnoresAnythingElse_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("other text") << QByteArray("RAISE-ALL\n");
        // Starts like a request but has more behind it, so a check of the beginning alone would
        // let it through.
        QTest::newRow("request with more after it") << QByteArray("VN-FOCUS\nrm -rf /\n");
        QTest::newRow("partial request") << QByteArray("VN-FO");
        QTest::newRow("nothing") << QByteArray();
        // One mebibyte (1 << 20 bytes) without a single line break.
        QTest::newRow("flood") << QByteArray(1 << 20, 'x');
    }
    void endpointIgnoresAnythingElse()
    {
        QFETCH(QByteArray, data);
        QTemporaryDir dir;
        vn::SingleInstanceGuard guard(uniqueKey(), dir.path());
        QVERIFY(vn::test::syncWait(guard.isFirstInstance()));
        QSignalSpy focus(&guard, &vn::SingleInstanceGuard::focusRequested);

        QLocalSocket client;
        client.connectToServer(guard.serverName());
        QVERIFY(client.waitForConnected(5000));
        client.write(data);
        // The client never disconnects by itself, so this state shows that the guard closed the
        // connection, even when nothing was sent. The wait also runs the event loop that sends the
        // data.
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 5000);
        QCOMPARE(focus.count(), 0);
    }
};

int main(int argc, char *argv[])
{
    // Tested before the suite is set up: a child that ran the suite would start children of its
    // own.
    if (qEnvironmentVariableIsSet("VN_TEST_ROLE"))
        return runRole(argc, argv);
    QApplication app(argc, argv);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_single_instance.moc"
