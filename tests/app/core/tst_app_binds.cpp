/*
 * Checks how AppBinds::initialize turns stored settings into registered services. Each test writes
 * the address and the configured flag, runs the initialization and then looks at its result and at
 * the registry. The registry is shared by the whole process, so a test that expects it to be empty
 * has to clear it first.
 */
#include "app/core/storage/memory.h"
#include "app/core/utils/app_binds.h"
#include "app/core/utils/service_registry.h"
#include "shared/data/app_client_provider.h"
#include "shared/data/client_memory.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QtTest>

using namespace vn;

using vn::test::syncWait;

class TestAppBinds : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;

private slots:
    void initTestCase() { m_fixture = std::make_unique<vn::test::ServerAccessFixture>(); }

    void withoutAddressNothingIsRegistered()
    {
        auto &registry = vn::ServiceRegistry::instance();
        registry.clear();
        // The flag is set to true below, so the false result can only come from the missing
        // address.
        syncWait(ClientMemory::write(ClientKeys::baseUrl, std::nullopt));
        syncWait(Memory1::write(Keys::configured, true));
        QCOMPARE(syncWait(AppBinds::initialize()), false);
        QVERIFY(!registry.isRegistered<AppClientProvider>());
        QVERIFY(!registry.isRegistered<vn::HttpClient>());
    }

    void configuredFlagIsReported_data()
    {
        QTest::addColumn<int>("stored"); // -1 absent, 0 false, 1 true
        QTest::addColumn<bool>("expected");
        QTest::newRow("absent") << -1 << false;
        QTest::newRow("false") << 0 << false;
        QTest::newRow("true") << 1 << true;
    }
    void configuredFlagIsReported()
    {
        QFETCH(int, stored);
        QFETCH(bool, expected);
        syncWait(ClientMemory::write(ClientKeys::baseUrl, m_fixture->backoffice().baseUrl()));
        // An absent flag is a case of its own, so the key is removed and not written as false.
        if (stored < 0)
            syncWait(Memory1::remove(Keys::configured));
        else
            syncWait(Memory1::write(Keys::configured, stored == 1));
        QCOMPARE(syncWait(AppBinds::initialize()), expected);
        QVERIFY(vn::ServiceRegistry::instance().isRegistered<AppClientProvider>());
    }

    void aNewAddressTakesEffectAtOnce()
    {
        backoffice::Server other;
        // Port 0 lets the system pick a free port; a result of 0 means that listening failed.
        const quint16 port = other.listen(0);
        QVERIFY(port != 0);
        syncWait(ClientMemory::write(ClientKeys::baseUrl, other.baseUrl()));
        syncWait(ClientMemory::remove());
        syncWait(AppBinds::initialize());
        // Fetched after the initialization, so that it is the provider made for the new address.
        const auto provider = vn::ServiceRegistry::instance().get<AppClientProvider>();
        syncWait(provider->get(QStringLiteral("/estoque/grupoproduto"), QStringLiteral("data")));
        QVERIFY(!other.requestsTo(QStringLiteral("GET"), QStringLiteral("/estoque/grupoproduto"))
                     .isEmpty());
        // The fixture's server held the address before; it must not see this request. That relies
        // on no earlier test here asking for the same path.
        QVERIFY(m_fixture->server()
                    .requestsTo(QStringLiteral("GET"), QStringLiteral("/estoque/grupoproduto"))
                    .isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAppBinds)
#include "tst_app_binds.moc"
