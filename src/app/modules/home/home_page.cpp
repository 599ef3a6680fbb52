/*
 * Builds the shell around the sale modules' pages and moves between them. A tab press goes through
 * the questions in pressTab, then the debounced switchTo, which records the tab in the global
 * notifier and lets showTab delete the old page and build the new one. Separately, a timer counts
 * down the seconds shown in the refresh button. Coroutines that wait on the store, a dialog or the
 * drawer test a QPointer before they touch the page or its widgets again, because either may be
 * gone by then.
 */
#include "app/modules/home/home_page.h"

#include "app/core/storage/memory.h"
#include "app/core/streams/update_stream.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/home/home_hosts.h"
#include "app/modules/home/services/home_badge_service.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/tables/components/slots_grid.h"
#include "app_design_system/modules/global/atoms/app_rounded_container.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/modules/global/atoms/tappable.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/modules/global/molecules/flow_layout.h"
#include "app_design_system/modules/global/molecules/toggle_button_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace vn {

namespace {

// The QPointer turns null by itself when the page is destroyed, so homeScaffoldKey never returns a
// dead page. A page built later simply takes the place of the earlier one.
QPointer<HomePage> &currentHome()
{
    static QPointer<HomePage> home;
    return home;
}

// Length of one countdown step. It is a variable and not a constant so that setTimings can shorten
// it.
std::chrono::milliseconds &oneSecond()
{
    static std::chrono::milliseconds value(1000);
    return value;
}

std::chrono::milliseconds &badgePeriod()
{
    static std::chrono::milliseconds value = OpenOrdersBadgeService::kInterval;
    return value;
}

constexpr int kDebounceMs = 300;
// Serves as the gap between header blocks, between wrapped header rows and between the tab
// buttons.
constexpr int kHeaderGap = 10;
constexpr int kFadeMs = 300;
// The refresh button's distance from the page's right and bottom edges.
constexpr int kRefreshMargin = 24;

// The "Atualizar" button: a pill in the theme's primary colour with the refresh icons, the word
// and a small white circle holding the seconds left.
class RefreshButton : public Tappable
{
public:
    explicit RefreshButton(QWidget *parent) : Tappable(parent)
    {
        setInkRadius(24);
        setInkColor(Qt::white);
        setAccessibleName(QStringLiteral("Atualizar"));
        auto *row = new QHBoxLayout(this);
        // The right margin is 8 against 16 on the left, so the white circle sits as close to the
        // pill's right end as to its top and bottom.
        row->setContentsMargins(16, 8, 8, 8);
        row->setSpacing(8);
        auto *shape = new SvgIconView(Assets::icons::updateShape, 20, 20, this);
        shape->setTint(Qt::white);
        row->addWidget(shape);
        auto *icon = new SvgIconView(Assets::icons::refresh, 20, 20, this);
        icon->setTint(Qt::white);
        row->addWidget(icon);
        TextStyle style = currentTheme().textTheme.labelLarge;
        style.weight = QFont::DemiBold;
        row->addWidget(new AppTextAtom(
            { .text = QStringLiteral("Atualizar"), .style = style, .color = QColor(Qt::white) },
            this));
        // The text starts empty and stays so until startTimer has read the delay from the store.
        m_count = new AppTextAtom({ .text = QString(),
                                      .style = currentTheme().textTheme.labelMedium,
                                      .color = QColor(Qt::black),
                                      .textAlign = Qt::AlignHCenter },
            this);
        m_count->setObjectName(QStringLiteral("countdown"));
        // A radius of 15 is half of the 30 by 30 box, which makes it a circle.
        auto *circle = new AppRoundedContainer(m_count,
            { .alignment = Qt::AlignCenter,
                .color = QColor(Qt::white),
                .height = 30,
                .radius = 15,
                .width = 30 },
            this);
        row->addWidget(circle);
    }

    // The button keeps ownership of the text; the page only writes the seconds into it.
    AppTextAtom *countText() const { return m_count; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().colors.refreshButton);
        // A corner radius of half the height keeps the ends fully round at any height. The ink is
        // painted after the fill, which would otherwise cover it.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        paintInk(p);
    }

private:
    AppTextAtom *m_count;
};

} // namespace

HomePage *homeScaffoldKey()
{
    return currentHome();
}

// Call this before a page is built: the constructor copies both values into its timers, so a page
// that already exists keeps its old periods.
void HomePage::setTimings(std::chrono::milliseconds second, std::chrono::milliseconds badges)
{
    oneSecond() = second;
    badgePeriod() = badges;
}

// Order-type codes and tab ids are separate numberings that overlap: code 4 is the cards tab,
// whose id is 2, while code 2 is the counter, whose id is 4. Convert here and never use a code as
// a tab id.
std::optional<int> HomePage::tabOfOrderType(int code)
{
    switch (code) {
    case 5:
        return kTablesTab;
    case 4:
        return kCardsTab;
    case 6:
        return kTicketTab;
    case 2:
        return kCounterTab;
    default:
        return std::nullopt;
    }
}

HomePage::HomePage(QWidget *parent)
    : QWidget(parent),
      m_tablesBadge(new TablesBadgeService(badgePeriod(), this)),
      m_cardsBadge(new CardsBadgeService(badgePeriod(), this)),
      m_debouncer(kDebounceMs)
{
    setObjectName(QStringLiteral("HomePage"));
    setWindowTitle(QStringLiteral("HomePage"));
    markAsPage(this);
    // Registered before the first tab's page is built, so a hosted page that looks up the home
    // page during its own construction finds this one.
    currentHome() = this;

    const GlobalNotifier &notifier = globalNotifier();
    // The tab of the last switch wins, then the configured start tab, then the first enabled
    // module. With homeBody 2 and start code 5, for example, the cards tab opens. This must be
    // settled before buildHeader, which marks the selected button from m_currentBody.
    if (notifier.homeBody) {
        m_currentBody = notifier.homeBody;
    } else if (const std::optional<int> tab = tabOfOrderType(notifier.defaultStartTab)) {
        m_currentBody = tab;
    } else if (!presentTabs().isEmpty()) {
        m_currentBody = presentTabs().constFirst();
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    buildHeader();
    column->addWidget(m_header);
    m_bodyHost = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(m_bodyHost);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_bodyHost, 1);

    // Created after the body and kept out of the column layout, because it floats over the page;
    // layoutOverlays places it by hand. It has to exist before showTab, which sets its visibility
    // and measures it.
    m_refresh = new RefreshButton(this);
    m_refresh->setOnTap([this] { onRefreshPressed(); });
    // The member has the base type Tappable because RefreshButton is local to this source file,
    // hence the cast to reach the countdown text.
    m_countdownText = static_cast<RefreshButton *>(m_refresh)->countText();

    m_countdownTimer.setInterval(oneSecond());
    connect(&m_countdownTimer, &QTimer::timeout, this, &HomePage::tick);

    if (m_currentBody)
        showTab(*m_currentBody);
    else
        m_refresh->setVisible(true);
    // Not awaited: the page appears at once, and the countdown starts when the stored delay has
    // been read.
    detach(startTimer());
}

HomePage::~HomePage()
{
    // The invoice page keeps this flag outside the home page, so it is reset here in case the page
    // goes away while the drawer is still open.
    InvoicePage::setSettingsDrawerOpen(false);
}

// The order matters, since the first entry is the fallback start tab: with only the card and
// fastCash modules the list is 2, 4 and the cards tab opens. The ticket tab is never listed, so it
// gets neither a button nor a page.
QList<int> HomePage::presentTabs() const
{
    const QList<Modules> &modules = globalNotifier().modules;
    QList<int> tabs;
    if (modules.contains(Modules::table))
        tabs << kTablesTab;
    if (modules.contains(Modules::card))
        tabs << kCardsTab;
    if (modules.contains(Modules::fastCash))
        tabs << kCounterTab;
    return tabs;
}

// Empty both when no company is chosen and when the chosen one has no razaoSocial; the header then
// shows an empty name and a blank tag.
std::optional<QString> HomePage::companyName() const
{
    const std::optional<Empresa> &company = globalNotifier().selectedCompany;
    return company ? company->razaoSocial : std::nullopt;
}

QWidget *HomePage::refreshButton() const
{
    return m_refresh;
}

void HomePage::buildHeader()
{
    // Company, tab buttons and settings spread over the width; on a narrow window they wrap onto
    // further rows, 10 apart.
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("homeHeader"));
    auto *row = new FlowLayout(kHeaderGap, kHeaderGap, m_header);
    row->setSpread(true);

    // The company block: a tag with the company's first letter, its name and the employee.
    auto *company = new QWidget(m_header);
    company->setObjectName(QStringLiteral("companyBlock"));
    auto *companyRow = new QHBoxLayout(company);
    companyRow->setContentsMargins(0, 0, 0, 0);
    companyRow->setSpacing(10);
    const AppTheme &theme = currentTheme();
    const QString name = companyName().value_or(QString());
    TextStyle tagStyle = theme.textTheme.titleMedium;
    tagStyle.weight = QFont::DemiBold;
    auto *initial = new AppTextAtom({ .text = name.left(1),
                                        .style = tagStyle,
                                        .color = theme.colors.onPrimary,
                                        .textAlign = Qt::AlignHCenter },
        company);
    companyRow->addWidget(new AppRoundedContainer(initial,
        { .alignment = Qt::AlignCenter,
            .color = theme.colors.primary,
            .height = 36,
            .radius = 8,
            .width = 36 },
        company));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    TextStyle nameStyle = theme.textTheme.titleMedium;
    nameStyle.weight = QFont::DemiBold;
    auto *companyText = new AppTextAtom({ .text = name,
                                            .style = nameStyle,
                                            .overflow = AppTextAtom::Overflow::Ellipsis,
                                            .maxLines = 2 },
        company);
    companyText->setObjectName(QStringLiteral("companyName"));
    names->addWidget(companyText);
    auto *employee = new AppTextAtom(
        { .text = QString(), .style = theme.textTheme.bodySmall, .color = theme.colors.muted },
        company);
    employee->setObjectName(QStringLiteral("employeeName"));
    // Hidden until a non-empty name arrives from the store, so no blank line stands under the
    // company name.
    employee->hide();
    names->addWidget(employee);
    companyRow->addLayout(names, 1);
    row->addWidget(company);
    QPointer<AppTextAtom> employeeView(employee);
    // The view is passed as a parameter and not captured. Parameters are copied into the
    // coroutine's frame, while captures live in the lambda object, which is destroyed at the end
    // of this statement, before the read may have finished.
    detach([](QPointer<AppTextAtom> view) -> QCoro::Task<void> {
        const BoxValue stored = co_await Memory1::read(Keys::employeeName);
        const QString text = stored.as<QString>().value_or(QString());
        if (view && !text.isEmpty()) {
            view->setText(text);
            view->show();
        }
    }(employeeView));

    struct TabButton
    {
        int tab;
        QString label;
        SvgGenImage icon;
        BadgeListenable *badge;
    };
    // The order here is the order on screen. The counter has no open-order count, hence its null
    // badge.
    const QList<TabButton> buttons {
        { kTablesTab, QStringLiteral("Mesas"), Assets::icons::tables, m_tablesBadge },
        { kCardsTab, QStringLiteral("Comandas"), Assets::icons::cards, m_cardsBadge },
        { kCounterTab, QStringLiteral("Balcão"), Assets::icons::checkout, nullptr },
    };
    const QList<int> present = presentTabs();
    auto *tabs = new QWidget(m_header);
    tabs->setObjectName(QStringLiteral("tabButtons"));
    auto *tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(kHeaderGap);
    for (const TabButton &b : buttons) {
        if (!present.contains(b.tab))
            continue;
        // The tap handler copies the tab id, because the loop's entry no longer exists when the
        // button is pressed.
        auto *button = new ToggleButtonAtom({ .selected = m_currentBody == b.tab,
                                                .label = b.label,
                                                .icon = b.icon,
                                                .onTap =
                                                    [this, tab = b.tab] {
                                                        if (tab == kTablesTab)
                                                            detach(onTablesPressed());
                                                        else if (tab == kCardsTab)
                                                            detach(onCardsPressed());
                                                        else
                                                            detach(onCounterPressed());
                                                    },
                                                .badge = b.badge },
            tabs);
        button->setAccessibleName(b.label);
        // Only tabs with a button enter the hash, so tabButton returns null for the others.
        m_buttons.insert(b.tab, button);
        tabRow->addWidget(button);
    }
    if (m_buttons.isEmpty())
        tabs->hide();
    row->addWidget(tabs);

    m_settings = new AppTextButtonIconAtom({ .label = QStringLiteral("Configurações"),
                                               .leadingIcon = Assets::icons::settings,
                                               .trailingIcon = Assets::icons::dropdown,
                                               .onTap =
                                                   [this] {
                                                       openEndDrawer();
                                                   } },
        m_header);
    m_settings->setAccessibleName(QStringLiteral("Configurações"));
    row->addWidget(m_settings);
}

// Completes with true only on a confirmation; a dialog closed without a value counts as a refusal.
// The strings are taken by value so that they live as long as the coroutine does.
QCoro::Task<bool> HomePage::ask(QString title, QString message)
{
    ConfirmationDialogOptions<bool> options;
    options.message = message;
    options.widthRatio = 2.0 / 3.0;
    options.onConfirm = [] {
        return ConfirmResult<bool>(true);
    };
    const std::optional<bool> answer
        = co_await kShowConfirmationDialogWithReturn<bool>(title, std::move(options));
    co_return answer.value_or(false);
}

QCoro::Task<void> HomePage::onTablesPressed()
{
    return pressTab(kTablesTab);
}

QCoro::Task<void> HomePage::onCardsPressed()
{
    return pressTab(kCardsTab);
}

QCoro::Task<void> HomePage::onCounterPressed()
{
    return pressTab(kCounterTab);
}

// Leaving the counter sale drops its pending items, and leaving a grid drops the other grid's
// join in progress: each is asked first, and anything but a confirmation keeps the tab.
QCoro::Task<void> HomePage::pressTab(int tab)
{
    // The page can be destroyed while a question is open. Up to the test of self below, the code
    // uses only static functions, locals and the parameter, so resuming without a page touches no
    // member.
    QPointer<HomePage> self(this);
    if (tab != kCounterTab && HomeHosts::hasPendingItems()) {
        if (!co_await ask(QStringLiteral("Descartar itens"),
                QStringLiteral("Tem certeza que deseja descartar os itens?")))
            co_return;
        HomeHosts::clearPendingItems();
    }
    // A tab never asks about its own join. Pressing the tables tab during a cards join sets only
    // cardsJoin; pressing the counter with both joins active sets both flags, asks once and clears
    // both.
    const bool cardsJoin = tab != kCardsTab && HomeHosts::isCardsJoinActive();
    const bool tablesJoin = tab != kTablesTab && HomeHosts::isTablesJoinActive();
    if (cardsJoin || tablesJoin) {
        if (!co_await ask(QStringLiteral("Junção ativa"),
                QStringLiteral("Tem certeza que deseja cancelar a junção?")))
            co_return;
        if (cardsJoin)
            HomeHosts::clearCardsJoin();
        if (tablesJoin)
            HomeHosts::clearTablesJoin();
    }
    // The switch runs later, from the debouncer, so the page is tested once more when it does.
    if (self)
        m_debouncer.run([self, tab] {
            if (self)
                self->switchTo(tab);
        });
}

void HomePage::switchTo(int tab)
{
    // Recorded even when the tab does not change; the next home page to be built reads it as its
    // start tab.
    globalNotifier().homeBody = tab;
    // Pressing the tab already shown keeps its page and whatever state it holds. Without a page,
    // the code goes on and tries to build one.
    if (m_currentBody == tab && m_page)
        return;
    m_currentBody = tab;
    showTab(tab);
}

// The page of the tab, in place of the one shown; a tab without a page leaves the body empty.
void HomePage::showTab(int tab)
{
    // Each button is set, not just the old and new ones, so one button at most stays selected; a
    // tab without a button leaves none selected.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setSelected(it.key() == tab);
    m_refresh->setVisible(tab != kCounterTab);
    layoutOverlays();

    // Deleted at once and not with deleteLater, so the old page has left the layout before the new
    // one is added. The QPointer is null afterwards, and deleting null on the first call does
    // nothing.
    delete m_page.data();
    QWidget *page = nullptr;
    // A start tab can name a module that is not enabled; its page is then not built.
    if (presentTabs().contains(tab)) {
        if (tab == kTablesTab)
            page = HomeHosts::tablesPage();
        else if (tab == kCardsTab)
            page = HomeHosts::cardsPage();
        else if (tab == kCounterTab)
            page = HomeHosts::counterPage();
    }
    m_page = page;
    if (!page)
        return;
    // From here on the body host owns the page.
    page->setParent(m_bodyHost);
    m_bodyHost->layout()->addWidget(page);
    // The grids end with room for the refresh button, so that it covers none of their tiles.
    const int room = m_refresh->isHidden() ? 0 : m_refresh->sizeHint().height() + kRefreshMargin;
    // A button 46 high gives 46 + 24 = 70 of space, and the counter tab gives 0. The room is taken
    // from isHidden and not from isVisible, which would still be false while the constructor runs,
    // before the window is shown.
    for (SlotsGrid *grid : page->findChildren<SlotsGrid *>())
        grid->setBottomSpace(room);
    // The opacity is set to 0 before the page is shown, so it does not flash at full strength
    // before the fade begins.
    auto *fade = new QGraphicsOpacityEffect(page);
    fade->setOpacity(0);
    page->setGraphicsEffect(fade);
    auto *animation = new QPropertyAnimation(fade, "opacity", page);
    animation->setDuration(kFadeMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Removing the effect also deletes it, and the page then paints directly again instead of
    // through an offscreen image. With the page as context, the handler cannot run after the page
    // is deleted.
    connect(animation, &QPropertyAnimation::finished, page,
        [page] { page->setGraphicsEffect(nullptr); });
    page->show();
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    m_refresh->raise();
}

QCoro::Task<void> HomePage::startTimer()
{
    QPointer<HomePage> self(this);
    // The stored value may be absent; armedDelaySeconds takes the optional and settles the delay
    // in use.
    const BoxValue stored = co_await Memory1::read(Keys::updateDelay);
    if (!self)
        co_return;
    m_delay = UpdateStream::armedDelaySeconds(stored.as<qint64>());
    m_countdown = m_delay;
    updateCountdownText();
    m_countdownTimer.start();
}

// Runs once per countdown step. It only moves the number shown and sends no refresh notification
// itself.
void HomePage::tick()
{
    if (m_countdown > 0) {
        --m_countdown;
        updateCountdownText();
        return;
    }
    // At 0 the delay is read again from the store, then the count goes on.
    QPointer<HomePage> self(this);
    // Stopped during the read, so that a further tick at 0 cannot start a second read beside it.
    m_countdownTimer.stop();
    detach([](QPointer<HomePage> home) -> QCoro::Task<void> {
        const BoxValue stored = co_await Memory1::read(Keys::updateDelay);
        if (!home)
            co_return;
        home->m_delay = UpdateStream::armedDelaySeconds(stored.as<qint64>());
        // The tick that found 0 counts as the first second of the new round, so with a delay of 45
        // the text goes from 0 to 44 and each later round takes 45 ticks, plus the time of the
        // read.
        home->m_countdown = home->m_delay - 1;
        home->updateCountdownText();
        home->m_countdownTimer.start();
    }(self));
}

void HomePage::updateCountdownText()
{
    m_countdownText->setText(QString::number(m_countdown));
}

void HomePage::onRefreshPressed()
{
    // The text is left alone here; the next tick finds 0, reads the delay again and restarts the
    // count. Pressed at 30 with a delay of 45, the button goes from 30 to 44.
    m_countdown = 0;
    updateStream().notify();
}

bool HomePage::isEndDrawerOpen() const
{
    return m_drawerOpen;
}

void HomePage::openEndDrawer()
{
    if (m_drawerOpen)
        return;
    // A QCoro task runs at once up to its first wait, so m_drawerOpen is already set when this
    // method returns and a second press is ignored. After the drawer closes, the invoice page's
    // flag is cleared in any case, the member only if the page still exists.
    detach([](QPointer<HomePage> self) -> QCoro::Task<void> {
        self->m_drawerOpen = true;
        InvoicePage::setSettingsDrawerOpen(true);
        co_await HomeHosts::showSettingsDrawer();
        InvoicePage::setSettingsDrawerOpen(false);
        if (self)
            self->m_drawerOpen = false;
    }(this));
}

void HomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutOverlays();
}

// Called on each resize and each tab change, and needs m_refresh to exist.
void HomePage::layoutOverlays()
{
    // At most half the page width goes to the company block, so a long name is cut short and
    // leaves room for the buttons: 500 on a page 1000 wide.
    if (QWidget *company
        = m_header ? m_header->findChild<QWidget *>(QStringLiteral("companyBlock")) : nullptr)
        company->setMaximumWidth(width() / 2);
    // Anchored to the bottom right corner: on a 1000 by 700 page, a button of 160 by 46 lands at x
    // 816 and y 630.
    const QSize hint = m_refresh->sizeHint();
    m_refresh->setGeometry(width() - hint.width() - kRefreshMargin,
        height() - hint.height() - kRefreshMargin, hint.width(), hint.height());
    m_refresh->raise();
}

} // namespace vn
