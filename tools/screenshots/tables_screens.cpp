// The tables and cards tabs of the home page after a real login: the tables grid (free, busy and
// closing tiles), the same while picking a join, the cards grid with and without its "Criar
// Comanda" dialog, and the history of the billed tables.
#include "screens.h"

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/storage/memory.h"
#include "app/data/global_notifier.h"
#include "app/modules/card/card_page.h"
#include "app/modules/home/home_page.h"
#include "app/modules/login/controller/login_controller.h"
#include "app/modules/login/login_page.h"
#include "app/modules/tables/tables_page.h"
#include "shared/core/detach.h"
#include "shared/core/installation_settings.h"
#include "shared/data/client_memory.h"

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;

namespace screenshots {

namespace {

enum class TablesScreen { Tables, Join, Cards, CreateCard, History };

// The demo's employee JOÃO PEREIRA logs in with his code, as the keypad sends it.
QCoro::Task<vn::HomePage *> loggedIn()
{
    // The demo supervisor's account reads the companies and looks the employee up: the login page
    // hands the client store to the installation's supervisor.
    vn::InstallationSettings settings = vn::InstallationSettings::current();
    settings.supervisorPassword = QStringLiteral("1234");
    vn::InstallationSettings::setCurrent(settings);
    co_await vn::ClientMemory::write(vn::ClientKeys::conta, QStringLiteral("vatro_demo"));
    vn::Navigator *navigator = vn::kGlobalKeyNavigator();
    vn::globalNotifier().selectedCompany.reset();
    navigator->replaceAllNamed(QStringLiteral("/login/"));
    for (int i = 0; i < 50 && !vn::globalNotifier().selectedCompany; ++i)
        co_await QCoro::sleepFor(100ms);
    auto *login
        = navigator->top() ? qobject_cast<vn::LoginPage *>(navigator->top()->widget()) : nullptr;
    if (!login)
        co_return nullptr;
    vn::detach(login->loginController()->doLogin(QStringLiteral("1111")));
    for (int i = 0; i < 50 && !vn::homeScaffoldKey(); ++i)
        co_await QCoro::sleepFor(100ms);
    co_return vn::homeScaffoldKey();
}

// The page of the home page's tab, or the one inside it.
template<typename Page> Page *tabPage(vn::HomePage *home)
{
    QWidget *shown = home->currentPage();
    if (auto *page = qobject_cast<Page *>(shown))
        return page;
    return shown ? shown->findChild<Page *>() : nullptr;
}

QCoro::Task<void> tablesScreen(TablesScreen which)
{
    vn::HomePage *home = co_await loggedIn();
    if (!home)
        co_return;
    co_await QCoro::sleepFor(800ms); // the grid and the badges arrive
    if (which == TablesScreen::Cards || which == TablesScreen::CreateCard) {
        vn::detach(home->onCardsPressed());
        co_await QCoro::sleepFor(1200ms);
        if (auto *cards = tabPage<vn::CardPage>(home); which == TablesScreen::CreateCard && cards) {
            vn::detach(cards->onCreateCard(std::nullopt));
            co_await QCoro::sleepFor(800ms);
        }
        co_return;
    }
    // The home page opens on the tab chosen last in the run.
    if (home->currentBody() != vn::HomePage::kTablesTab) {
        vn::detach(home->onTablesPressed());
        co_await QCoro::sleepFor(1200ms);
    }
    auto *page = tabPage<vn::TablesPage>(home);
    if (!page)
        co_return;
    if (which == TablesScreen::Join) {
        page->onJoinButton();
        co_await QCoro::sleepFor(800ms);
        for (const qint64 number : { 3, 7 }) {
            if (const vn::TableCardWidget *tile = page->grid()->tileFor(number))
                page->pickForJoin(tile->model());
        }
        co_await QCoro::sleepFor(400ms);
    } else if (which == TablesScreen::History) {
        vn::detach(page->openHistory());
        co_await QCoro::sleepFor(1200ms);
    }
}

} // namespace

QList<Screen> tablesScreens(bool dark)
{
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    const Installation installation { .configured = true, .dark = dark };
    QList<Screen> list;
    const std::pair<const char *, TablesScreen> named[] = {
        { "tables-page-", TablesScreen::Tables },
        { "tables-join-", TablesScreen::Join },
        { "cards-page-", TablesScreen::Cards },
        { "cards-create-", TablesScreen::CreateCard },
        { "tables-history-", TablesScreen::History },
    };
    for (const auto &[name, which] : named) {
        const TablesScreen screen = which;
        list.append({ QLatin1String(name) + theme, installation, [screen](vn::MainWindow *) {
                         return tablesScreen(screen);
                     } });
    }
    return list;
}

} // namespace screenshots
