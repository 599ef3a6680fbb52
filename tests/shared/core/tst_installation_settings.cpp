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
};

QTEST_GUILESS_MAIN(TestInstallationSettings)
#include "tst_installation_settings.moc"
