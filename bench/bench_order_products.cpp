// The product side of the order screen, three measures side by side with their floors:
//  (a) a reply of 100 products whose pictures are in the image cache -> the grid drawn, beside
//      parsing the same bytes alone. Each reply has texts of its own, so none was laid out
//      before. Target: drawing adds 8 ms or less.
//  (b) scrolling the grid by one page and drawing the frame. Target: 4 ms or less a frame.
// Everything is drawn with the terminal's fonts, style and palette.
//  (c) a weight from the scale hub -> the amount text and the converter's total updated, beside
//      the same message reaching a hub handler that does nothing. Target: 1 ms or less over it.
#include "app/core/hub/hub_connection.h"
#include "app/core/hub/scale_link.h"
#include "app/core/storage/memory.h"
#include "app/data/global_notifier.h"
#include "app/data/product_repository.h"
#include "app/modules/invoice/components/price_converter_dialog.h"
#include "app/modules/invoice/components/products_section.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app_design_system/tokens/app_fonts.h"
#include "app_design_system/tokens/app_theme.h"
#include "scalehub/scale_hub.h"
#include "shared/json/json.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace vn;

namespace {

constexpr int kProducts = 100;
const QString kImageRoute = QStringLiteral("http://127.0.0.1:9");

QString guidOf(int i)
{
    return QStringLiteral("3b1f0a52-6c1e-4a8e-9d1f-%1").arg(i, 12, 10, QLatin1Char('0'));
}

// Reply number `n`: the same products and pictures, with descriptions and prices of its own, so
// that no text of it was laid out for an earlier reply.
QByteArray reply(int n)
{
    Json list = Json::array();
    for (int i = 0; i < kProducts; ++i) {
        list.push_back({ { "id", 1000 + i },
            { "descricao",
                "PRATO EXECUTIVO DA CASA " + std::to_string(i) + " " + std::to_string(n) },
            { "estoque", 12.5 }, { "valorVenda", 10 + (n * kProducts + i) % 90000 / 100.0 },
            { "unidadeId", 1 }, { "imagemGuid", guidOf(i).toStdString() }, { "tipoMercadoria", 10 },
            { "naoExibirAplicativosExternos", false } });
    }
    return json::dump(Json { { "data", list } });
}

QList<Produto> parse(const QByteArray &bytes)
{
    const Json body = json::parse(bytes);
    QList<Produto> products;
    for (const Json &item : body.at("data")) {
        Produto p = Produto::fromJson(item);
        if (ProductRepository::isOffered(p))
            products.append(std::move(p));
    }
    return products;
}

// Every picture decoded once into the image cache, as a visit to the screen leaves them.
void fillImageCache()
{
    QImage picture(300, 300, QImage::Format_RGB32);
    QPainter p(&picture);
    p.fillRect(picture.rect(), QColor(0xD9, 0xB9, 0x67));
    p.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    QPixmapCache::setCacheLimit(64 * 1024);
    for (int i = 0; i < kProducts; ++i) {
        QPixmap decoded;
        decoded.loadFromData(jpeg);
        QPixmapCache::insert(QStringLiteral("vn-image:") + kImageRoute
                + QStringLiteral("/Imagens/Produto/") + guidOf(i) + QStringLiteral(".jpg"),
            decoded);
    }
}

bool allPicturesIn(const ProductListModel &model)
{
    for (int i = 0; i < model.rowCount(); ++i) {
        if (model.index(i).data(ProductListModel::PictureRole).value<QPixmap>().isNull())
            return false;
    }
    return true;
}

void spinUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void parseReply(benchmark::State &state)
{
    const QByteArray bytes = reply(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(parse(bytes));
}

void replyToDrawnGrid(benchmark::State &state)
{
    ProductListModel model;
    OrderScreenInputs inputs;
    ProductGridView grid(&model, &inputs);
    grid.resize(1200, 700);
    QImage frame(grid.size(), QImage::Format_ARGB32_Premultiplied);
    int replies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray bytes = reply(++replies);
        state.ResumeTiming();
        model.setProducts(parse(bytes));
        spinUntil([&model] { return allPicturesIn(model); });
        grid.render(&frame);
    }
}

void scrollOnePage(benchmark::State &state)
{
    ProductListModel model;
    model.setProducts(parse(reply(0)));
    spinUntil([&model] { return allPicturesIn(model); });
    OrderScreenInputs inputs;
    ProductGridView grid(&model, &inputs);
    grid.resize(1200, 700);
    grid.show(); // lays the viewport out at its size
    QImage frame(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = grid.verticalScrollBar();
    bool down = true;
    for (auto _ : state) {
        const int next = bar->value() + (down ? bar->pageStep() : -bar->pageStep());
        bar->setValue(next);
        if (bar->value() == bar->maximum() || bar->value() == bar->minimum())
            down = !down;
        grid.viewport()->render(&frame);
    }
}

struct Hub
{
    scalehub::ScaleHub server;
    std::unique_ptr<HubConnection> client;
    Hub()
    {
        server.listen();
        client = std::make_unique<HubConnection>(QUrl(server.hubUrl()));
        bool started = false;
        [](HubConnection *c, bool *done) -> QCoro::Task<void> {
            co_await c->start();
            *done = true;
        }(client.get(), &started);
        spinUntil([&started] { return started; });
    }
};

Hub &hub()
{
    static Hub h;
    return h;
}

void weightToIdleHandler(benchmark::State &state)
{
    HubConnection &client = *hub().client;
    int received = 0;
    client.off(QStringLiteral("CapturaPeso"));
    client.on(QStringLiteral("CapturaPeso"), [&received](const Json &) { ++received; });
    for (auto _ : state) {
        const int before = received;
        hub().server.pushWeight(0.735);
        spinUntil([&] { return received > before; });
    }
    client.off(QStringLiteral("CapturaPeso"));
}

void weightToAmountText(benchmark::State &state)
{
    HubConnection &client = *hub().client;
    int received = 0;
    client.off(QStringLiteral("CapturaPeso"));
    client.on(QStringLiteral("CapturaPeso"), [&received](const Json &arguments) {
        scaleLink().handleReceivedMessage(arguments);
        ++received;
    });
    Produto kilo { .id = 205,
        .descricao = QStringLiteral("QUEIJO"),
        .valorVenda = Decimal::parse(u"39.90"),
        .unidadeId = 2 };
    OrderScreenInputs inputs;
    InvoiceController::followScale(inputs, &inputs);
    PriceConverterDialog converter(inputs, kilo, Decimal(1), true);
    converter.resize(600, 500);
    double weight = 0.5;
    for (auto _ : state) {
        const int before = received;
        weight = weight > 5 ? 0.5 : weight + 0.001;
        hub().server.pushWeight(weight);
        spinUntil([&] { return received > before; });
    }
    client.off(QStringLiteral("CapturaPeso"));
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times; // milliseconds
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(parseReply)->Unit(benchmark::kMillisecond);
BENCHMARK(replyToDrawnGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(scrollOnePage)->Unit(benchmark::kMillisecond);
BENCHMARK(weightToIdleHandler)->Unit(benchmark::kMillisecond);
BENCHMARK(weightToAmountText)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Drawn with the terminal's own fonts, style and palette.
    loadFonts();
    applyTheme(app, appLightTheme());
    QTemporaryDir store;
    initLocalStore(store.path());
    bool written = false;
    [](bool *done) -> QCoro::Task<void> {
        co_await Memory1::write(Keys::imageRoute, kImageRoute);
        *done = true;
    }(&written);
    spinUntil([&written] { return written; });
    globalNotifier().casasDecimaisQuantidade = 3;
    fillImageCache();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto &t = reporter.times;
    std::printf("(a) reply of %d products -> grid drawn: %.2f ms, parsing alone %.2f ms: drawing "
                "adds %.2f ms (target 8 ms or less)\n",
        kProducts, t["replyToDrawnGrid"], t["parseReply"], t["replyToDrawnGrid"] - t["parseReply"]);
    std::printf(
        "(b) scrolling one page: %.2f ms a frame (target 4 ms or less)\n", t["scrollOnePage"]);
    std::printf("(c) weight -> amount text and total: %.3f ms, to an idle handler %.3f ms: adds "
                "%.3f ms (target 1 ms or less)\n",
        t["weightToAmountText"], t["weightToIdleHandler"],
        t["weightToAmountText"] - t["weightToIdleHandler"]);
    benchmark::Shutdown();
    return 0;
}
