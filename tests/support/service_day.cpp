#include "support/service_day.h"
#include "support/order_screen_probe.h"

#include "app/bootstrap/main_window.h"
#include "app/core/hub/hub_connection.h"
#include "app/core/hub/scale_link.h"
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/nfce_dialog_flag.h"
#include "app/core/navigation/route.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/core/storage/memory.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/snackbar_card.h"
#include "app/modules/home/home_page.h"
#include "app/modules/invoice/components/addtionals_dialog_content.h"
#include "app/modules/invoice/components/finish/checkout_timings.h"
#include "app/modules/invoice/components/finish/discount_section.h"
#include "app/modules/invoice/components/finish/finish_invoice_content.h"
#include "app/modules/invoice/components/finish/finish_invoice_notifier.h"
#include "app/modules/invoice/components/finish/paid_section.h"
#include "app/modules/invoice/components/item_transfer_dialog.h"
#include "app/modules/invoice/components/nfce_dialog.h"
#include "app/modules/invoice/components/open_invoices_selection.h"
#include "app/modules/invoice/components/price_converter_dialog.h"
#include "app/modules/invoice/components/products_section.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app/modules/login/controller/login_controller.h"
#include "app/modules/login/login_page.h"
#include "app/modules/tables/components/search_focus_keeper.h"
#include "app/modules/tables/components/slots_grid.h"
#include "app/modules/tables/components/slots_page.h"
#include "app/modules/tables/tables_page.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/atoms/text_editing.h"
#include "app_design_system/modules/global/molecules/app_keyboard.h"
#include "support/backoffice_fixture.h"
#include "support/dialog_driver.h"
#include "support/service_day_comparison.h"
#include "support/sync_wait.h"
#include "support/terminal_fixture.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QTime>
#include <QtTest>

#include <algorithm>

namespace vn::test {

using backoffice::Json;

namespace {

constexpr auto kSpinner = "kShowLoadingDialog";
constexpr int kHome = 1; // the home page's bodies
constexpr int kCards = 2;
constexpr int kCounter = 4;
constexpr int kAttempts = 6; // tries of one step before the person gives it up

// Products without additionals sold by the unit, the weighed ones and their weighted barcodes.
const qint64 kUnitProducts[]
    = { 101, 102, 103, 104, 105, 107, 202, 203, 401, 402, 501, 801, 901, 1001 };
const qint64 kWeighedProducts[] = { 204, 205 };
const char *const kWeightedBarcodes[] = { "2000205003509", "2000204004861" };

QString slotKey(int kind, qint64 number)
{
    return QStringLiteral("%1/%2").arg(kind).arg(number);
}

HomePage *homePage(TerminalFixture &t)
{
    if (!t.isRunning() || t.navigator().stack().isEmpty())
        return nullptr;
    return qobject_cast<HomePage *>(t.navigator().stack().first()->widget());
}

// The tables or cards screen the home page shows.
SlotsPage *slotsPageOnScreen(TerminalFixture &t)
{
    HomePage *home = homePage(t);
    if (!home || !home->currentPage())
        return nullptr;
    if (auto *page = qobject_cast<SlotsPage *>(home->currentPage()))
        return page;
    for (SlotsPage *page : home->currentPage()->findChildren<SlotsPage *>()) {
        if (page->isVisible())
            return page;
    }
    return nullptr;
}

FinishInvoiceContent *checkoutOnScreen(TerminalFixture &t)
{
    if (!t.isRunning())
        return nullptr;
    // The navigator keeps the content, hidden, between checkouts: only a shown one is on screen.
    // A checkout opened over another is the one the keys reach: the highest route's.
    const QList<FinishInvoiceContent *> contents
        = t.navigator().findChildren<FinishInvoiceContent *>();
    const QList<Route *> &stack = t.navigator().stack();
    for (auto route = stack.rbegin(); route != stack.rend(); ++route) {
        for (FinishInvoiceContent *c : contents) {
            if (c->isVisible() && (*route)->widget() && (*route)->widget()->isAncestorOf(c))
                return c;
        }
    }
    for (FinishInvoiceContent *c : contents) {
        if (c->isVisible())
            return c;
    }
    return nullptr;
}

// Clicks a tile where it shows: the grid scrolls it into view, and the click goes to a part of it
// that nothing lies over (the home page's buttons float over the grid's lower corner).
void clickTile(TerminalFixture &t, SlotsGrid *grid, TableCardWidget *tile)
{
    grid->scrollArea()->ensureWidgetVisible(tile);
    (void)QTest::qWaitFor([tile] { return !tile->visibleRegion().isEmpty(); }, 1000);
    QWidget *window = tile->window();
    for (const int fy : { 2, 1, 3 }) {
        for (const int fx : { 2, 1, 3 }) {
            const QPoint at
                = tile->mapTo(window, QPoint(tile->width() * fx / 4, tile->height() * fy / 4));
            const QWidget *hit = window->childAt(at);
            if (hit && (hit == tile || tile->isAncestorOf(hit))) {
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
                return;
            }
        }
    }
    t.clickOn(tile);
}

// The spinner is the top route: a question asked over it waits for the person, not the network.
bool spinnerOnTop(TerminalFixture &t)
{
    return t.isRunning() && !t.navigator().stack().isEmpty()
        && t.navigator().stack().last()->name() == QLatin1String(kSpinner);
}

// The content of the dialog on top, when it is a T.
template<typename T> T *topContent(TerminalFixture &t)
{
    auto *dialog = t.isRunning() ? qobject_cast<ConfirmationDialog *>(t.topWidget()) : nullptr;
    return dialog ? qobject_cast<T *>(dialog->content()) : nullptr;
}

bool spinnerShown(TerminalFixture &t)
{
    if (!t.isRunning())
        return false;
    for (const Route *route : t.navigator().stack()) {
        if (route->name() == QLatin1String(kSpinner))
            return true;
    }
    return false;
}

qint64 statusField(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

void useQuickTimings()
{
    LoginController::setStepDelay(std::chrono::milliseconds(10));
    InvoicePage::setFocusKeeperDelay(std::chrono::milliseconds(50));
    SearchFocusKeeper::timings() = { std::chrono::milliseconds(60), std::chrono::milliseconds(20) };
    checkoutTimings() = {
        .debounce = 60, .focusStart = 30, .focusCheck = 100, .refocusStep = 20, .removalReload = 30
    };
    HubOptions quick;
    quick.reconnectDelays = { std::chrono::milliseconds(0), std::chrono::milliseconds(300),
        std::chrono::milliseconds(1000), std::chrono::milliseconds(3000) };
    scaleLink().setHubOptions(quick);
}

bool storeScaleHub(quint16 port)
{
    syncWait(Memory1::write(
        Keys::balanceConnectionUrl, QStringLiteral("http://127.0.0.1:%1").arg(port)));
    return syncWait(Memory1::read(Keys::balanceConnectionUrl)).as<QString>().has_value();
}

ServiceDay::ServiceDay(TerminalFixture &terminal, ServiceDayOptions options)
    : m_terminal(terminal), m_options(std::move(options)), m_random(m_options.seed)
{
    if (m_options.tables.isEmpty()) {
        for (qint64 n = 21; n <= 40; ++n)
            m_options.tables << n;
    }
    if (m_options.cards.isEmpty()) {
        for (qint64 n = 51; n <= 70; ++n)
            m_options.cards << n;
    }
}

qint64 ServiceDay::residentKb()
{
    return statusField("VmRSS");
}

qint64 ServiceDay::peakResidentKb()
{
    return statusField("VmHWM");
}

void ServiceDay::log(const QString &line) const
{
    // The time of day too, to set beside the back-office's log.
    std::fprintf(stderr, "[service-day %s %6.1f s %s] %s\n", qPrintable(m_options.name),
        double(m_clock.isValid() ? m_clock.elapsed() : 0) / 1000.0,
        qPrintable(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"))),
        qPrintable(line));
}

void ServiceDay::trace(const QString &line) const
{
    static const bool on = qEnvironmentVariableIsSet("VN_SERVICE_DAY_TRACE");
    if (on)
        log(line);
}

bool ServiceDay::fail(const QString &why)
{
    // What the screen shows: the routes, bottom first, and other windows.
    QStringList shown;
    if (m_terminal.isRunning()) {
        for (const Route *route : m_terminal.navigator().stack())
            shown << route->name();
    }
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w != m_terminal.window())
            shown << QStringLiteral("window %1 \"%2\"")
                         .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
    }
    m_problem = QStringLiteral("step %1 (%2): %3 [%4]")
                    .arg(m_figures.steps)
                    .arg(m_step, why, shown.join(u" > "));
    log(m_problem);
    return false;
}

int ServiceDay::pick(int bound)
{
    return bound <= 1 ? 0 : std::uniform_int_distribution<int>(0, bound - 1)(m_random);
}

bool ServiceDay::chance(double p)
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_random) < p;
}

OrderLedger &ServiceDay::entry(qint64 id, const Slot &slot)
{
    OrderLedger &e = m_ledger[id]; // clazy:exclude=detaching-member (made when missing)
    if (e.id == 0) {
        e.id = id;
        e.kind = slot.kind;
        e.number = slot.number;
        e.terminal = m_options.name;
    }
    return e;
}

OrderLedger &ServiceDay::ledgerOf(qint64 id)
{
    const std::optional<TableModel> &shown = generalInvoiceNotifier().table();
    return entry(id,
        shown ? Slot { shown->invoiceType.value_or(5), shown->isCounterSale() ? 0 : shown->number }
              : Slot {});
}

LedgerItem ServiceDay::item(qint64 product, const Decimal &quantity, const QString &how) const
{
    return { product, quantity, m_options.name, m_figures.steps, how };
}

void ServiceDay::touch(qint64 id, const QString &what)
{
    auto it = m_ledger.find(id); // clazy:exclude=detaching-member (the entry is written)
    if (it == m_ledger.end())
        return;
    it->lastStep = m_figures.steps;
    it->lastStepText = what;
}

std::optional<qint64> ServiceDay::orderOnScreen() const
{
    const std::optional<TableModel> &slot = generalInvoiceNotifier().table();
    return slot ? slot->invoiceId() : std::nullopt;
}

// ---- waiting and faults ----

bool ServiceDay::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs < 0 ? m_options.timeoutMs : timeoutMs);
}

QString ServiceDay::topTitle() const
{
    auto *dialog = qobject_cast<ConfirmationDialog *>(m_terminal.topWidget());
    return dialog ? dialog->setup().title : QString();
}

bool ServiceDay::waitForTitle(const QString &title)
{
    return waitFor([&] { return topTitle() == title; });
}

bool ServiceDay::answerError()
{
    if (!m_terminal.isRunning())
        return false;
    QWidget *error = errorDialog(m_terminal.navigator());
    if (!error)
        return false;
    // Errors one after another (the port closed a few seconds): the person reads before retrying.
    if (m_lastAnswer.isValid() && m_lastAnswer.elapsed() < 500) {
        const QPointer<QWidget> shown = error;
        QTest::qWait(400); // time itself: the person's reading
        if (!shown || !m_terminal.isRunning() || errorDialog(m_terminal.navigator()) != shown)
            return true;
    }
    ++m_figures.errorsMet;
    const QString message = labelText(error, QStringLiteral("errorMessage"));
    m_lastError = message;
    log(QStringLiteral("error dialog \"%1\" at %2").arg(message.left(80), m_step));
    // A retry where the dialog offers one, else the dialog is closed and the step done again.
    if (QWidget *retry = findByLabel(error, QStringLiteral("ENTER - REPETIR")))
        m_terminal.clickOn(retry);
    else if (QWidget *close = findByLabel(error, QStringLiteral("FECHAR")))
        m_terminal.clickOn(close);
    else
        m_terminal.press(Qt::Key_Escape);
    waitFor([&] { return errorDialog(m_terminal.navigator()) != error; }, 3000);
    m_lastAnswer.start();
    return true;
}

bool ServiceDay::settleAfterKey()
{
    QTest::qWait(100); // time itself: the spinner comes a moment after the key, or never
    return settle(300);
}

// Waits until no spinner has shown for `quietMs`, answering error dialogs meanwhile. False when
// the terminal stayed busy for the whole time-out.
bool ServiceDay::settle(int quietMs)
{
    QElapsedTimer quiet;
    quiet.start();
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < m_options.timeoutMs * 2) {
        // An error dialog ends the wait: the caller answers it and decides what to do next.
        const bool dialog = errorDialog(m_terminal.navigator()) != nullptr;
        if (!dialog && spinnerOnTop(m_terminal))
            quiet.restart();
        else if (dialog || quiet.elapsed() >= quietMs)
            return true;
        QTest::qWait(20); // the poll of the quiet time above
    }
    return fail(QStringLiteral("the terminal stayed busy"));
}

void ServiceDay::maybeInjectOutage()
{
    if (!m_options.faults)
        return;
    if (chance(0.04)) {
        HttpClient control(m_options.backofficeUrl);
        const int ms = 1000 + pick(3000);
        control.post(QStringLiteral("/__test/refuse"), Json { { "milliseconds", ms } });
        ++m_figures.refusals;
        log(QStringLiteral("back-office port closed for %1 ms").arg(ms));
    }
    if (!m_options.hubControlUrl.isEmpty() && chance(0.05)) {
        HttpClient hub(m_options.hubControlUrl);
        hub.send("POST", QStringLiteral("/__test/drop"));
        ++m_figures.hubDrops;
        log(QStringLiteral("hub link dropped"));
    }
}

// ---- screens ----

// The code on the keypad and "Entrar"; a refusal (the error line, an error dialog) or a
// company list that did not come is met by trying again, as a person does.
bool ServiceDay::logIn()
{
    for (int attempt = 0; attempt < kAttempts * 2; ++attempt) {
        if (!settle())
            return false;
        if (answerError())
            continue;
        if (m_terminal.topRoute() == u"/home/")
            return true;
        QPointer<LoginPage> page = qobject_cast<LoginPage *>(m_terminal.topWidget());
        if (!page) {
            // A question left over the login page by what was under way: let it go.
            if (qobject_cast<ConfirmationDialog *>(m_terminal.topWidget()))
                m_terminal.press(Qt::Key_Escape);
            waitFor([this] { return qobject_cast<LoginPage *>(m_terminal.topWidget()); }, 200);
            continue;
        }
        if (!waitFor([] { return globalNotifier().selectedCompany.has_value(); }, 5000)) {
            log(QStringLiteral("no company list on the login page: waiting"));
            continue;
        }
        // The page takes the focus into its field once it is the top route and shown.
        if (!waitFor([&] { return page && page->identificationField()->hasFocus(); }, 3000) && page)
            m_terminal.clickOn(page->identificationField());
        QTest::qWait(100); // time itself: the person's pause before typing
        if (!page)
            continue;
        for (int i = 0; i < 8; ++i)
            m_terminal.press(Qt::Key_Backspace);
        bool typed = true;
        for (const QChar c : QStringView(u"2222"))
            typed = typed && m_terminal.click(QString(c), page->keypad());
        if (!typed || !page || !m_terminal.click(QStringLiteral("Entrar"), page))
            continue;
        // The request under its spinner, then the home page, the error line or an error dialog.
        waitFor(
            [&] {
                return m_terminal.topRoute() == u"/home/" || errorDialog(m_terminal.navigator())
                    || (page && !page->errorText().isEmpty() && !spinnerShown(m_terminal));
            },
            5000);
        if (!settle())
            return false;
        if (m_terminal.topRoute() == u"/home/")
            return true;
        log(QStringLiteral("log-in refused (%1): again").arg(page ? page->errorText() : QString()));
        QTest::qWait(300); // time itself: the person's pause before trying again
    }
    return fail(QStringLiteral("could not log in"));
}

bool ServiceDay::goHome()
{
    for (int i = 0; i < 20; ++i) {
        if (!settle())
            return false;
        if (answerError())
            continue;
        if (m_terminal.topRoute() == u"/home/")
            return true;
        if (m_terminal.topRoute() == u"/login/") {
            // Sent back to the login (the session could not be renewed): the person logs in again.
            ++m_figures.logins;
            log(QStringLiteral("back on the login page at %1: logging in again").arg(m_step));
            if (!logIn())
                return false;
            continue;
        }
        const QString title = topTitle();
        const QWidget *shown = m_terminal.topWidget();
        if (title.startsWith(u"Sair da") || title == u"Descartar itens"
            || title == u"Junção ativa") {
            if (title != u"Junção ativa")
                noteGivenUpItems();
            m_terminal.press(Qt::Key_Return); // what was not sent is given up
        } else if (auto *dialog = qobject_cast<ConfirmationDialog *>(m_terminal.topWidget()); dialog
                   && i % 2 == 1 && dialog->closeButton() && dialog->closeButton()->isVisible()) {
            m_terminal.clickOn(dialog->closeButton()); // one that Escape does not close
        } else {
            m_terminal.press(Qt::Key_Escape);
        }
        waitFor([&] { return m_terminal.topWidget() != shown; }, 150);
    }
    return fail(
        QStringLiteral("the home page could not be reached (top: %1)").arg(m_terminal.topRoute()));
}

void ServiceDay::noteGivenUpItems()
{
    const QList<PendingItem> &pending = localProducts().productList();
    const std::optional<TableModel> &shown = generalInvoiceNotifier().table();
    if (pending.isEmpty() || !pending.first().postedWithoutReply || !shown)
        return;
    const Slot slot { int(shown->invoiceType.value_or(5)), shown->number };
    LedgerItem maybe = item(pending.first().product.id.value_or(0), pending.first().quantity,
        QStringLiteral("posted without a reply, then given up"));
    maybe.uncertain = true;
    log(QStringLiteral(
        "%1×%2 given up after its post got no reply: on its order once or not at all")
            .arg(maybe.product)
            .arg(maybe.quantity.toString(3)));
    std::optional<qint64> id = orderOnScreen();
    if (!id && shown->isCounterSale())
        id = syncWait(Memory1::read(Keys::currentFastCashId)).as<qint64>(); // the order posted to
    if (id)
        entry(*id, slot).items.append(maybe);
    else
        m_unplaced[slotKey(slot.kind, slot.number)].append(maybe);
}

bool ServiceDay::openTab(int body)
{
    HomePage *home = homePage(m_terminal);
    if (!home)
        return fail(QStringLiteral("no home page"));
    if (home->currentBody() == body && home->currentPage())
        return true;
    const QString label = body == kHome ? QStringLiteral("Mesas")
        : body == kCards                ? QStringLiteral("Comandas")
                                        : QStringLiteral("Balcão");
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        m_terminal.click(label, home);
        if (waitFor([&] { return home->currentBody() == body && home->currentPage(); }, 3000))
            return true;
        // Pending items, or a join left half done: the person lets them go.
        if (topTitle() == u"Descartar itens" || topTitle() == u"Junção ativa") {
            if (topTitle() == u"Descartar itens")
                noteGivenUpItems();
            m_terminal.press(Qt::Key_Return);
        }
        answerError();
    }
    return fail(QStringLiteral("the tab %1 did not open").arg(label));
}

// The order page of a table or card, opened by its number typed in the screen's field.
bool ServiceDay::openSlot(const Slot &slot)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!goHome() || !openTab(slot.kind == 5 ? kHome : kCards))
            return false;
        SlotsPage *page = nullptr;
        if (!waitFor([&] { return (page = slotsPageOnScreen(m_terminal)) != nullptr; }, 5000)) {
            QWidget *shown = homePage(m_terminal)->currentPage();
            return fail(QStringLiteral("no tables or cards page (%1)")
                            .arg(shown ? QString::fromLatin1(shown->metaObject()->className())
                                       : QStringLiteral("none")));
        }
        if (!waitFor([page] { return page->numberField()->hasFocus(); }, 5000)) {
            m_terminal.clickOn(page->numberField());
            waitFor([page] { return page->numberField()->hasFocus(); }, 1000);
        }
        for (int i = 0; i < 8; ++i)
            m_terminal.press(Qt::Key_Backspace); // what an earlier try left in the field
        m_terminal.type(QString::number(slot.number));
        m_terminal.press(Qt::Key_Return);
        // A card not in service yet: "Criar Comanda", with the number already in it.
        const bool opened = waitFor([&] {
            if (topTitle() == u"Criar Comanda") {
                QTest::qWait(100); // time itself: the person reads the dialog
                m_terminal.press(Qt::Key_Return);
                return false;
            }
            auto *orderPage = qobject_cast<InvoicePage *>(m_terminal.topWidget());
            return (orderPage && generalInvoiceNotifier().table()
                       && generalInvoiceNotifier().table()->number == slot.number
                       && test::shownOrderInputs().searchFocus().hasFocus())
                || errorDialog(m_terminal.navigator());
        });
        trace(QStringLiteral("open %1: %2, top %3")
                  .arg(slot.number)
                  .arg(opened)
                  .arg(m_terminal.topRoute()));
        if (!settle())
            return false;
        if (answerError() || !opened)
            continue;
        if (qobject_cast<InvoicePage *>(m_terminal.topWidget()))
            return true;
    }
    return fail(QStringLiteral("the order page of %1 did not open").arg(slot.number));
}

// The product grid keeps the focus it took (until Escape) and takes every key: the person
// presses Escape to get back to the search field and the page's keys.
void ServiceDay::leaveGrid()
{
    if (test::shownOrderInputs().productsFocus().hasFocus()) {
        m_terminal.press(Qt::Key_Escape);
        waitFor([] { return test::shownOrderInputs().searchFocus().hasFocus(); }, 2000);
    }
}

bool ServiceDay::addOneItem()
{
    // Keys typed while a spinner is up go to the spinner: the page's loads end first.
    if (!settle())
        return false;
    leaveGrid();
    if (!waitFor([] { return test::shownOrderInputs().searchFocus().hasFocus(); }, 3000))
        return false;
    const qsizetype before = localProducts().productList().size();
    const int way = pick(m_options.hubControlUrl.isEmpty() ? 4 : 5);
    QString typed;
    switch (way) {
    case 0: // by its number
        typed = QString::number(kUnitProducts[pick(std::size(kUnitProducts))]);
        break;
    case 1: // multiplied
        m_terminal.type(QStringLiteral("%1*").arg(2 + pick(3)));
        typed = QString::number(kUnitProducts[pick(std::size(kUnitProducts))]);
        break;
    case 2: // the first product of the grid, by keys
        break;
    case 3: // a weighted barcode
        typed = QString::fromLatin1(kWeightedBarcodes[pick(std::size(kWeightedBarcodes))]);
        break;
    default: // weighed on the scale
        typed = QString::number(kWeighedProducts[pick(std::size(kWeighedProducts))]);
        break;
    }
    if (way == 4) {
        HttpClient hub(m_options.hubControlUrl);
        const double kilograms = (100 + pick(1900)) / 1000.0;
        hub.send("POST", QStringLiteral("/__test/weight"), QByteArray::number(kilograms, 'f', 3));
    }
    if (way == 2) {
        m_terminal.press(Qt::Key_Down);
        waitFor([] { return test::shownOrderInputs().productsFocus().hasFocus(); }, 1000);
        m_terminal.press(Qt::Key_Return);
    } else {
        m_terminal.type(typed);
        m_terminal.press(Qt::Key_Return);
    }
    bool weighed = false;
    const bool added = waitFor(
        [&] {
            if (localProducts().productList().size() > before)
                return true;
            QWidget *top = m_terminal.topWidget();
            if (!top)
                return false;
            if (auto *converter = top->findChild<PriceConverterDialog *>()) {
                if (!converter->amountField()->hasFocus())
                    return false;
                if (way == 4 && !weighed && converter->weighButton()) {
                    weighed = true;
                    const QString shown = test::shownOrderInputs().amount().text();
                    m_terminal.press(Qt::Key_F1);
                    // The weight comes back from the hub; a dropped link leaves the typed amount.
                    (void)QTest::qWaitFor(
                        [&] { return test::shownOrderInputs().amount().text() != shown; }, 2000);
                    answerError();
                }
                m_terminal.press(Qt::Key_Return);
                waitFor([&] { return m_terminal.topWidget() != top; }, 100);
            } else if (top->findChild<AddtionalsDialogContent *>()) {
                m_terminal.press(Qt::Key_Return);
                waitFor([&] { return m_terminal.topWidget() != top; }, 100);
            } else if (errorDialog(m_terminal.navigator())) {
                return true;
            } else if (auto *dialog = qobject_cast<ConfirmationDialog *>(top)) {
                // "Nenhuma balanca conectada" and the like.
                Q_UNUSED(dialog);
                m_terminal.press(Qt::Key_Escape);
            }
            return false;
        },
        10000);
    trace(QStringLiteral("add %1 by way %2: %3").arg(typed).arg(way).arg(added));
    settle();
    answerError();
    // The focus back in the search field for the next one.
    waitFor([] { return test::shownOrderInputs().searchFocus().hasFocus(); }, 2000);
    return added;
}

bool ServiceDay::addItems(int count)
{
    for (int i = 0; i < count; ++i) {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (addOneItem())
                break;
            if (m_terminal.topRoute() == u"/login/" || !generalInvoiceNotifier().table())
                return false;
        }
    }
    return true;
}

// Sends the pending items (F2 stays on the page, F1 leaves it); the items the terminal took off
// the pending list are the accepted ones. The order's id is then on the screen.
bool ServiceDay::sendRound(bool stay)
{
    const std::optional<TableModel> &shown = generalInvoiceNotifier().table();
    const Slot slot { shown ? shown->invoiceType.value_or(5) : 5, shown ? shown->number : 0 };
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QList<PendingItem> before = localProducts().productList();
        if (before.isEmpty())
            return true;
        const std::optional<qint64> known = orderOnScreen();
        // The order the page shows as the send goes on: the one the items went to once done (the
        // slot's open order, a new one when the other terminal billed the one shown), also when
        // F1 then closes the page.
        std::optional<qint64> shownLast = known;
        // Items leave the pending list one by one as the server takes them; a list emptied when
        // the page goes (after a log-out) is not a send.
        qsizetype remaining = before.size();
        const QMetaObject::Connection watch = QObject::connect(
            &localProducts(), &LocalProductListNotifier::changed, &localProducts(), [&] {
                if (m_terminal.topRoute() == u"/login/")
                    return;
                remaining = localProducts().productList().size();
                if (orderOnScreen())
                    shownLast = orderOnScreen();
            });
        const QMetaObject::Connection follow = QObject::connect(&generalInvoiceNotifier(),
            &GeneralInvoiceNotifier::changed, &generalInvoiceNotifier(), [&] {
                if (m_terminal.topRoute() != u"/login/" && orderOnScreen())
                    shownLast = orderOnScreen();
            });
        leaveGrid();
        m_terminal.press(stay || !known ? Qt::Key_F2 : Qt::Key_F1);
        const bool settled = settleAfterKey();
        QObject::disconnect(watch);
        QObject::disconnect(follow);
        if (!settled)
            return false;
        std::optional<qint64> id = orderOnScreen() ? orderOnScreen() : shownLast;
        const qsizetype accepted = before.size() - remaining;
        if (!id && accepted > 0) {
            // Part sent before a failure: the order's number shows once the dialog is answered.
            answerError();
            waitFor([&] { return orderOnScreen().has_value(); }, 3000);
            id = orderOnScreen();
            if (!id && slot.kind == 2)
                id = syncWait(Memory1::read(Keys::currentFastCashId)).as<qint64>();
        }
        const QString how = QStringLiteral("left the pending list on a send to order %1 (%2 of %3"
                                           ", the page showed %4 before)")
                                .arg(id ? QString::number(*id) : QStringLiteral("none"))
                                .arg(accepted)
                                .arg(before.size())
                                .arg(known ? QString::number(*known) : QStringLiteral("none"));
        QList<LedgerItem> taken;
        QStringList names;
        for (qsizetype i = 0; i < accepted; ++i) {
            taken.append(item(before.at(i).product.id.value_or(0), before.at(i).quantity, how));
            names << QStringLiteral("%1×%2")
                         .arg(taken.last().product)
                         .arg(taken.last().quantity.toString(3));
        }
        if (accepted > 0)
            log(QStringLiteral("%1 [%2]").arg(how, names.join(u", ")));
        m_figures.items += int(accepted);
        if (!id && accepted > 0) {
            // The page does not show the order a partly failed send created: its items wait
            // for the order's number to show.
            log(QStringLiteral("%1 items taken by an order not shown yet").arg(accepted));
            m_unplaced[slotKey(slot.kind, slot.number)] += taken;
        }
        if (id) {
            OrderLedger &e = entry(*id, slot);
            e.items += taken;
            e.items += m_unplaced.take(slotKey(slot.kind, slot.number));
            touch(*id, QStringLiteral("send %1 items").arg(accepted));
            if (slot.kind == 2)
                m_counterOrder = id;
            else
                m_openBySlot[slotKey(slot.kind, slot.number)] = *id;
        }
        m_lastError.clear();
        answerError();
        if (remaining == 0)
            return true;
        if (m_lastError.contains(u"não aceita mais produtos")) {
            // Closed or billed meanwhile (the other terminal): what is pending is given up.
            log(QStringLiteral("the order takes no more items: %1 given up").arg(remaining));
            return true;
        }
        log(QStringLiteral("%1 of %2 items still pending, sending again")
                .arg(remaining)
                .arg(before.size()));
    }
    return fail(QStringLiteral("the items could not be sent"));
}

bool ServiceDay::leaveOrderPage()
{
    if (m_terminal.topRoute() == u"/home/")
        return true;
    m_terminal.press(Qt::Key_Escape);
    return goHome();
}

ServiceDay::NoteOutcome ServiceDay::authoriseNote()
{
    if (!waitFor([] {
            return isNFCEDialogOpen
                && qobject_cast<NFCEDialogContent *>(QApplication::focusWidget()) != nullptr;
        })) {
        fail(QStringLiteral("the NFC-e dialog did not open"));
        return NoteOutcome::Failed;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        m_terminal.press(Qt::Key_F1);
        if (!settleAfterKey())
            return NoteOutcome::Failed;
        const bool error = answerError();
        if (!error && waitFor([] { return !isNFCEDialogOpen; }, 5000)) {
            // Closed by the log-out of a session that could not be renewed, not by the note.
            return m_terminal.topRoute() == u"/login/" ? NoteOutcome::Left
                                                       : NoteOutcome::Authorised;
        }
        waitFor([] {
            return !isNFCEDialogOpen
                || qobject_cast<NFCEDialogContent *>(QApplication::focusWidget()) != nullptr;
        });
        if (!isNFCEDialogOpen) {
            log(QStringLiteral("the NFC-e dialog closed after an error: no note"));
            return NoteOutcome::Left;
        }
    }
    fail(QStringLiteral("the note could not be authorised"));
    return NoteOutcome::Failed;
}

bool ServiceDay::checkoutReady() const
{
    FinishInvoiceContent *c = checkoutOnScreen(m_terminal);
    // A reload that failed shows its error over what was loaded before.
    return c && c->isReady() && c->errorText().isEmpty() && !spinnerShown(m_terminal);
}

// The checkout shows a load that failed: the order's ("errorText") or its payments' ("Erro").
// The payments of the order as the checkout's paid list shows them once loaded: what the person
// sees as paid (a payment taken whose list then failed to load shows up at the next load).
void ServiceDay::notePaymentsShown(qint64 orderId)
{
    if (!checkoutReady())
        return;
    FinishInvoiceContent *c = checkoutOnScreen(m_terminal);
    // The list is the order's the checkout loaded (it may be another than the one closed: the
    // slot's next order once the other terminal billed that one).
    if (c->loadedInvoice() && c->loadedInvoice()->id && *c->loadedInvoice()->id != orderId) {
        log(QStringLiteral("the checkout of %1 shows order %2: its payments booked there")
                .arg(orderId)
                .arg(*c->loadedInvoice()->id));
        const Orcamento &loaded = *c->loadedInvoice();
        orderId = *loaded.id;
        entry(orderId,
            { int(loaded.tipoPedido.value_or(5)),
                loaded.numeroMesa.value_or(QString()).toLongLong() });
    }
    QList<std::pair<qint64, Decimal>> shown;
    for (const OrcamentoPag &p : c->paidSection()->source()->payments())
        shown.append({ p.tituloId.value_or(0), p.valorPago.value_or(Decimal()).round(2) });
    OrderLedger &e = ledgerOf(orderId);
    if (shown.size() > e.payments.size())
        m_figures.payments += int(shown.size() - e.payments.size());
    e.payments = shown;
    e.paymentsShown = true;
}

bool ServiceDay::checkoutBroken() const
{
    FinishInvoiceContent *c = checkoutOnScreen(m_terminal);
    if (!c || spinnerShown(m_terminal))
        return false;
    if (!c->errorText().isEmpty())
        return true;
    QWidget *error = findByLabel(c, QStringLiteral("Erro"));
    return error && error->isVisible();
}

// Until the checkout is ready. One whose load failed is left (Escape) to be closed again:
// false with m_checkoutAgain set.
bool ServiceDay::waitForCheckout()
{
    if (!waitFor([this] {
            return checkoutReady() || checkoutBroken() || m_terminal.topRoute() == u"/login/"
                || !checkoutOnScreen(m_terminal);
        }))
        return fail(QStringLiteral("the checkout is not ready"));
    if (checkoutReady())
        return true;
    if (m_terminal.topRoute() == u"/login/" || !checkoutOnScreen(m_terminal)) {
        log(QStringLiteral("sent to the login page from the checkout"));
        m_checkoutAgain = true;
        return false;
    }
    return leaveCheckout(QStringLiteral("it did not load"));
}

// Escape out of a checkout that does not work, to close the order again: false, with
// m_checkoutAgain set.
bool ServiceDay::leaveCheckout(const QString &why)
{
    log(QStringLiteral("checkout left (%1): closing again").arg(why));
    m_checkoutAgain = true;
    m_terminal.press(Qt::Key_Escape);
    waitFor(
        [this] {
            return !checkoutOnScreen(m_terminal) || !checkoutOnScreen(m_terminal)->isVisible();
        },
        5000);
    return false;
}

// Payments over the title keys until nothing is left, the last of `payments` for what remains.
bool ServiceDay::pay(qint64 orderId, int payments)
{
    const Qt::Key titles[] = { Qt::Key_F2, Qt::Key_F3, Qt::Key_F4 };
    const qint64 titleIds[] = { 1, 2, 3 };
    int misses = 0;
    for (int n = 0, attempt = 0; attempt < kAttempts * 3; ++attempt) {
        if (!waitForCheckout())
            return false;
        FinishInvoiceContent *c = checkoutOnScreen(m_terminal);
        const Decimal remain = c->getRemainValue();
        if (remain <= Decimal())
            break;
        const int rows = c->paidSection()->source()->rowCount();
        const int t = pick(3);
        m_terminal.press(titles[t]);
        if (!waitFor(
                [&] {
                    return finishInvoiceNotifier().currentTitle()
                        && finishInvoiceNotifier().currentTitle()->id == titleIds[t]
                        && checkoutOnScreen(m_terminal)
                        && checkoutOnScreen(m_terminal)->fields().paymentValueField
                        && checkoutOnScreen(m_terminal)->fields().paymentValueField->hasFocus();
                },
                3000)) {
            if (!answerError() && ++misses >= 3)
                return leaveCheckout(QStringLiteral("the title keys do nothing"));
            continue;
        }
        misses = 0;
        Decimal value = remain;
        const bool last = n >= payments - 1 || remain < Decimal(2);
        if (!last) {
            // Part of what is left, typed in cents over what the field shows.
            const qint64 cents = qint64((remain * Decimal(100)).toString(0).toLongLong());
            const qint64 part = std::max<qint64>(1, cents * (20 + pick(50)) / 100);
            value = Decimal(part) / Decimal(100);
            for (int i = 0; i < 12; ++i)
                m_terminal.press(Qt::Key_Backspace);
            m_terminal.type(QString::number(part));
        }
        m_terminal.press(Qt::Key_Return);
        settleAfterKey();
        const bool failed = answerError();
        waitFor([this] { return checkoutReady() || checkoutBroken(); });
        c = checkoutOnScreen(m_terminal);
        const bool listed
            = waitFor([&] { return c && c->paidSection()->source()->rowCount() > rows; },
                failed ? 500 : 5000);
        if (listed) {
            ++n;
            touch(orderId, QStringLiteral("payment %1").arg(value.toString(2)));
        }
        notePaymentsShown(orderId);
    }
    return true;
}

// F1 with nothing left to pay; true with the NFC-e dialog open or something left to pay.
bool ServiceDay::bill(qint64 orderId)
{
    // Nothing left: Enter bills.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!waitForCheckout())
            return false;
        notePaymentsShown(orderId);
        if (checkoutOnScreen(m_terminal)->getRemainValue() > Decimal())
            return true;
        m_billPressed = orderId;
        // "Orçamento finalizado" is the window's word that the billing went through, shown before
        // the NFC-e dialog loads the customer (a lookup that fails leaves the dialog unopened).
        const QMetaObject::Connection watch = QObject::connect(
            kSnackbarKey(), &SnackbarHost::shown, kSnackbarKey(), [this](QWidget *content) {
                if (auto *card = qobject_cast<SnackbarCard *>(content);
                    card && card->title() == u"Orçamento finalizado")
                    m_billingShown = true;
            });
        m_billingShown = false;
        m_terminal.press(Qt::Key_F1);
        const bool settled = settleAfterKey();
        const bool answered = settled && answerError();
        const bool opened = settled && !answered
            && waitFor(
                [this] {
                    return isNFCEDialogOpen || (m_billingShown && !checkoutOnScreen(m_terminal));
                },
                5000);
        QObject::disconnect(watch);
        if (!settled)
            return false;
        if (opened)
            break;
        // "ENTER - REPETIR" opened the checkout again, or the closing is asked once more. Time
        // itself: the person's pause before the next try.
        QTest::qWait(200);
    }
    return true;
}

// The checkout on screen: a discount now and then, payments until nothing is left, the billing.
bool ServiceDay::checkout(qint64 orderId)
{
    if (!waitForCheckout())
        return false;
    OrderLedger &e = ledgerOf(orderId);
    if (chance(0.4) && checkoutOnScreen(m_terminal)->paidSection()->source()->rowCount() == 0) {
        FinishInvoiceContent *c = checkoutOnScreen(m_terminal);
        m_terminal.press(Qt::Key_F9);
        if (waitFor(
                [c] {
                    return c->discountSection()
                        ->field(DiscountSection::DiscountPercent)
                        ->hasFocus();
                },
                3000)) {
            m_terminal.type(QString::number(5 * (1 + pick(3))));
            for (int i = 0; i < 4; ++i)
                m_terminal.press(Qt::Key_Return);
            QTest::qWait(200); // time itself: the spinner comes a moment after the keys
            settle(300);
            answerError();
            waitFor([this] { return checkoutReady() || checkoutBroken(); });
            touch(orderId, QStringLiteral("discount"));
        }
    }
    // Payments until nothing is left, then F1 bills; what shows as left to pay then (the other
    // terminal's items arrived meanwhile) is paid as well.
    std::optional<Decimal> left;
    m_billingShown = false;
    for (int round = 0; round < 4 && !isNFCEDialogOpen && !m_billingShown; ++round) {
        if (round > 0) {
            const Decimal now = checkoutOnScreen(m_terminal)->getRemainValue();
            if (left == now)
                return leaveCheckout(QStringLiteral("nothing was paid"));
            left = now;
            ++m_figures.paidAgain;
            log(QStringLiteral("%1 left to pay at the billing of %2: paying again")
                    .arg(checkoutOnScreen(m_terminal)->getRemainValue().toString(2))
                    .arg(orderId));
        }
        if (!pay(orderId, round == 0 ? 1 + pick(3) : 1))
            return false;
        if (!bill(orderId))
            return false;
    }
    if (!isNFCEDialogOpen && !m_billingShown)
        return fail(QStringLiteral("the order was not billed"));
    e.state = OrderLedger::State::Billed;
    ++m_figures.billed;
    touch(orderId, QStringLiteral("billed"));
    // The dialog opens once the order's customer is read; an error on the way is answered (its
    // retry) and the dialog still comes. The person keeps retrying while the server is away, up to
    // a minute of errors.
    QElapsedTimer retrying;
    retrying.start();
    while (!isNFCEDialogOpen && retrying.elapsed() < 60000) {
        if (!waitFor(
                [this] { return isNFCEDialogOpen || errorDialog(m_terminal.navigator()); }, 10000))
            break;
        answerError();
    }
    if (!isNFCEDialogOpen) {
        log(QStringLiteral("order %1 billed, its NFC-e dialog did not open").arg(orderId));
        ++m_figures.noteDialogsMissing;
        e.noteDialogMissing = true;
        touch(orderId, QStringLiteral("billed, no NFC-e dialog"));
        return true;
    }
    const NoteOutcome note = authoriseNote();
    if (note == NoteOutcome::Failed)
        return false;
    if (note == NoteOutcome::Left) {
        touch(orderId, QStringLiteral("NFC-e dialog left after an error"));
        return true;
    }
    ++m_figures.notesPrinted;
    e.noteSeen = true;
    touch(orderId, QStringLiteral("note authorised"));
    return true;
}

// F4 on the order page, "Fechar …?" confirmed, and the checkout.
// The order page of `slot` once more (after a log-in, a checkout left); false when it no longer
// shows `orderId` (the other terminal billed it) or could not be opened (then with problem()).
bool ServiceDay::reopen(const Slot &slot, qint64 orderId)
{
    if (slot.kind == 2) {
        if (!goHome() || !openTab(kCounter))
            return false;
        if (!waitFor([] { return test::shownOrderInputs().searchFocus().hasFocus(); }, 5000))
            return fail(QStringLiteral("the counter sale has no focus"));
    } else if (!openSlot(slot)) {
        return false;
    }
    waitFor([&] { return orderOnScreen() == orderId; }, 3000);
    return orderOnScreen() == orderId;
}

// The back-office's open orders of a table or card: "id (value, items)" each.
QString ServiceDay::openOrdersOf(const Slot &slot) const
{
    return openOrdersIn(readBackofficeState(m_options.backofficeUrl), slot.kind, slot.number);
}

// F12 and "Cancelar orçamento" confirmed on the order page, retried through its errors.
bool ServiceDay::cancelEmpty(qint64 orderId)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (orderOnScreen() != orderId || !qobject_cast<InvoicePage *>(m_terminal.topWidget()))
            return fail(QStringLiteral("the empty order %1 is no longer on its page").arg(orderId));
        leaveGrid();
        m_terminal.press(Qt::Key_F12);
        if (waitForTitle(QStringLiteral("Cancelar orçamento")))
            m_terminal.press(Qt::Key_Return);
        if (!settleAfterKey())
            return false;
        if (answerError())
            continue;
        // A table or card page leaves for the home page; a counter sale starts a fresh one.
        if (waitFor(
                [&] { return m_terminal.topRoute() == u"/home/" || orderOnScreen() != orderId; },
                5000)) {
            ledgerOf(orderId).state = OrderLedger::State::Cancelled;
            touch(orderId, QStringLiteral("cancelled (nothing on it)"));
            log(QStringLiteral("empty order %1 cancelled").arg(orderId));
            return true;
        }
    }
    return fail(QStringLiteral("the empty order %1 could not be cancelled").arg(orderId));
}

bool ServiceDay::closeAndBill(qint64 orderId, const Slot &slot)
{
    int refused = 0;
    for (int attempt = 0; attempt < kAttempts * 2; ++attempt) {
        const bool away = m_terminal.topRoute() == u"/login/" || orderOnScreen() != orderId
            || (slot.kind != 2 && !qobject_cast<InvoicePage *>(m_terminal.topWidget()));
        if (away && !reopen(slot, orderId)) {
            if (!m_problem.isEmpty())
                return false;
            if (m_billPressed == orderId) {
                // "Faturar" was pressed before the log-out: the order went with it, its note
                // not seen.
                log(QStringLiteral("order %1 billed before the log-out").arg(orderId));
                ledgerOf(orderId).state = OrderLedger::State::Billed;
                ++m_figures.billed;
                touch(orderId, QStringLiteral("billed (the log-out came before the note)"));
            } else if (slot.kind == 2) {
                // A fresh counter sale after the log-in: this one waits in "Estacionado".
                log(QStringLiteral("counter sale %1 left to resume").arg(orderId));
                if (!m_parked.contains(orderId))
                    m_parked << orderId;
                m_closing << orderId;
            } else {
                log(QStringLiteral("order %1 is no longer on its place: billed elsewhere")
                        .arg(orderId));
            }
            return true;
        }
        // A snackbar shown after F4 (and no question) is the terminal's refusal to close; those
        // of earlier steps are tapped away first.
        kSnackbarKey()->clear();
        QString refusal;
        const QMetaObject::Connection watch = QObject::connect(
            kSnackbarKey(), &SnackbarHost::shown, kSnackbarKey(), [&refusal](QWidget *content) {
                if (auto *card = qobject_cast<SnackbarCard *>(content))
                    refusal = card->title() + QStringLiteral(": ") + card->message();
            });
        leaveGrid();
        m_terminal.press(Qt::Key_F4);
        const bool asked = waitFor(
            [&] {
                return topTitle().startsWith(u"Fechar ") || checkoutOnScreen(m_terminal)
                    || errorDialog(m_terminal.navigator()) || !refusal.isEmpty();
            },
            5000);
        QObject::disconnect(watch);
        if (!refusal.isEmpty() && !topTitle().startsWith(u"Fechar ")
            && !checkoutOnScreen(m_terminal)) {
            // An order nothing was put on (its sends failed and were given up; its sent list is
            // empty) is worth 0: the person cancels it instead. F4 again gets the same answer.
            const auto *sent = m_terminal.topWidget()
                ? m_terminal.topWidget()->findChild<TableHistoryProducts *>()
                : nullptr;
            const bool nothingSent = sent && sent->state() == TableHistoryProducts::State::Empty;
            if (refusal.contains(u"valor liquido")
                && (nothingSent || totals(m_ledger.value(orderId).items).isEmpty()))
                return cancelEmpty(orderId);
            // Else the other terminal may have billed it meanwhile: the person looks at the slot
            // again (on its page once more, the order is gone or back).
            if (refused++ == 0 && refusal.contains(u"valor liquido")) {
                log(QStringLiteral("close of %1 refused (%2): looking at its place again")
                        .arg(orderId)
                        .arg(refusal));
                if (!leaveOrderPage())
                    return false;
                continue;
            }
            return fail(QStringLiteral("the close was refused (%1); the back-office has %2")
                            .arg(refusal, openOrdersOf(slot)));
        }
        if (!checkoutOnScreen(m_terminal) && topTitle().startsWith(u"Fechar "))
            m_terminal.press(Qt::Key_Return);
        if (!settleAfterKey())
            return false;
        if (answerError() || !asked)
            continue;
        if (checkoutOnScreen(m_terminal)) {
            touch(orderId, QStringLiteral("closed"));
            m_checkoutAgain = false;
            if (checkout(orderId))
                return true;
            if (!m_checkoutAgain)
                return false;
        }
    }
    return fail(QStringLiteral("the order could not be closed"));
}

// ---- the steps ----

// A slot this terminal left in service (`revisit`), or a new one of `all`; none when every one is
// taken. A new one counts as an order opened.
std::optional<qint64> ServiceDay::chooseSlot(
    const QList<qint64> &open, const QList<qint64> &all, bool &revisit)
{
    revisit = !open.isEmpty() && (m_ordersOpened >= m_options.orders || chance(0.6));
    if (revisit)
        return open.at(pick(int(open.size())));
    QList<qint64> free;
    for (qint64 n : all) {
        if (!open.contains(n))
            free << n;
    }
    if (free.isEmpty())
        return std::nullopt;
    ++m_ordersOpened;
    return free.at(pick(int(free.size())));
}

bool ServiceDay::serveTable()
{
    bool revisit = false;
    const std::optional<qint64> chosen = chooseSlot(m_openTables, m_options.tables, revisit);
    if (!chosen)
        return true;
    const qint64 number = *chosen;
    m_step = QStringLiteral("table %1").arg(number);
    if (!openSlot({ 5, number }))
        return false;
    if (const std::optional<qint64> id = orderOnScreen()) {
        m_openBySlot[slotKey(5, number)] = *id;
        if (m_unplaced.contains(slotKey(5, number)))
            entry(*id, { 5, number }).items += m_unplaced.take(slotKey(5, number));
    }
    const std::optional<qint64> id = orderOnScreen();
    const bool draining = m_ordersOpened >= m_options.orders;
    if (id && revisit && (draining || chance(0.35))) {
        entry(*id, { 5, number });
        if (!m_openTables.contains(number))
            m_openTables << number;
        if (!closeAndBill(*id, { 5, number }))
            return false;
        m_openTables.removeAll(number);
        m_openBySlot.remove(slotKey(5, number));
        return goHome();
    }
    if (id && revisit && chance(0.15))
        return transferItem(*id, number);
    if (!addItems(1 + pick(3)))
        return goHome(); // sent back to the login meanwhile
    if (!sendRound(chance(0.5)))
        return false;
    if (const std::optional<qint64> sent = m_openBySlot.value(slotKey(5, number)); sent) {
        if (!m_openTables.contains(number))
            m_openTables << number;
    }
    return leaveOrderPage();
}

bool ServiceDay::serveCard()
{
    bool revisit = false;
    const std::optional<qint64> chosen = chooseSlot(m_openCards, m_options.cards, revisit);
    if (!chosen)
        return true;
    const qint64 number = *chosen;
    m_step = QStringLiteral("card %1").arg(number);
    if (!openSlot({ 4, number }))
        return false;
    const std::optional<qint64> id = orderOnScreen();
    if (!id)
        return fail(QStringLiteral("the card has no order"));
    entry(*id, { 4, number }).items += m_unplaced.take(slotKey(4, number));
    if (!m_openCards.contains(number))
        m_openCards << number;
    if (revisit && (m_ordersOpened >= m_options.orders || chance(0.35))) {
        if (!closeAndBill(*id, { 4, number }))
            return false;
        m_openCards.removeAll(number);
        return goHome();
    }
    if (!addItems(1 + pick(3)))
        return goHome(); // sent back to the login meanwhile
    if (!sendRound(chance(0.5)))
        return false;
    return leaveOrderPage();
}

bool ServiceDay::serveCounter()
{
    m_step = QStringLiteral("counter");
    if (!goHome() || !openTab(kCounter))
        return false;
    if (!waitFor([] { return test::shownOrderInputs().searchFocus().hasFocus(); }, 5000))
        return fail(QStringLiteral("the counter sale has no focus"));
    if (!m_counterOrder && !m_parked.isEmpty() && chance(0.4)) {
        if (!resumeParked())
            return false;
        if (!m_counterOrder)
            return true; // not resumed: another step
        if (m_closing.contains(*m_counterOrder)) {
            // Closed before: it takes no items, only its payments.
            const qint64 id = *m_counterOrder;
            if (!closeAndBill(id, { 2, 0 }))
                return false;
            m_closing.removeAll(id);
            m_counterOrder.reset();
            return goHome();
        }
    }
    if (!m_counterOrder)
        ++m_ordersOpened;
    if (!addItems(1 + pick(3)))
        return goHome(); // sent back to the login meanwhile
    if (!sendRound(true))
        return false;
    if (!m_counterOrder)
        return true;
    const qint64 id = *m_counterOrder;
    if (chance(0.3)) {
        leaveGrid();
        m_terminal.press(Qt::Key_F8);
        if (!waitForTitle(QStringLiteral("Estacionar balcão?")))
            return fail(QStringLiteral("no parking question"));
        m_terminal.press(Qt::Key_Return);
        if (!waitFor([] {
                return !generalInvoiceNotifier().table()
                    || !generalInvoiceNotifier().table()->invoiceId();
            }))
            return fail(QStringLiteral("the counter sale was not set aside"));
        ledgerOf(id).state = OrderLedger::State::Parked;
        touch(id, QStringLiteral("parked"));
        m_parked << id;
        ++m_figures.parked;
        m_counterOrder.reset();
        return true;
    }
    if (!closeAndBill(id, { 2, 0 }))
        return false;
    m_counterOrder.reset();
    return waitFor([] { return test::shownOrderInputs().searchFocus().hasFocus(); }, 5000)
        || goHome();
}

bool ServiceDay::joinTables()
{
    QList<qint64> candidates;
    for (qint64 n : std::as_const(m_openTables)) {
        if (m_openBySlot.contains(slotKey(5, n)))
            candidates << n;
    }
    if (candidates.size() < 2)
        return true;
    std::shuffle(candidates.begin(), candidates.end(), m_random);
    const qint64 destination = candidates.at(0);
    const QList<qint64> sources
        = candidates.mid(1, 1 + pick(std::min<int>(2, candidates.size() - 1)));
    m_step = QStringLiteral("join onto %1").arg(destination);
    if (!goHome() || !openTab(kHome))
        return false;
    SlotsPage *page = slotsPageOnScreen(m_terminal);
    if (!page || !waitFor([page] { return !page->grid()->isLoading(); }))
        return fail(QStringLiteral("no tables grid"));
    auto tap = [&](qint64 number) {
        TableCardWidget *tile = nullptr;
        if (!waitFor([&] { return (tile = page->grid()->tileFor(number)) != nullptr; }, 5000))
            return false;
        clickTile(m_terminal, page->grid(), tile);
        QTest::qWait(100); // time itself: the person's pace between taps
        return true;
    };
    m_terminal.press(Qt::Key_F3);
    if (!waitFor([page] { return page->joinMode(); }, 3000))
        return fail(QStringLiteral("no join mode"));
    bool tapped = tap(destination);
    for (qint64 n : sources)
        tapped = tapped && tap(n);
    if (!tapped) {
        m_terminal.press(Qt::Key_F3);
        return goHome();
    }
    m_terminal.press(Qt::Key_F3);
    if (!waitForTitle(QStringLiteral("Finalizar junção?")))
        return fail(QStringLiteral("no join question"));
    // "As mesas 7,9 serão movidas para a mesa 4": what the person confirms.
    QList<qint64> joined;
    for (const AppTextAtom *text : m_terminal.topWidget()->findChildren<AppTextAtom *>()) {
        static const QRegularExpression sentence(
            QStringLiteral("^As mesas ([0-9,]*) serão movidas para a mesa ([0-9]+)$"));
        const QRegularExpressionMatch m = sentence.match(text->text());
        if (!m.hasMatch())
            continue;
        for (const QString &n : m.captured(1).split(u',', Qt::SkipEmptyParts))
            joined << n.toLongLong();
        if (m.captured(2).toLongLong() != destination)
            joined.clear();
    }
    if (joined.isEmpty() || !std::all_of(joined.begin(), joined.end(), [&](qint64 n) {
            return sources.contains(n);
        })) {
        trace(QStringLiteral("join of %1 not as chosen: given up").arg(destination));
        if (!m_terminal.click(QStringLiteral("Cancelar Junção")))
            m_terminal.press(Qt::Key_Escape);
        waitFor([this] { return topTitle() != u"Finalizar junção?"; }, 200);
        return goHome();
    }
    QMap<qint64, qint64> shownOrders; // table number -> its order, as the tiles show them
    for (const TableModel &t : page->grid()->slotList()) {
        if (t.invoiceId())
            shownOrders.insert(t.number, *t.invoiceId());
    }
    m_terminal.press(Qt::Key_Return);
    QTest::qWait(100); // time itself: the join's spinner comes a moment after the key
    // The join under its spinner, its errors answered (a retry sends it again). The destination's
    // order page opens once the join is done, and only then: that page tells the person the
    // tables were joined, whatever its own loads meet afterwards.
    const auto orderPageOpen = [this] {
        if (!m_terminal.isRunning())
            return false;
        for (const Route *route : m_terminal.navigator().stack()) {
            if (qobject_cast<InvoicePage *>(route->widget()))
                return true;
        }
        return false;
    };
    for (int attempt = 0; attempt < kAttempts * 2 && !orderPageOpen(); ++attempt) {
        if (!settle(300))
            return false;
        if (orderPageOpen() || !answerError())
            break;
    }
    if (!orderPageOpen()) {
        // Not joined: the tables stay as they were (checked at the end all the same).
        log(QStringLiteral("join onto table %1 not done").arg(destination));
        return goHome();
    }
    // The destination's order as its page loads it (through the errors of its loads).
    for (int attempt = 0; attempt < kAttempts && !orderOnScreen(); ++attempt) {
        waitFor([&] { return orderOnScreen() || errorDialog(m_terminal.navigator()); }, 5000);
        if (!settle())
            return false;
        answerError();
    }
    // Else the order as the destination's tile showed it (the other terminal may have billed and
    // opened the table again since this one last saw it). A destination shown free got its order
    // from the join: the person opens the table again to see it.
    std::optional<qint64> target = orderOnScreen();
    if (!target && shownOrders.contains(destination))
        target = shownOrders.value(destination);
    if (!target) {
        if (!leaveOrderPage() || !openSlot({ 5, destination }))
            return false;
        target = orderOnScreen();
        if (!target)
            return fail(QStringLiteral("the joined table %1 shows no order").arg(destination));
    }
    QStringList joinedNumbers;
    for (const qint64 n : std::as_const(joined))
        joinedNumbers << QString::number(n);
    log(QStringLiteral("tables %1 joined onto table %2, order %3")
            .arg(joinedNumbers.join(u','))
            .arg(destination)
            .arg(*target));
    m_openBySlot[slotKey(5, destination)] = *target;
    entry(*target, { 5, destination });
    for (qint64 n : std::as_const(joined)) {
        const qint64 source = shownOrders.value(n, m_openBySlot.value(slotKey(5, n)));
        if (!source)
            continue;
        // The comparison moves what is on the source (whoever added it) onto the destination.
        OrderLedger &from = entry(source, { 5, n });
        from.state = OrderLedger::State::Joined;
        from.joinedInto = *target;
        touch(source, QStringLiteral("joined onto table %1").arg(destination));
        m_openTables.removeAll(n);
        m_openBySlot.remove(slotKey(5, n));
    }
    touch(*target, QStringLiteral("join destination"));
    return leaveOrderPage();
}

// "Transferir": one unit of a sent item moved to another table picked on the tables page, and
// that table's order page opened to see it there.
bool ServiceDay::transferItem(qint64 orderId, qint64 number)
{
    QList<qint64> others = m_options.tables;
    others.removeAll(number);
    const qint64 destination = others.at(pick(int(others.size())));
    m_step = QStringLiteral("transfer from table %1 to %2").arg(number).arg(destination);
    auto giveUp = [this](const QString &why) {
        log(QStringLiteral("transfer given up: %1").arg(why));
        return goHome();
    };
    if (!m_terminal.click(QStringLiteral("Transferir - F11")))
        return giveUp(QStringLiteral("no button"));
    ItemTransferDialogContent *dialog = nullptr;
    waitFor([&] {
        dialog = topContent<ItemTransferDialogContent>(m_terminal);
        return dialog || errorDialog(m_terminal.navigator());
    });
    if (!dialog) // the items did not come: the person leaves the transfer for later
        return giveUp(QStringLiteral("the items did not come"));
    int index = -1;
    for (int i = 0; i < dialog->itemCount() && index < 0; ++i) {
        const std::optional<Decimal> q = dialog->item(i).item.quantidade;
        if (q && *q >= Decimal(1) && dialog->item(i).item.produtoId)
            index = i;
    }
    if (index < 0)
        return giveUp(QStringLiteral("no whole unit to move"));
    const qint64 product = *dialog->item(index).item.produtoId;
    QPointer<ItemTransferDialogContent> transfer = dialog;
    m_terminal.clickOn(transfer->destinationArea());
    TablesPage *tables = nullptr;
    if (!waitFor(
            [&] {
                tables = topTitle() == u"Mesa Destino"
                    ? m_terminal.topWidget()->findChild<TablesPage *>()
                    : nullptr;
                return tables && tables->grid()->tileFor(destination);
            },
            8000))
        return giveUp(QStringLiteral("no tables to pick"));
    TableCardWidget *tile = tables->grid()->tileFor(destination);
    clickTile(m_terminal, tables->grid(), tile);
    if (!waitFor(
            [&] {
                return transfer && topContent<ItemTransferDialogContent>(m_terminal) == transfer
                    && transfer->destinationTile();
            },
            5000))
        return giveUp(QStringLiteral("table %1 not taken as destination").arg(destination));
    m_terminal.clickOn(transfer->plusButton(index));
    if (transfer->quantityField(index)->text() != u"1")
        return giveUp(QStringLiteral("the quantity did not show 1"));
    m_terminal.click(QStringLiteral("ENTER - Confirmar"), transfer);
    if (!waitFor(
            [&] {
                return !transfer || topContent<ItemTransferDialogContent>(m_terminal) != transfer;
            },
            3000))
        return giveUp(
            QStringLiteral("the dialog did not take it (table %1 closing?)").arg(destination));
    // The request under its spinner; an error dialog is retried until it goes or only closes.
    bool moved = true;
    for (int attempt = 0; attempt < kAttempts * 2; ++attempt) {
        if (!settle(300))
            return false;
        QWidget *error = errorDialog(m_terminal.navigator());
        if (!error)
            break;
        if (!findByLabel(error, QStringLiteral("ENTER - REPETIR"))) {
            moved = false;
            answerError();
            break;
        }
        answerError();
    }
    if (errorDialog(m_terminal.navigator()))
        return fail(QStringLiteral("the transfer keeps failing"));
    if (!moved)
        return giveUp(QStringLiteral("refused"));
    ++m_figures.transfers;
    OrderLedger &from = entry(orderId, { 5, number });
    from.items.append(
        item(product, Decimal(-1), QStringLiteral("moved to table %1").arg(destination)));
    touch(orderId, QStringLiteral("1 of %1 moved to table %2").arg(product).arg(destination));
    log(QStringLiteral("moved 1 of %1 from table %2 to %3")
            .arg(product)
            .arg(number)
            .arg(destination));
    // The destination's order page: the order it went to.
    if (!leaveOrderPage() || !openSlot({ 5, destination }))
        return false;
    const std::optional<qint64> to = orderOnScreen();
    if (!to)
        return fail(QStringLiteral("table %1 shows no order after the transfer").arg(destination));
    OrderLedger &e = entry(*to, { 5, destination });
    e.items.append(item(product, Decimal(1),
        QStringLiteral("moved here from table %1, its page shows order %2").arg(number).arg(*to)));
    touch(*to, QStringLiteral("1 of %1 moved here from table %2").arg(product).arg(number));
    m_openBySlot[slotKey(5, destination)] = *to;
    if (!m_openTables.contains(destination))
        m_openTables << destination;
    return leaveOrderPage();
}

// "Estacionado" (F9) on a fresh counter sale: a sale this terminal set aside, by its number.
bool ServiceDay::resumeParked()
{
    const qint64 id = m_parked.at(pick(int(m_parked.size())));
    m_step = QStringLiteral("resume counter sale %1").arg(id);
    m_terminal.press(Qt::Key_F9);
    OpenInvoicesSelection *list = nullptr;
    if (!waitFor(
            [&] {
                list = topContent<OpenInvoicesSelection>(m_terminal);
                return list && list->numberField()->hasFocus();
            },
            5000)) {
        answerError();
        log(QStringLiteral("no list of counter sales: not resumed"));
        return goHome();
    }
    QPointer<OpenInvoicesSelection> selection = list;
    m_terminal.type(QString::number(id));
    if (!waitFor([&] { return selection && selection->grid()->tileFor(id); }, 8000)) {
        log(QStringLiteral("counter sale %1 not listed: not resumed").arg(id));
        return goHome();
    }
    m_terminal.clickOn(selection->grid()->tileFor(id));
    if (!waitFor([&] {
            if (topTitle() == u"Descartar itens")
                m_terminal.press(Qt::Key_Return);
            const std::optional<TableModel> &shown = generalInvoiceNotifier().table();
            return shown && shown->invoiceId() == id;
        })) {
        answerError();
        log(QStringLiteral("counter sale %1 did not open: not resumed").arg(id));
        return goHome();
    }
    settle();
    answerError();
    m_parked.removeAll(id);
    m_counterOrder = id;
    ledgerOf(id).state = OrderLedger::State::Open;
    touch(id, QStringLiteral("resumed"));
    ++m_figures.resumed;
    return true;
}

Json ServiceDay::faultShares(quint32 seed)
{
    return Json { { "serverErrors", 0.03 }, { "cutReplies", 0.02 }, { "slowReplies", 0.03 },
        { "slowMilliseconds", 1500 }, { "seed", seed } };
}

bool ServiceDay::run()
{
    m_clock.start();
    m_seedState = readBackofficeState(m_options.backofficeUrl);
    if (m_options.faults && m_options.switchFaults) {
        HttpClient control(m_options.backofficeUrl);
        control.post(QStringLiteral("/__test/faults"), faultShares(m_options.seed));
    }
    log(QStringLiteral("seed %1, %2 orders%3")
            .arg(m_options.seed)
            .arg(m_options.orders)
            .arg(m_options.faults ? QStringLiteral(", faults on") : QString()));
    bool ok = true;
    int reported = 0;
    int givenUp = 0; // steps given up in a row
    while (ok
        && (m_ordersOpened < m_options.orders || !m_openTables.isEmpty() || !m_openCards.isEmpty()
            || m_counterOrder)) {
        ++m_figures.steps;
        trace(QStringLiteral("step %1").arg(m_figures.steps));
        maybeInjectOutage();
        const bool opening = m_ordersOpened < m_options.orders;
        const int what = pick(10);
        if (what < 4)
            ok = (opening || !m_openTables.isEmpty()) ? serveTable() : true;
        else if (what < 7)
            ok = (opening || !m_openCards.isEmpty()) ? serveCard() : true;
        else if (what < 9)
            ok = (opening || m_counterOrder) ? serveCounter() : true;
        else
            ok = joinTables();
        if (!ok && m_terminal.isRunning()) {
            // A step that did not get through (the terminal kept failing it): the person leaves
            // it for later, back on the home page, unless the terminal is stuck there too.
            const QString problem = m_problem;
            m_problem.clear();
            if (++givenUp <= 20 && goHome()) {
                ++m_figures.stepsGivenUp;
                log(QStringLiteral("step given up: %1").arg(problem));
                ok = true;
            } else {
                m_problem = problem + (m_problem.isEmpty() ? QString() : u"; then " + m_problem);
            }
        } else if (ok) {
            givenUp = 0;
        }
        if (m_ordersOpened >= 50 && m_figures.rssAtOrder50Kb == 0)
            m_figures.rssAtOrder50Kb = residentKb();
        if (m_ordersOpened >= reported + 25) {
            reported = m_ordersOpened;
            log(QStringLiteral("%1 orders opened, %2 items, %3 payments, %4 billed, RSS %5 kB")
                    .arg(m_ordersOpened)
                    .arg(m_figures.items)
                    .arg(m_figures.payments)
                    .arg(m_figures.billed)
                    .arg(residentKb()));
        }
        if (m_options.minutes > 0 && m_ordersOpened < m_options.orders
            && m_clock.elapsed() > qint64(m_options.minutes) * 60000) {
            log(QStringLiteral("time is up after %1 orders: no new ones").arg(m_ordersOpened));
            m_options.orders = m_ordersOpened;
        }
        // Past the orders to open, what is left in service is closed: only bills from now on.
        if (m_figures.steps > m_options.orders * 12)
            ok = fail(QStringLiteral("the day does not end"));
    }
    if (ok)
        ok = goHome();
    if (m_options.faults && m_options.switchFaults) {
        HttpClient control(m_options.backofficeUrl);
        control.post(QStringLiteral("/__test/faults"), Json::object());
    }
    m_figures.orders = m_ordersOpened;
    m_figures.rssEndKb = residentKb();
    m_figures.peakRssKb = peakResidentKb();
    log(QStringLiteral("%1 steps, %2 orders, %3 items, %4 payments, %5 billed, %6 error dialogs "
                       "answered, %7 s")
            .arg(m_figures.steps)
            .arg(m_figures.orders)
            .arg(m_figures.items)
            .arg(m_figures.payments)
            .arg(m_figures.billed)
            .arg(m_figures.errorsMet)
            .arg(m_clock.elapsed() / 1000));
    return ok;
}

} // namespace vn::test
