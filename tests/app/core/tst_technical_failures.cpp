/*
 * Provokes failures below the level of server messages and follows each one through loadingWrapper
 * to the error dialog or the caller's customError. A Source value ties the parts together:
 * prepare() sets up the cause, and failingAction() makes the call that trips over it. The fixture
 * with its server serves the whole class and is reset before each row, because prepare() changes
 * its replies or the service registry.
 */
#include "app/core/navigation/navigator.h"
#include "app/core/utils/end_point.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/core/utils/service_registry.h"
#include "app/data/report_repository.h"
#include "app/modules/login/repository/login_repository.h"
#include "shared/data/app_client_provider.h"
#include "support/dialog_driver.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;
using vn::test::buttonLabels;
using vn::test::errorDialog;
using vn::test::labelText;
using vn::test::RootWindow;
using vn::test::syncWait;

namespace {

// A new value needs a case in prepare(), one in failingAction() and an entry in the data table.
enum class Source {
    EmptyEmployeeReply,
    ReportOfWrongKind,
    ReportNotBase64,
    ReportDataNull,
    NoService
};

const QString kGenerate = u"/relatorios/relatorio/gerarRelatorio"_s;

// The action of one failure source, as the screens run it inside the loading wrapper.
QCoro::Task<int> failingAction(Source source)
{
    switch (source) {
    case Source::EmptyEmployeeReply:
        co_await LoginRepository::getEmployeeByPassword(u"9999"_s);
        break;
    // The three report failures share one call and differ only in the reply that prepare() has
    // set.
    case Source::ReportOfWrongKind:
    case Source::ReportNotBase64:
    case Source::ReportDataNull: {
        // One parameter object in a list: [{"nome": "id", "valor": "1"}].
        const vn::Json parameters = vn::Json::array({ { { "nome", "id" }, { "valor", "1" } } });
        co_await ReportRepository::generateReport(u"Pedido.PED0001"_s, parameters);
        break;
    }
    case Source::NoService:
        co_await EndPoint(u"/estoque/grupoproduto"_s).get();
        break;
    }
    // Reached only if the awaited call did not throw. The caller would then get a value, which the
    // test refuses.
    co_return 0;
}

} // namespace

// Lets QtTest carry the enum in a data column, and has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Source)

// Failures of the libraries that are no message for the person: each reaches the person as a
// technical error (the full error dialog), or the caller's customError, never as nothing at all.
class TestTechnicalFailures : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;
    backoffice::Server &server() { return m_fixture->server(); }

    void prepare(Source source)
    {
        // Wraps the value as {"data": value} with status 200, so that the failure comes from
        // reading the reply and not from the HTTP status.
        const auto data = [this](backoffice::Json value) {
            server().override(
                backoffice::Override::json(u"POST"_s, kGenerate, 200, { { "data", value } }));
        };
        switch (source) {
        case Source::EmptyEmployeeReply:
            server().override(
                backoffice::Override::json(u"POST"_s, u"/vendas/venda/identificarVendedor"_s, 200,
                    { { "data", backoffice::Json::array() } }));
            break;
        case Source::ReportOfWrongKind:
            // The reply is {"data": [5]}: a list as expected, but with a number where an object
            // belongs.
            data(backoffice::Json::array({ 5 }));
            break;
        case Source::ReportNotBase64:
            // The shape is right and only the content is wrong, so the failure comes from the
            // decoding.
            data(backoffice::Json::array({ { { "conteudo", "%%%" } } }));
            break;
        case Source::ReportDataNull:
            data(nullptr);
            break;
        case Source::NoService:
            // Here no server reply is involved: the call fails because the registry has no
            // provider to give.
            vn::ServiceRegistry::instance().unregister<AppClientProvider>();
            break;
        }
    }

private slots:
    void initTestCase() { m_fixture = std::make_unique<vn::test::ServerAccessFixture>(); }
    void init() { m_fixture->reset(); }

    void shownAsTechnicalErrors_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<bool>("withCustomError");
        QTest::addColumn<QString>("text"); // what the failure says
        const QList<std::tuple<const char *, Source, QString>> sources {
            { "employee lookup, empty reply", Source::EmptyEmployeeReply, u"No element"_s },
            { "report of the wrong kind", Source::ReportOfWrongKind,
                u"type 'int' is not a subtype of type 'Map<String, dynamic>'"_s },
            { "report not Base64", Source::ReportNotBase64,
                u"FormatError: Invalid Base64 content"_s },
            { "report data null", Source::ReportDataNull,
                u"type 'Null' is not a subtype of type 'Map<String, dynamic>'"_s },
            { "service not registered", Source::NoService, u"Serviço não registrado: "_s },
        };
        // Every source gives two rows, one ending in the dialog and one in customError, so five
        // sources make ten rows.
        for (const auto &[name, source, text] : sources) {
            QTest::addRow("%s", name) << source << false << text;
            QTest::addRow("%s, customError given", name) << source << true << text;
        }
    }
    void shownAsTechnicalErrors()
    {
        QFETCH(Source, source);
        QFETCH(bool, withCustomError);
        QFETCH(QString, text);
        RootWindow root(true);
        prepare(source);

        QStringList received;
        QStringList stacks;
        LoadingWrapperOptions options;
        options.titleMessage = u"Erro ao gerar PDF"_s;
        if (withCustomError) {
            // The lists are captured by reference. They outlive the callback, because the test
            // waits for the wrapper before it returns.
            options.customError = [&received, &stacks](QString t, QString s) -> QCoro::Task<void> {
                received << t;
                stacks << s;
                co_return;
            };
        }
        // The task is kept and not awaited yet: without customError the wrapper ends only after
        // the dialog is closed, so waiting here would block the steps that close it.
        auto run = loadingWrapper<int>([source] { return failingAction(source); }, options);
        if (!withCustomError) {
            QTRY_VERIFY(errorDialog(root.navigator()));
            QWidget *dialog = errorDialog(root.navigator());
            QCOMPARE(labelText(dialog, u"errorTitle"_s), u"Erro ao gerar PDF"_s);
            QCOMPARE(buttonLabels(dialog),
                (QStringList { u"VOLTAR AO INICIO"_s, u"FECHAR"_s, u"COPIAR ERRO"_s }));
            const QString block = labelText(dialog, u"errorTechnical"_s);
            // The block holds more than the message, and the text for the missing service stops
            // before the service's name, so only containment is checked.
            QVERIFY2(block.contains(text), qPrintable(block));
            // The stack where the failure was made comes with it.
            QVERIFY2(block.contains(u"#0 "_s), qPrintable(block));
            // Closes the dialog, which lets the wrapper finish for the wait below.
            root.pressKey(Qt::Key_Escape);
        }
        // A failure gives an empty optional; the 0 of failingAction() would mean that nothing went
        // wrong.
        QVERIFY(!syncWait(std::move(run)).has_value());
        if (withCustomError) {
            QCOMPARE(received.size(), 1);
            QVERIFY2(received.first().contains(text), qPrintable(received.first()));
            QVERIFY(!stacks.first().isEmpty());
            QVERIFY(!errorDialog(root.navigator()));
        }
        // Neither a loading page nor a dialog may be left above the root page.
        QCOMPARE(root.navigator().depth(), 1);
    }
};

QTEST_MAIN(TestTechnicalFailures)
#include "tst_technical_failures.moc"
