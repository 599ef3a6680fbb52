#include "shared/core/installation_settings.h"

#include <QTemporaryDir>
#include <QtTest>

class TestInstallationSettings : public QObject
{
    Q_OBJECT
private slots:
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
        QFile f(dir.filePath(QStringLiteral("installation.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            R"({"supervisorUser":"chefe","supervisorPassword":"1234","reportPersonalDetails":true})");
        f.close();
        qputenv("VN_SUPERVISOR_PASSWORD", "9999");
        const auto s = vn::InstallationSettings::load(f.fileName());
        qunsetenv("VN_SUPERVISOR_PASSWORD");
        QCOMPARE(s.supervisorUser, QStringLiteral("chefe"));
        QCOMPARE(s.supervisorPassword, QStringLiteral("9999"));
        QVERIFY(s.reportPersonalDetails);
    }

    void requestTimeout_data()
    {
        QTest::addColumn<QByteArray>("file"); // the value of "requestTimeoutSeconds", as JSON
        QTest::addColumn<QByteArray>("env"); // VN_REQUEST_TIMEOUT_SECONDS; empty: unset
        QTest::addColumn<qint64>("milliseconds");
        QTest::newRow("unset") << QByteArray() << QByteArray() << qint64(120'000);
        QTest::newRow("fraction") << QByteArray("0.25") << QByteArray() << qint64(250);
        QTest::newRow("none") << QByteArray("0") << QByteArray() << qint64(0);
        QTest::newRow("negative") << QByteArray("-1") << QByteArray() << qint64(120'000);
        QTest::newRow("text") << QByteArray("\"30\"") << QByteArray() << qint64(120'000);
        QTest::newRow("environment") << QByteArray("10") << QByteArray("5") << qint64(5000);
        QTest::newRow("environment not a number")
            << QByteArray("10") << QByteArray("cinco") << qint64(10'000);
    }
    void requestTimeout()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, env);
        QFETCH(qint64, milliseconds);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("installation.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file.isEmpty() ? QByteArray("{}") : "{\"requestTimeoutSeconds\":" + file + "}");
        f.close();
        if (!env.isEmpty())
            qputenv("VN_REQUEST_TIMEOUT_SECONDS", env);
        const auto s = vn::InstallationSettings::load(f.fileName());
        qunsetenv("VN_REQUEST_TIMEOUT_SECONDS");
        QCOMPARE(qint64(s.requestTimeout.count()), milliseconds);
    }
};

QTEST_GUILESS_MAIN(TestInstallationSettings)
#include "tst_installation_settings.moc"
