// Opening the order page of a table, from the tile's action to the page drawn with its panel
// filled, against a loopback back-office: a table whose order holds 200 sent items, and one whose
// order holds 300 among 20,000 products. Beside each, its floor: the distinct requests of one
// opening sent with the HTTP client alone, as the page sends them (together, but for the
// additionals of the items, which follow the items one after the other). Each opening is also
// followed by its requests alone, each after the window has been idle for a moment (as a person
// leaves it between two actions), so that the machine's drift weighs on both alike: the page's
// cost is the median of those paired differences (the means of the two measures apart move with
// the loopback server's own noise by more than the page costs).
// Target: the page adds at most 16 ms over its requests.

#include "app/bootstrap/app_widget.h"
#include "app/bootstrap/portuguese_locale.h"
#include "app/core/navigation/navigator.h"
#include "app/core/storage/memory.h"
#include "app/core/theme/theme_provider.h"
#include "app/core/utils/app_binds.h"
#include "app/core/utils/service_registry.h"
#include "app/data/global_notifier.h"
#include "app/modules/invoice/components/groups_section.h"
#include "app/modules/invoice/components/products_section.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app_design_system/tokens/app_fonts.h"
#include "backoffice/server.h"
#include "bench_stats.h"
#include "shared/core/app_identity.h"
#include "shared/core/installation_settings.h"
#include "shared/data/app_client_provider.h"
#include "shared/data/client_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace vn;

namespace {

struct Case
{
    const char *name;
    qint64 table;
    int items; // sent items on the table's order
    int products; // products on the back-office, at least
};

constexpr Case kCases[] = {
    { "200 items", 30, 200, 0 },
    { "300 items, 20000 products", 31, 300, 20000 },
};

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
        made->root = std::make_unique<AppWidget>(true);
        made->root->resize(1280, 800);
        made->root->show();
        return made;
    }();
    return *s;
}

// A table of the case on the back-office, and what one opening of its page sends.
struct Prepared
{
    TableModel slot;
    QList<std::pair<QString, QString>> requests; // method, path?query; each once
    int sent = 0; // requests of one opening, repeats included
};

// Products up to `count`, copies of the first one spread over its groups.
void addProducts(backoffice::State &state, int count)
{
    const backoffice::Json model = state.produtos.front();
    QList<qint64> groups;
    for (const backoffice::Json &p : state.produtos) {
        const qint64 group = p["grupoId"].get<qint64>();
        if (!groups.contains(group))
            groups.append(group);
    }
    qint64 id = backoffice::State::nextId(state.produtos);
    for (int i = int(state.produtos.size()); i < count; ++i) {
        backoffice::Json product = model;
        product["id"] = id++;
        product["descricao"] = "PRODUTO " + std::to_string(i);
        product["codigoBarra"] = std::to_string(7890000000000LL + i);
        product["grupoId"] = groups.at(i % groups.size());
        product.erase("imagemGuid");
        state.produtos.push_back(std::move(product));
    }
}

TableModel seedTable(backoffice::State &state, const Case &c)
{
    backoffice::Json values = backoffice::Json::object();
    values["tipoPedido"] = 5;
    values["numeroMesa"] = QString::number(c.table).rightJustified(3, u'0').toStdString();
    values["situacao"] = 1;
    values["situacaoBloqueio"] = 1;
    values["vendedorId"] = 3;
    values["empresaId"] = 1;
    values["clienteNome"] = "CONSUMIDOR FINAL";
    backoffice::Json &order = state.addOrcamento(values);
    const qint64 orderId = order["id"].get<qint64>();
    backoffice::Json model = *backoffice::State::find(state.itens, 5003);
    for (int i = 0; i < c.items; ++i) {
        backoffice::Json item = model;
        item["id"] = backoffice::State::nextId(state.itens);
        item["orcamentoId"] = orderId;
        item["sequencia"] = i + 1;
        item["observacao"] = i % 3 == 0 ? "sem gelo" : "";
        state.itens.push_back(std::move(item));
    }
    state.recompute(*state.orcamento(orderId));
    TableModel slot = TableModel::free(c.table, kTableType);
    slot.status = TableStatus::busy;
    slot.invoice = Orcamento::fromJson(*state.orcamento(orderId));
    return slot;
}

// Opens the page as the tile does and waits for it drawn with its panel filled; the time taken.
double openPage(const Case &c, const TableModel &slot, qsizetype requestsToWait)
{
    Setup &s = setup();
    Navigator *navigator = s.root->navigator();
    const qsizetype before = s.server.requests().size();
    bench::settle();
    QElapsedTimer timer;
    timer.start();
    QPointer<InvoicePage> page = new InvoicePage(slot, true);
    navigator->openPage(page, QStringLiteral("invoice"));
    const bool ready = waitUntil([&] {
        if (!page || navigator->depth() != 2 || !generalInvoiceNotifier().table())
            return false;
        TableInfosSection *panel = page->panel();
        TableHistoryProducts *sent = panel->historyProducts();
        return sent->itemCount() == c.items && !sent->tiles().isEmpty() && !sent->isLoading()
            && sent->totalText() != u"R$ ..." && !panel->details()->operatorText().isEmpty()
            && page->productsSection()->areaState() != u"loading" && page->groupsSection()
            && page->groupsSection()->isVisible()
            && s.server.requests().size() - before >= requestsToWait;
    });
    // What the last answers changed, painted as the window's next update paints it (a frame that
    // has painted it already leaves nothing to do).
    QCoreApplication::sendPostedEvents(s.root.get(), QEvent::UpdateRequest);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!ready)
        std::fprintf(stderr, "the page was not ready in time\n");
    navigator->pop();
    waitUntil([&] { return page.isNull(); });
    return seconds;
}

const Prepared &prepared(int index)
{
    static std::map<int, Prepared> made;
    if (const auto found = made.find(index); found != made.end())
        return found->second;
    const Case &c = kCases[index];
    Setup &s = setup();
    addProducts(s.server.state(), c.products);
    Prepared &p = made[index];
    p.slot = seedTable(s.server.state(), c);
    // One opening to warm up (token, caches), one to learn the requests the page sends.
    openPage(c, p.slot, 0);
    waitUntil([] { return false; }, 200); // late answers of the warm-up land
    s.server.clearRequests();
    openPage(c, p.slot, 0);
    QSet<QString> seen;
    for (const backoffice::RecordedRequest &r : s.server.requests()) {
        if (r.path == u"/autenticar" || r.method != u"GET")
            continue;
        ++p.sent;
        const QString path = r.path + (r.query.isEmpty() ? QString() : u'?' + r.query);
        if (!seen.contains(path)) {
            seen.insert(path);
            p.requests.append({ r.method, path });
        }
    }
    QStringList distinct;
    for (const auto &request : p.requests)
        distinct << request.second;
    std::printf("%s: one opening sends %d requests, %d distinct: %s\n", c.name, p.sent,
        int(p.requests.size()), qPrintable(distinct.join(u", ")));
    return p;
}

// The additionals of an item are asked for once the items are in, one after the other.
bool followsTheItems(const QString &path)
{
    return path.contains(u"/adicional");
}

QCoro::Task<void> sendAsThePage(
    std::shared_ptr<AppClientProvider> provider, QList<std::pair<QString, QString>> requests)
{
    std::vector<QCoro::Task<vn::Json>> together;
    for (const auto &[method, path] : requests) {
        if (!followsTheItems(path))
            together.push_back(provider->get(path, QStringLiteral("data")));
    }
    for (QCoro::Task<vn::Json> &task : together)
        co_await std::move(task);
    for (const auto &[method, path] : requests) {
        if (followsTheItems(path))
            co_await provider->get(path, QStringLiteral("data"));
    }
}

// Seconds to send the requests of one opening alone.
double requestsOnce(const Prepared &p)
{
    static const auto provider = ServiceRegistry::instance().get<AppClientProvider>();
    bench::settle();
    QElapsedTimer timer;
    timer.start();
    run(sendAsThePage(provider, p.requests));
    return timer.nsecsElapsed() / 1e9;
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

void orderPageOpened(benchmark::State &state, int index)
{
    const Prepared &p = prepared(index);
    bench::Paired &paired = bench::pairedRuns()[kCases[index].name];
    double total = 0;
    for (auto _ : state) {
        const double seconds = openPage(kCases[index], p.slot, p.sent);
        total += seconds;
        state.SetIterationTime(seconds);
        paired.add(seconds, requestsOnce(p));
    }
    keep(std::string("page ") + kCases[index].name, state, total);
}

void sameRequestsAlone(benchmark::State &state, int index)
{
    const Prepared &p = prepared(index);
    double total = 0;
    for (auto _ : state) {
        const double seconds = requestsOnce(p);
        total += seconds;
        state.SetIterationTime(seconds);
    }
    keep(std::string("requests ") + kCases[index].name, state, total);
}

// 40 openings a measure (the medians of 20 moved by 3 ms from run to run); VN_BENCH_ITERATIONS
// sets fewer or more (a run under callgrind takes 3).
int iterations()
{
    const int asked = qEnvironmentVariableIntValue("VN_BENCH_ITERATIONS");
    return asked > 0 ? asked : 40;
}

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

    benchmark::Initialize(&argc, argv);
    // In this order: the products of the second case are added when it starts.
    for (int i = 0; i < int(std::size(kCases)); ++i) {
        benchmark::RegisterBenchmark(
            (std::string("orderPageOpened/") + kCases[i].name).c_str(), orderPageOpened, i)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations());
        benchmark::RegisterBenchmark(
            (std::string("sameRequestsAlone/") + kCases[i].name).c_str(), sameRequestsAlone, i)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations());
    }
    benchmark::RunSpecifiedBenchmarks();
    for (const Case &c : kCases) {
        const double page = secondsPerRun()[std::string("page ") + c.name];
        const double requests = secondsPerRun()[std::string("requests ") + c.name];
        if (page > 0 && requests > 0)
            std::printf("order page with %s, means: %.1f ms, its requests alone: %.1f ms, "
                        "ratio %.2fx\n",
                c.name, page * 1e3, requests * 1e3, page / requests);
        const bench::Paired &paired = bench::pairedRuns()[c.name];
        if (!paired.measured.empty())
            std::printf("order page with %s, %d openings each followed by its requests alone, "
                        "medians: %.1f ms beside %.1f ms; the page adds %.1f ms (target 16 ms or "
                        "less)\n",
                c.name, int(paired.measured.size()), bench::median(paired.measured) * 1e3,
                bench::median(paired.floor) * 1e3, paired.medianAdded() * 1e3);
    }
    benchmark::Shutdown();
    return 0;
}
