// The checkout of an order with 50 items and 5 payments against the loopback back-office, opened
// over the order's page as the terminal opens it:
//   - opening it (titles, order, payments, titles again) until the dialog is drawn with its
//     totals, beside the same four requests made with the HTTP client alone;
//   - adding a payment until the dialog is drawn again (the payment, the order, its payments and
//     the titles), beside those four requests alone.
// Each measure ends once the last reply is on screen and the window has painted what changed, as
// its next update does in the terminal; the requests alone are awaited one after the other. Each
// opening and each payment is also followed by its requests alone, so that the machine's drift
// weighs on both alike: the dialog's cost is the median of those paired differences (the means of
// the measures apart are printed too).
// Targets: the dialog adds at most 8 ms to opening and 2 ms to a payment over its requests.

#include "app/bootstrap/app_widget.h"
#include "app/bootstrap/portuguese_locale.h"
#include "app/core/navigation/navigator.h"
#include "app/core/storage/memory.h"
#include "app/core/theme/theme_provider.h"
#include "app/core/utils/service_registry.h"
#include "app/modules/invoice/components/finish/checkout_timings.h"
#include "app/modules/invoice/components/finish/finish_invoice_content.h"
#include "app/modules/invoice/components/finish/finish_invoice_notifier.h"
#include "app/modules/invoice/components/finish/payment_section.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"
#include "app_design_system/tokens/app_fonts.h"
#include "bench_stats.h"
#include "shared/core/detach.h"
#include "shared/data/app_client_provider.h"
#include "support/order_seed.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>
#include <QtTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace vn;

namespace {

struct World
{
    std::unique_ptr<test::ServerAccessFixture> server;
    std::unique_ptr<AppWidget> root;
    TableModel slot;
    qint64 orderId = 0;
};

World &world()
{
    static World w;
    return w;
}

std::map<std::string, double> &millisecondsPerRun()
{
    static std::map<std::string, double> m;
    return m;
}

void keep(const std::string &name, benchmark::State &state, double totalMs)
{
    if (state.iterations() > 0)
        millisecondsPerRun()[name] = totalMs / double(state.iterations());
}

FinishInvoiceContent *openContent()
{
    QWidget *panel
        = world().root->navigator()->top() ? world().root->navigator()->top()->widget() : nullptr;
    return panel ? panel->findChild<FinishInvoiceContent *>() : nullptr;
}

// The checkout has loaded once its order and payments are on screen (ready()) and its payment
// titles have loaded again. Counted from the signals themselves: no polling between looks.
class LoadWatch : public QObject
{
public:
    LoadWatch()
    {
        auto *observer = new RouteObserver;
        observer->setParent(this);
        world().root->navigator()->addObserver(observer);
        connect(observer, &RouteObserver::didPush, this, [this] { watch(); });
    }

    // Runs the event loop until both have happened since the call.
    bool wait(int timeoutMs = 20000)
    {
        watch();
        m_ready = m_titles = false;
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
        const bool loaded = loop.exec() == 0;
        m_loop = nullptr;
        return loaded;
    }

private:
    void watch()
    {
        FinishInvoiceContent *content = openContent();
        if (!content || content == m_content)
            return;
        m_content = content;
        connect(content, &FinishInvoiceContent::ready, this, [this] {
            m_ready = true;
            check();
        });
        connect(content->paymentSection(), &PaymentSection::titlesLoaded, this, [this] {
            m_titles = true;
            check();
        });
    }

    void check()
    {
        if (m_loop && m_ready && m_titles)
            m_loop->quit();
    }

    QPointer<FinishInvoiceContent> m_content;
    QEventLoop *m_loop = nullptr;
    bool m_ready = false;
    bool m_titles = false;
};

LoadWatch &loadWatch()
{
    static LoadWatch watch;
    return watch;
}

// Paints what the last changes left to paint, as the window's next update does.
void drawPending()
{
    QCoreApplication::sendPostedEvents(world().root.get(), QEvent::UpdateRequest);
}

void setUp()
{
    World &w = world();
    w.server = std::make_unique<test::ServerAccessFixture>();
    test::syncWait(Memory1::write(Keys::companyId, qint64(1)));
    test::syncWait(Memory1::write(Keys::employeeId, qint64(7)));
    test::OrderSeed seed { .numeroMesa = 40 };
    for (int i = 0; i < 50; ++i)
        seed.items.append({ 4.5 + i % 7, 1 + i % 3 });
    for (qint64 t = 1; t <= 5; ++t)
        seed.payments.append({ t, 10 });
    w.orderId = test::seedOrder(w.server->server().state(), seed);
    w.slot = TableModel::free(40, kTableType);
    w.slot.status = TableStatus::busy;
    w.slot.invoice = Orcamento { .id = w.orderId, .situacao = 1, .tipoPedido = kTableType };
    w.root = std::make_unique<AppWidget>(true);
    w.root->resize(1600, 900);
    w.root->show();
    if (!QTest::qWaitForWindowExposed(w.root.get()))
        std::fprintf(stderr, "the window was not exposed\n");
    checkoutTimings().focusStart = 100000; // no focus keeper in the measured span
    // The order's page beneath, its sent items loaded.
    QPointer<InvoicePage> page = new InvoicePage(w.slot, true);
    w.root->navigator()->openPage(page, QStringLiteral("invoice"));
    const bool loaded = QTest::qWaitFor([&] {
        const TableHistoryProducts *sent = page ? page->panel()->historyProducts() : nullptr;
        return sent && sent->itemCount() == seed.items.size() && !sent->isLoading();
    });
    QTest::qWait(200);
    if (!loaded)
        std::fprintf(stderr, "the order page did not load\n");
}

void closeDialog()
{
    while (world().root->navigator()->depth() > 2)
        world().root->navigator()->pop();
    QTest::qWait(5);
}

QString orderPath()
{
    return QStringLiteral("/vendas/venda/%1").arg(world().orderId);
}

const QString kLookup = QStringLiteral("/vendas/venda?TipoPedido=5&NumeroMesa=40&Situacao=1");

// Milliseconds of an opening's requests, one after the other, with the HTTP client alone.
double openRequestsOnce()
{
    const auto client = ServiceRegistry::instance().get<AppClientProvider>();
    QElapsedTimer clock;
    clock.start();
    test::syncWait(client->get(QStringLiteral("/financeiro/titulo"), QStringLiteral("data")));
    test::syncWait(client->get(kLookup, QStringLiteral("data")));
    test::syncWait(client->get(orderPath() + QStringLiteral("/pagamento"), QStringLiteral("data")));
    test::syncWait(client->get(QStringLiteral("/financeiro/titulo"), QStringLiteral("data")));
    return double(clock.nsecsElapsed()) / 1e6;
}

// The same for a payment: the payment, the order, its payments and the titles; the payment is
// taken back on the server afterwards.
double paymentRequestsOnce()
{
    const auto client = ServiceRegistry::instance().get<AppClientProvider>();
    backoffice::State &server = world().server->server().state();
    const vn::Json body { { "vencimento", "2024-05-17" }, { "valorPago", 1.0 },
        { "valorInformado", 1.0 }, { "tituloId", 1 }, { "funcionarioId", 7 },
        { "orcamentoId", world().orderId }, { "planoPagamentoId", 1 } };
    QElapsedTimer clock;
    clock.start();
    test::syncWait(client->post(
        orderPath() + QStringLiteral("/pagamento"), body, QStringLiteral("data"), false));
    test::syncWait(client->get(kLookup, QStringLiteral("data")));
    test::syncWait(client->get(orderPath() + QStringLiteral("/pagamento"), QStringLiteral("data")));
    test::syncWait(client->get(QStringLiteral("/financeiro/titulo"), QStringLiteral("data")));
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    server.pagamentos.erase(server.pagamentos.end() - 1);
    server.recompute(*server.orcamento(world().orderId));
    return ms;
}

void openCheckout(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        bench::settle();
        QElapsedTimer clock;
        clock.start();
        detach(InvoiceController::onFinish(world().slot));
        if (!loadWatch().wait()) {
            state.SkipWithError("the checkout did not load");
            break;
        }
        drawPending();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        total += ms;
        closeDialog();
        bench::settle();
        bench::pairedRuns()["open"].add(ms, openRequestsOnce());
    }
    keep("open", state, total);
}
BENCHMARK(openCheckout)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// The same requests alone.
void openRequestsAlone(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        bench::settle();
        const double ms = openRequestsOnce();
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    keep("openAlone", state, total);
}
BENCHMARK(openRequestsAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void addPayment(benchmark::State &state)
{
    detach(InvoiceController::onFinish(world().slot));
    if (!loadWatch().wait()) {
        state.SkipWithError("the checkout did not load");
        return;
    }
    drawPending();
    backoffice::State &server = world().server->server().state();
    double total = 0;
    for (auto _ : state) {
        FinishInvoiceContent *c = openContent();
        finishInvoiceNotifier().updateCurrentTitle(Titulo { .id = 1 });
        c->fields().paymentValueController.setText(QStringLiteral("1,00"));
        drawPending(); // the title and value chosen are drawn before the payment starts
        bench::settle();
        QElapsedTimer clock;
        clock.start();
        detach(InvoiceController::onAddPayment(
            *c->loadedInvoice(), c->fields().paymentValueController.text(), c));
        // Ready again once the new payment is on screen.
        if (!loadWatch().wait() || finishInvoiceNotifier().currentTitle()) {
            state.SkipWithError("the payment did not show");
            break;
        }
        drawPending();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        total += ms;
        server.pagamentos.erase(server.pagamentos.end() - 1);
        server.recompute(*server.orcamento(world().orderId));
        bench::settle();
        bench::pairedRuns()["payment"].add(ms, paymentRequestsOnce());
    }
    keep("payment", state, total);
    closeDialog();
}
BENCHMARK(addPayment)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void paymentRequestsAlone(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        bench::settle();
        const double ms = paymentRequestsOnce();
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    keep("paymentAlone", state, total);
}
BENCHMARK(paymentRequestsAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    installPortugueseLocale(app);
    loadFonts();
    applyThemeMode(ThemeMode::Light);
    setUp();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    auto over = [](const char *label, const char *dialog, const char *alone, double target) {
        const double a = millisecondsPerRun()[dialog];
        const double b = millisecondsPerRun()[alone];
        if (a > 0 && b > 0)
            std::printf("%s, means: %.1f ms beside %.1f ms of requests alone: +%.1f ms\n", label, a,
                b, a - b);
        const bench::Paired &paired = bench::pairedRuns()[dialog];
        if (!paired.measured.empty())
            std::printf("%s, %d each followed by its requests alone, medians: %.1f ms beside "
                        "%.1f ms; the dialog adds %.1f ms (target %.0f ms or less)\n",
                label, int(paired.measured.size()), bench::median(paired.measured),
                bench::median(paired.floor), paired.medianAdded(), target);
    };
    over("checkout drawn with its totals", "open", "openAlone", 8);
    over("payment added, checkout drawn again", "payment", "paymentAlone", 2);
    benchmark::Shutdown();
    world() = World();
    return 0;
}
