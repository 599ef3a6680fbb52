/*
 * Checks how load() builds the settings from a JSON file and the environment. Each test writes a
 * file into a temporary folder, or names a path that cannot be read, and looks at the resulting
 * fields and the list of problems. A usable environment variable wins over the file, and a value
 * that cannot be used leaves the setting as it would be without it. Variables belong to the whole
 * process, so the tests unset them right after load(), before a failing check can return.
 */
#include "shared/core/installation_settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Writes an installation file holding `content` into the folder; its path.
QString installationFile(const QTemporaryDir &dir, const QByteArray &content)
{
    // The path is valid only as long as the caller keeps "dir", whose destructor removes the
    // folder.
    QString path = dir.filePath(QStringLiteral("installation.json"));
    QFile f(path);
    // Ends the program, since QtTest's checks return without a value and cannot be used in a
    // function that returns one.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestInstallationSettings : public QObject
{
    Q_OBJECT
private slots:
    // Having no file is a normal installation, not a fault.
    void missingFileGivesDefaults()
    {
        const auto s
            = vn::InstallationSettings::load(QStringLiteral("/nonexistent/installation.json"));
        QCOMPARE(s.supervisorUser, QStringLiteral("supervisor"));
        QVERIFY(s.supervisorPassword.isEmpty());
        QVERIFY(s.errorTrackingDsn.isEmpty());
        QVERIFY(!s.reportPersonalDetails);
    }

    void fileThenEnvironment()
    {
        QTemporaryDir dir;
        const QString path = installationFile(dir,
            R"({"supervisorUser":"chefe","supervisorPassword":"1234","reportPersonalDetails":true})");
        // The file says 1234 and the variable 9999, so the result shows which one won; the user
        // name, without a variable, still comes from the file.
        qputenv("VN_SUPERVISOR_PASSWORD", "9999");
        const auto s = vn::InstallationSettings::load(path);
        qunsetenv("VN_SUPERVISOR_PASSWORD");
        QCOMPARE(s.supervisorUser, QStringLiteral("chefe"));
        QCOMPARE(s.supervisorPassword, QStringLiteral("9999"));
        QVERIFY(s.reportPersonalDetails);
    }

    // A file that cannot serve is reported, naming the file and never repeating its text (it
    // holds a password); the settings concerned keep their defaults, the others are read.
    void faultsAreNamed_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("problems"); // %1: the file's path
        QTest::addColumn<QString>("user");
        QTest::newRow("valid") << QByteArray(
            R"({"supervisorUser":"chefe","supervisorPassword":"1234"})")
                               << QStringList() << u"chefe"_s;
        QTest::newRow("null is unset")
            << QByteArray(R"({"supervisorPassword":null})") << QStringList() << u"supervisor"_s;
        // The text is 41 bytes long, so the reported position is its end. The user name before the
        // cut is complete, yet it is not used: a file that does not parse gives defaults
        // throughout.
        QTest::newRow("cut short") << QByteArray("{\"supervisorUser\":\"chefe\",\"supervisorPass")
                                   << QStringList { u"O arquivo %1 não contém um JSON válido "
                                                    "(erro na posição 41)."_s }
                                   << u"supervisor"_s;
        QTest::newRow("empty") << QByteArray() << QStringList { u"O arquivo %1 está vazio."_s }
                               << u"supervisor"_s;
        QTest::newRow("not an object")
            << QByteArray(R"(["supervisorPassword","1234"])")
            << QStringList { u"O arquivo %1 não contém um objeto JSON."_s } << u"supervisor"_s;
        // Each wrong value is reported by itself, in the order expected here, and the valid user
        // name beside them is still read.
        QTest::newRow("wrong types")
            << QByteArray(R"({"supervisorUser":"chefe","supervisorPassword":1234,)"
                          R"("reportPersonalDetails":"sim","requestTimeoutSeconds":-5})")
            << QStringList { u"Em %1, \"supervisorPassword\" deveria ser um texto."_s,
                   u"Em %1, \"reportPersonalDetails\" deveria ser true ou false."_s,
                   u"Em %1, \"requestTimeoutSeconds\" deveria ser um número de segundos, 0 ou "
                   "mais."_s }
            << u"chefe"_s;
    }
    void faultsAreNamed()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, problems);
        QFETCH(QString, user);
        QTemporaryDir dir;
        const QString path = installationFile(dir, content);
        const auto s = vn::InstallationSettings::load(path);
        // The rows cannot know the temporary folder's name, so the path is filled in here.
        for (QString &problem : problems)
            problem = problem.arg(path);
        QCOMPARE(s.problems, problems);
        QCOMPARE(s.supervisorUser, user);
        // The valid row does set the password 1234, so these two checks apply only to rows with a
        // problem.
        if (!problems.isEmpty()) {
            QVERIFY(s.supervisorPassword.isEmpty());
            QVERIFY(!s.problems.join(u' ').contains(u"1234"));
        }
    }

    void unreadableFileIsAFault()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("installation.json"));
        // Opening a folder as a file fails for any user, whereas removed permissions would not
        // stop root.
        QVERIFY(QDir().mkdir(path)); // a folder in the file's place
        const auto s = vn::InstallationSettings::load(path);
        QCOMPARE(s.problems.size(), 1);
        QVERIFY2(s.problems.first().startsWith(u"O arquivo "_s + path + u" não pôde ser lido"),
            qPrintable(s.problems.first()));
        // In the same folder, a file that is simply absent must give no problem.
        QVERIFY(vn::InstallationSettings::load(dir.filePath(u"ausente.json"_s)).problems.isEmpty());
    }

    void requestTimeout_data()
    {
        QTest::addColumn<QByteArray>("file"); // the value of "requestTimeoutSeconds", as JSON
        QTest::addColumn<QByteArray>("env"); // VN_REQUEST_TIMEOUT_SECONDS; empty: unset
        QTest::addColumn<qint64>("milliseconds");
        QTest::newRow("unset") << QByteArray() << QByteArray() << qint64(120'000);
        QTest::newRow("fraction") << QByteArray("0.25") << QByteArray() << qint64(250);
        // 0 is a value of its own and must not be replaced by the default of 120 seconds.
        QTest::newRow("none") << QByteArray("0") << QByteArray() << qint64(0);
        QTest::newRow("negative") << QByteArray("-1") << QByteArray() << qint64(120'000);
        QTest::newRow("text") << QByteArray("\"30\"") << QByteArray() << qint64(120'000);
        QTest::newRow("environment") << QByteArray("10") << QByteArray("5") << qint64(5000);
        // An unusable variable falls back to the file's 10 seconds, not to the default.
        QTest::newRow("environment not a number")
            << QByteArray("10") << QByteArray("cinco") << qint64(10'000);
    }
    void requestTimeout()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, env);
        QFETCH(qint64, milliseconds);
        QTemporaryDir dir;
        // The value goes in as raw JSON, so the row "text" yields a quoted "30", a string and not
        // a number.
        const QString path = installationFile(
            dir, file.isEmpty() ? QByteArray("{}") : "{\"requestTimeoutSeconds\":" + file + "}");
        if (!env.isEmpty())
            qputenv("VN_REQUEST_TIMEOUT_SECONDS", env);
        const auto s = vn::InstallationSettings::load(path);
        qunsetenv("VN_REQUEST_TIMEOUT_SECONDS");
        QCOMPARE(qint64(s.requestTimeout.count()), milliseconds);
    }
};

QTEST_GUILESS_MAIN(TestInstallationSettings)
#include "tst_installation_settings.moc"
