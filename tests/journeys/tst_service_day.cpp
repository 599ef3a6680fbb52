// A short day of service at the real terminal (its start-up and main window, logged in on the
// keypad, driven by keys and clicks) against the back-office and the scale hub: 20 orders of
// tables, cards and counter sales (under the back-office's faults when asked). At the end the
// back-office's state must hold what the person did, and nothing else. VN_SERVICE_DAY_SEED
// repeats a day; the random start value is printed.
#include "app/data/global_notifier.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app/modules/tables/models/table_notifiers.h"
#include "scalehub/scale_hub.h"
#include "support/recording_printing.h"
#include "support/service_day.h"
#include "support/terminal_fixture.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace vn;
using namespace Qt::StringLiterals;

class TestServiceDay : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::TerminalFixture> m_terminal;
    scalehub::ScaleHub m_hub;

private slots:
    void initTestCase()
    {
        vn::test::useQuickTimings();
        m_terminal = std::make_unique<vn::test::TerminalFixture>();
        QVERIFY(m_hub.listen() != 0);
    }
    void cleanupTestCase() { m_terminal.reset(); }

    // VN_SERVICE_DAY_FAULTS=1 turns the back-office's faults on (scripts/service-day does).
    void shortDay()
    {
        const bool faults = qEnvironmentVariableIntValue("VN_SERVICE_DAY_FAULTS") == 1;
        const quint32 seed = qEnvironmentVariableIsSet("VN_SERVICE_DAY_SEED")
            ? quint32(qEnvironmentVariableIntValue("VN_SERVICE_DAY_SEED"))
            : QRandomGenerator::global()->generate() % 100000;
        qInfo("service day seed %u%s", seed, faults ? " (faults on)" : "");
        QVERIFY(m_terminal->start(vn::test::Installation::Configured));
        QVERIFY(vn::test::storeScaleHub(m_hub.port()));
        QVERIFY(m_terminal->loginWithKeypad(u"2222"_s));
        vn::test::RecordingPrintingScope printing; // over the one the start-up registers
        printing->installed = { u"Cozinha"_s, u"Impressora Caixa"_s };

        vn::test::ServiceDay day(*m_terminal,
            { .orders = 20,
                .seed = seed,
                .backofficeUrl = m_terminal->baseUrl(),
                .hubControlUrl = u"http://127.0.0.1:%1"_s.arg(m_hub.port()),
                .faults = faults });
        const bool ran = day.run();
        const QStringList differences
            = day.compare(vn::test::ServiceDay::readState(m_terminal->baseUrl()));
        for (const QString &d : differences)
            qWarning().noquote() << "difference:" << d;
        QVERIFY2(ran, qPrintable(day.problem() + u" (seed %1)"_s.arg(seed)));
        QVERIFY2(differences.isEmpty(), qPrintable(u"seed %1"_s.arg(seed)));
        QCOMPARE(printing->jobs.size(), day.figures().notesPrinted);
        QVERIFY(day.figures().billed > 0);
        m_terminal->stop();
    }
};

QTEST_MAIN(TestServiceDay)
#include "tst_service_day.moc"
