// The tables grid with 300 slots in a 1600x900 window:
//   (a) a refresh reply in which 5 slots changed, given to the grid and drawn again, beside the
//       same grid built from nothing (300 new tiles); target 16 ms, no tile made or destroyed;
//   (b) one tick of the service clock that changes every tile's time, drawn again, beside a tick
//       that changes none; target 4 ms;
//   (c) the heap the 300 tiles take over the empty grid; target 30 MB or less.

#include "app/bootstrap/portuguese_locale.h"
#include "app/core/streams/service_time_stream.h"
#include "app/core/theme/theme_provider.h"
#include "app/modules/tables/components/slots_grid.h"
#include "app_design_system/tokens/app_fonts.h"
#include "shared/core/app_identity.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <map>
#include <string>

using namespace vn;

namespace {

constexpr int kSlots = 300;
const QDateTime kOpened(QDate(2024, 5, 2), QTime(10, 0));

// Slot n: every third free, the others busy or closing with an order opened at 10:00.
QList<TableModel> slotsWithTotal(Decimal extra)
{
    QList<TableModel> list;
    for (int n = 1; n <= kSlots; ++n) {
        if (n % 3 == 0) {
            list.append(TableModel::free(n, kTableType));
            continue;
        }
        Orcamento order { .id = 1000 + n,
            .dataEmissao = kOpened.date().toString(Qt::ISODate) + QStringLiteral("T10:00:00"),
            .horaEmissao = QStringLiteral("10:00"),
            .valorLiquido = Decimal(10) * n + (n <= 5 ? extra : Decimal()),
            .clienteNome = QStringLiteral("CLIENTE DA MESA %1").arg(n),
            .numeroMesa = QString::number(n).rightJustified(3, u'0'),
            .tipoPedido = kTableType,
            .situacaoBloqueio = n % 7 == 0 ? 2 : 1 };
        TableModel slot;
        slot.invoice = order;
        slot.status = n % 7 == 0 ? TableStatus::closing : TableStatus::busy;
        slot.number = n;
        slot.invoiceType = kTableType;
        slot.total = order.valorLiquido;
        list.append(slot);
    }
    return list;
}

SlotsGrid::Params tableGridParams()
{
    return { .maxTileWidth = 270, .spacing = 20, .ratio = 2.3, .label = QStringLiteral("Mesa") };
}

struct Setup
{
    QWidget window;
    SlotsGrid *grid = nullptr;
    QList<TableModel> replies[2];
    int next = 0;
};

Setup &setup()
{
    static Setup *s = [] {
        auto *made = new Setup;
        made->window.resize(1600, 900);
        made->grid = new SlotsGrid(tableGridParams(), &made->window);
        made->grid->setGeometry(0, 60, 1600, 840);
        made->window.show();
        made->replies[0] = slotsWithTotal(Decimal());
        made->replies[1] = slotsWithTotal(*Decimal::parse(u"1.5"));
        made->grid->setSlots(made->replies[0]);
        made->window.repaint();
        return made;
    }();
    return *s;
}

// Paints what asked to be painted again, as the next frame would.
void drawPending(QWidget &window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
}

std::map<std::string, double> &msPerRun()
{
    static std::map<std::string, double> times;
    return times;
}

void keep(const std::string &name, benchmark::State &state, double totalSeconds)
{
    if (state.iterations() > 0)
        msPerRun()[name] = totalSeconds * 1e3 / double(state.iterations());
}

// (a) The reply with five changed totals, given to the grid, which is drawn again.
void refreshFiveChanged(benchmark::State &state)
{
    Setup &s = setup();
    const QList<TableCardWidget *> before = s.grid->tiles();
    double total = 0;
    for (auto _ : state) {
        s.next = 1 - s.next;
        QElapsedTimer timer;
        timer.start();
        s.grid->setSlots(s.replies[s.next]);
        drawPending(s.window);
        const double seconds = timer.nsecsElapsed() / 1e9;
        total += seconds;
        state.SetIterationTime(seconds);
    }
    keep("refresh", state, total);
    if (s.grid->tiles() != before)
        std::printf("tiles were made or destroyed by an unchanged set of slots\n");
}
BENCHMARK(refreshFiveChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

// The same reply on a grid made from nothing: 300 new tiles.
void gridFromNothing(benchmark::State &state)
{
    Setup &s = setup();
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto *grid = new SlotsGrid(tableGridParams(), &s.window);
        grid->setGeometry(0, 60, 1600, 840);
        grid->show();
        grid->setSlots(s.replies[0]);
        drawPending(s.window);
        const double seconds = timer.nsecsElapsed() / 1e9;
        total += seconds;
        state.SetIterationTime(seconds);
        delete grid;
    }
    keep("rebuild", state, total);
}
BENCHMARK(gridFromNothing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// (b) One tick of the service clock, each a minute later, so every tile's time changes.
void tickEveryTileChanges(benchmark::State &state)
{
    Setup &s = setup();
    QDateTime at = kOpened.addSecs(3600);
    double total = 0;
    for (auto _ : state) {
        at = at.addSecs(60);
        QElapsedTimer timer;
        timer.start();
        emit serviceTimeStream().stream(at);
        drawPending(s.window);
        const double seconds = timer.nsecsElapsed() / 1e9;
        total += seconds;
        state.SetIterationTime(seconds);
    }
    keep("tick", state, total);
}
BENCHMARK(tickEveryTileChanges)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

// A tick within the same minute: no tile has anything new to draw.
void tickNothingChanges(benchmark::State &state)
{
    Setup &s = setup();
    const QDateTime at = kOpened.addSecs(7200);
    emit serviceTimeStream().stream(at);
    s.window.repaint();
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        emit serviceTimeStream().stream(at.addSecs(1));
        drawPending(s.window);
        const double seconds = timer.nsecsElapsed() / 1e9;
        total += seconds;
        state.SetIterationTime(seconds);
    }
    keep("quiet tick", state, total);
}
BENCHMARK(tickNothingChanges)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

// (c) Heap in use by a shown grid of 300 tiles over the same grid empty.
double heapOfTilesMb()
{
    Setup &s = setup();
    auto *grid = new SlotsGrid(tableGridParams(), &s.window);
    grid->setGeometry(0, 60, 1600, 840);
    grid->show();
    grid->setSlots({});
    s.window.repaint();
    malloc_trim(0);
    const size_t empty = mallinfo2().uordblks;
    grid->setSlots(s.replies[0]);
    s.window.repaint();
    const size_t full = mallinfo2().uordblks;
    delete grid;
    return double(full > empty ? full - empty : 0) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    setApplicationIdentity();
    installPortugueseLocale(app);
    loadFonts();
    applyThemeMode(ThemeMode::Light);
    setup();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    auto &ms = msPerRun();
    std::printf("(a) refresh with 5 changed of %d slots: %.2f ms (target 16 ms or less); the grid "
                "built from nothing: %.2f ms, ratio %.2fx; tiles made or destroyed: %s\n",
        kSlots, ms["refresh"], ms["rebuild"], ms["rebuild"] / ms["refresh"],
        setup().grid->tiles().size() == kSlots ? "none" : "some");
    std::printf("(b) clock tick changing every tile: %.2f ms (target 4 ms or less); a tick "
                "changing none: %.3f ms, ratio %.1fx\n",
        ms["tick"], ms["quiet tick"], ms["tick"] / ms["quiet tick"]);
    std::printf("(c) heap of %d tiles over the empty grid: %.2f MB (target 30 MB or less)\n",
        kSlots, heapOfTilesMb());
    benchmark::Shutdown();
    return 0;
}
