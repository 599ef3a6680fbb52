/*
 * Runs the login repository's calls against a local test server and checks both the values
 * returned and the requests sent. One fixture serves the whole run and is reset before each test,
 * so overrides and recorded requests are meant to belong to a single test. A test may first
 * replace a server reply, then waits for the asynchronous call through syncWait, and finally reads
 * the result, the captured log or the server's request list.
 */
#include "app/core/utils/error_map.h"
#include "app/modules/login/repository/login_repository.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QtTest>

using namespace vn;

using vn::test::syncWait;

class TestLoginRepository : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;
    backoffice::Server &server() { return m_fixture->server(); }

private slots:
    void initTestCase() { m_fixture = std::make_unique<vn::test::ServerAccessFixture>(); }
    // Qt Test calls this before each test function and again before each data row, so a row such
    // as "no match" does not depend on an override set by another row.
    void init() { m_fixture->reset(); }

    void employeeByPassword()
    {
        const auto employee
            = syncWait(LoginRepository::getEmployeeByPassword(QStringLiteral("3333")));
        // QVERIFY leaves the test function when it fails, so the dereferences below are reached
        // only with an employee present.
        QVERIFY(employee);
        QCOMPARE(employee->razaoSocial, std::optional<QString>(QStringLiteral("CARLOS LIMA")));
        QCOMPARE(employee->grupoUsuarioId, std::optional<qint64>(4));
        const auto sent = server().requestsTo(
            QStringLiteral("POST"), QStringLiteral("/vendas/venda/identificarVendedor"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json(), backoffice::Json({ { "identificacao", "3333" } }));
    }

    // Here "data" holds a bare object instead of an array, and the lookup must still yield that
    // object, with id 77.
    void oneObjectCountsAsAList()
    {
        server().override(backoffice::Override::json(QStringLiteral("POST"),
            QStringLiteral("/vendas/venda/identificarVendedor"), 200,
            { { "data", { { "id", 77 }, { "razaoSocial", "OBJETO" } } } }));
        const auto employee = syncWait(LoginRepository::getEmployeeByPassword(QStringLiteral("x")));
        QVERIFY(employee);
        QCOMPARE(employee->id, std::optional<qint64>(77));
    }

    // No match (the server's error reply, or an empty list) and a null payload all fail.
    void lookupFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Status 0 means that no override is installed: the fixture's own reply to code 9876 is
        // what has to fail.
        QTest::newRow("no match") << 0 << QByteArray();
        QTest::newRow("empty list") << 200 << QByteArray("{\"data\": []}");
        QTest::newRow("null data") << 200 << QByteArray("{\"data\": null}");
    }
    void lookupFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        if (status)
            server().override(backoffice::Override::json(QStringLiteral("POST"),
                QStringLiteral("/vendas/venda/identificarVendedor"), status,
                backoffice::Json::parse(body.toStdString())));
        QVERIFY_THROWS_EXCEPTION(
            vn::Error, syncWait(LoginRepository::getEmployeeByPassword(QStringLiteral("9876"))));
    }

    void permissionsInReplyOrder()
    {
        // The capture must exist before the call, otherwise the closing check for the warning
        // would prove nothing.
        vn::test::LogCapture log;
        const auto rows
            = syncWait(LoginRepository::getEmployeePermissions(Pessoa { .grupoUsuarioId = 4 }));
        QStringList codes;
        // A row without objeto adds an empty string rather than being skipped, so it makes the
        // ordered comparison below fail.
        for (const auto &row : rows)
            codes.append(row.objeto.value_or(QString()));
        QCOMPARE(codes,
            QStringList({ QStringLiteral("FATVENDA"), QStringLiteral("ESTVENDA"),
                QStringLiteral("CANCITEMVENDA"), QStringLiteral("LIBEXCORCAMENTO") }));
        QCOMPARE(server()
                     .requestsTo(QStringLiteral("GET"),
                         QStringLiteral("/sistema/grupousuario/4/permissoes"))
                     .size(),
            1);
        QVERIFY(!log.contains(QStringLiteral("[]>> cant get permissions ")));
    }

    void permissionsNeverFail()
    {
        vn::test::LogCapture log;
        server().override(backoffice::Override::error(QStringLiteral("GET"),
            QStringLiteral("/sistema/grupousuario/2/permissoes"), 500, QStringLiteral("falhou")));
        QVERIFY(syncWait(LoginRepository::getEmployeePermissions(Pessoa { .grupoUsuarioId = 2 }))
                    .isEmpty());
        // Counted before the second read, so the single line belongs to getEmployeePermissions,
        // which turns the error 500 into an empty list.
        QCOMPARE(log.count(QStringLiteral("[]>> cant get permissions ")), 1);
        // The login's own read lets the failure through.
        QVERIFY_THROWS_EXCEPTION(vn::Error,
            syncWait(LoginRepository::readEmployeePermissions(Pessoa { .grupoUsuarioId = 2 })));

        // An employee without a group has no rows, and nothing is asked.
        server().clearRequests();
        QVERIFY(syncWait(LoginRepository::getEmployeePermissions(Pessoa {})).isEmpty());
        QVERIFY(syncWait(LoginRepository::readEmployeePermissions(Pessoa {})).isEmpty());
        // Covers both calls above, since the earlier requests for group 2 were cleared first.
        QVERIFY(server().requests().isEmpty());
    }
};

QTEST_MAIN(TestLoginRepository)
#include "tst_login_repository.moc"
