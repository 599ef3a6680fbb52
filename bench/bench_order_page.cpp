// Opening the order page of a table whose order holds 200 sent items, from the tile's action to
// the page drawn with its panel filled, against a loopback back-office; beside it, the same
// requests the page made, sent one after the other with the HTTP client alone.
// Target: the page adds at most 30 ms over its requests.

#include "app/core/navigation/navigator.h"
#include "app/core/startup/app_binds.h"
#include "app/core/startup/app_widget.h"
#include "app/core/startup/portuguese_locale.h"
#include "app/core/startup/service_registry.h"
#include "app/core/storage/memory.h"
#include "app/core/theme/theme_provider.h"
#include "app/data/global_notifier.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app_design_system/tokens/app_fonts.h"
#include "backoffice/server.h"
#include "shared/core/app_identity.h"
#include "shared/core/installation_settings.h"
#include "shared/data/app_client_provider.h"
#include "shared/data/client_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>

using namespace vn;

namespace {

constexpr int kItems = 200;
constexpr qint64 kTable = 30;

template<typename T> T run(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr error;
    QEventLoop loop;
    [](QCoro::Task<T> t, std::optional<T> *r, std::exception_ptr *e,
        QEventLoop *l) -> QCoro::Task<void> {
        try {
            r->emplace(co_await std::move(t));
        } catch (...) {
            *e = std::current_exception();
        }
        l->quit();
    }(std::move(task), &result, &error, &loop);
    if (!result && !error)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

void run(QCoro::Task<void> task)
{
    run([](QCoro::Task<void> t) -> QCoro::Task<int> {
        co_await std::move(t);
        co_return 0;
    }(std::move(task)));
}

// Turns the event loop until `done` holds (checked at every turn).
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(0);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
    check.start();
    return loop.exec() == 0;
}

struct Setup
{
    QTemporaryDir dir;
    backoffice::Server server;
    std::unique_ptr<AppWidget> root;
    TableModel slot;
    QList<std::pair<QString, QString>> requests; // what one opening sent: method, path?query
};

Setup &setup()
{
    static Setup *s = [] {
        auto *made = new Setup;
        qputenv(
            "VN_SECRET_KEY_FILE", made->dir.filePath(QStringLiteral("secret.key")).toLocal8Bit());
        InstallationSettings settings;
        settings.supervisorUser = QStringLiteral("supervisor");
        settings.supervisorPassword = QStringLiteral("1234");
        InstallationSettings::setCurrent(settings);
        initLocalStore(made->dir.filePath(QStringLiteral("store")));
        made->server.listen(0);
        run([](QString baseUrl) -> QCoro::Task<void> {
            co_await ClientMemory::write(ClientKeys::baseUrl, baseUrl);
            co_await ClientMemory::write(ClientKeys::usuario, QStringLiteral("SUPERVISOR"));
            co_await ClientMemory::write(ClientKeys::senha, QStringLiteral("1234"));
            co_await ClientMemory::write(ClientKeys::conta, QStringLiteral("vatro_demo"));
            co_await AppBinds::initialize();
            co_await Memory1::write(Keys::companyId, qint64(1));
            co_await Memory1::write(Keys::employeeId, qint64(3));
            co_await Memory1::write(Keys::employeeIdAccountId, qint64(1));
        }(made->server.baseUrl()));
        globalNotifier().keyboardKeys = GlobalNotifier::keyboardKeysDefault();

        // Table 30 with 200 sent items.
        backoffice::State &state = made->server.state();
        backoffice::Json values = backoffice::Json::object();
        values["tipoPedido"] = 5;
        values["numeroMesa"] = "030";
        values["situacao"] = 1;
        values["situacaoBloqueio"] = 1;
        values["vendedorId"] = 3;
        values["empresaId"] = 1;
        values["clienteNome"] = "CONSUMIDOR FINAL";
        backoffice::Json &order = state.addOrcamento(values);
        const qint64 orderId = order["id"].get<qint64>();
        backoffice::Json model = *backoffice::State::find(state.itens, 5003);
        for (int i = 0; i < kItems; ++i) {
            backoffice::Json item = model;
            item["id"] = backoffice::State::nextId(state.itens);
            item["orcamentoId"] = orderId;
            item["sequencia"] = i + 1;
            item["observacao"] = i % 3 == 0 ? "sem gelo" : "";
            state.itens.push_back(std::move(item));
        }
        state.recompute(*state.orcamento(orderId));
        made->slot = TableModel::free(kTable, kTableType);
        made->slot.status = TableStatus::busy;
        made->slot.invoice = Orcamento::fromJson(*state.orcamento(orderId));

        made->root = std::make_unique<AppWidget>(true);
        made->root->resize(1280, 800);
        made->root->show();
        return made;
    }();
    return *s;
}

// Opens the page as the tile does and waits for it drawn with its panel filled; the time taken.
double openPage()
{
    Setup &s = setup();
    Navigator *navigator = s.root->navigator();
    QElapsedTimer timer;
    timer.start();
    QPointer<InvoicePage> page = new InvoicePage(s.slot, true);
    navigator->openPage(page, QStringLiteral("invoice"));
    const bool ready = waitUntil([&] {
        if (!page || navigator->depth() != 2 || !generalInvoiceNotifier().table)
            return false;
        TableInfosSection *panel = page->panel();
        return panel->historyProducts()->tiles().size() == kItems
            && panel->historyProducts()->totalText() != u"R$ ..."
            && !panel->details()->operatorText().isEmpty() && page->groupBarHost()->height() > 0
            && s.server.requests().size() >= s.requests.size();
    });
    page->repaint();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!ready)
        std::fprintf(stderr, "the page was not ready in time\n");
    navigator->pop();
    waitUntil([&] { return page.isNull(); });
    return seconds;
}

std::map<std::string, double> &secondsPerRun()
{
    static std::map<std::string, double> times;
    return times;
}

void keep(const std::string &name, benchmark::State &state, double total)
{
    if (state.iterations() > 0)
        secondsPerRun()[name] = total / double(state.iterations());
}

void orderPageOpened(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        const double seconds = openPage();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    keep("page", state, total);
}
BENCHMARK(orderPageOpened)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void sameRequestsAlone(benchmark::State &state)
{
    Setup &s = setup();
    const auto provider = ServiceRegistry::instance().get<AppClientProvider>();
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (const auto &[method, path] : s.requests) {
            if (method == u"GET")
                run(provider->get(path, QStringLiteral("data")));
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        total += seconds;
        state.SetIterationTime(seconds);
    }
    keep("requests", state, total);
}
BENCHMARK(sameRequestsAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    setApplicationIdentity();
    installPortugueseLocale(app);
    loadFonts();
    applyThemeMode(ThemeMode::Light);

    // One opening to warm up (token, caches) and to learn the requests the page sends.
    Setup &s = setup();
    openPage();
    s.server.clearRequests();
    openPage();
    for (const backoffice::RecordedRequest &r : s.server.requests()) {
        if (r.path != u"/autenticar")
            s.requests.append(
                { r.method, r.path + (r.query.isEmpty() ? QString() : u'?' + r.query) });
    }
    std::printf("requests of one opening: %d\n", int(s.requests.size()));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double page = secondsPerRun()["page"];
    const double requests = secondsPerRun()["requests"];
    if (page > 0 && requests > 0)
        std::printf("order page with %d sent items: %.1f ms, its requests alone: %.1f ms; the page "
                    "adds %.1f ms (target 30 ms or less), ratio %.2fx\n",
            kItems, page * 1e3, requests * 1e3, (page - requests) * 1e3, page / requests);
    benchmark::Shutdown();
    return 0;
}
