/*
 * Runs a page of slots: a number field, a join button, a history button and a grid whose contents
 * come from the screen's own fetch. A screen calls buildParts() and then start(), which binds
 * keys, focus, refresh events and the first load to those parts. Taps on tiles go to the join
 * picks in join mode and to the screen's own action otherwise; changes of the join state come back
 * by signal and redraw the button and the marks. The dialogs and the join request are coroutines
 * that hold the page by QPointer and check it after waiting.
 */
#include "app/modules/tables/components/slots_page.h"

#include "app/core/hotkeys/keyboard.h"
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/streams/update_stream.h"
#include "app/core/text/digits_only_formatter.h"
#include "app/data/slot/order_module.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/tables/components/search_focus_keeper.h"
#include "app/modules/tables/tables_controller.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"

#include <QTimer>
#include <QVBoxLayout>

namespace vn {

namespace {

// The answers of the finishing dialog besides "Voltar".
enum class JoinAnswer { Confirm, Cancel };

} // namespace

std::optional<QString> keyLabel(Keyboard action)
{
    // The qualification is needed: inside its own initialiser, the local name already hides the
    // function.
    const QString key = vn::key(action);
    // An empty key text becomes no value at all, so the button gets no sublabel instead of a blank
    // one.
    return key.isEmpty() ? std::nullopt : std::optional(key);
}

QWidget *headerSeparator(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedSize(1, 24);
    // A plain QWidget paints its Window colour only when it fills its own background; without this
    // the line would be invisible.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, currentTheme().colors.outlinedBorder);
    line->setPalette(p);
    return line;
}

// The parts are not built here because buildParts() and start() reach pure virtual methods such as
// join() and fetchSlots(), which cannot be called until the derived class's constructor runs.
SlotsPage::SlotsPage(Config config, QWidget *parent) : QWidget(parent), m_config(std::move(config))
{
    markAsPage(this);
}

SlotsPage::~SlotsPage() = default;

void SlotsPage::buildParts(bool showCustomerName)
{
    m_numberText = new TextEditingController(this);
    m_numberField
        = new AppTextfieldAtom({ .controller = m_numberText,
                                   .hint = QStringLiteral("Pesquisar"),
                                   .fontSize = 18,
                                   .keyboardType = KeyboardType::Number,
                                   .inputFormatters = { std::make_shared<DigitsOnlyFormatter>() },
                                   .prefixIcon = Assets::icons::search,
                                   .maxHeight = 35,
                                   .onFieldSubmitted =
                                       [this](const QString &text) {
                                           onNumberSubmitted(text);
                                       } },
            this);
    m_numberField->setObjectName(QStringLiteral("numberField"));
    m_numberField->setMaximumWidth(m_config.maxFieldWidth);
    m_numberField->setFixedHeight(35);

    m_joinButton = new AppTextButtonIconAtom({ .label = m_config.texts.joinIdle,
                                                 .onTap =
                                                     [this] {
                                                         onJoinButton();
                                                     } },
        this);
    m_joinButton->setObjectName(QStringLiteral("joinButton"));
    m_historyButton = new AppTextButtonIconAtom({ .label = QStringLiteral("Histórico"),
                                                    .onTap =
                                                        [this] {
                                                            vn::detach(openHistory());
                                                        } },
        this);
    m_historyButton->setObjectName(QStringLiteral("historyButton"));

    m_grid = new SlotsGrid({ .maxTileWidth = m_config.maxTileWidth,
                               .spacing = 20,
                               .ratio = 2.3,
                               .label = m_config.texts.tileLabel,
                               .showLock = true,
                               .showCustomerName = showCustomerName,
                               .onTap =
                                   [this](const TableModel &slot) {
                                       // The mode and the screen's action are looked up at each
                                       // tap, so this one handler serves both modes and need not
                                       // be replaced when the mode changes.
                                       if (m_joinMode) {
                                           pickForJoin(slot);
                                       } else if (const auto tap = tapOutsideJoin()) {
                                           tap(slot);
                                       }
                                   } },
        this);
    // The grid was given an onTap and therefore starts by forwarding taps; this hands them back to
    // the tiles for a screen without an action of its own.
    applyTapMode();
    // The picks redraw the join button and the marks, not the grid.
    connect(&join(), &JoinNotifier::changed, this, &SlotsPage::refreshJoinState);
}

// Needs the parts from buildParts(). The first load and the button's first state come last, once
// the refresh listener is connected.
void SlotsPage::start(QMap<Keyboard, std::function<void()>> extra)
{
    // Hot keys: the history, the join button, and the screen's own.
    QMap<Keyboard, KeyHandler> handlers = std::move(extra);
    // Inserted after the screen's own keys, so an entry in `extra` for the history or the join is
    // replaced by these.
    handlers.insert(Keyboard::history, [this] { vn::detach(openHistory()); });
    handlers.insert(Keyboard::tableJoin, [this] { onJoinButton(); });
    vn::bindKeys(*KeyDispatcher::of(this), vn::ownActionKeyBindings(handlers));
    m_joinButton->setSublabel(keyLabel(Keyboard::tableJoin));
    m_historyButton->setSublabel(keyLabel(Keyboard::history));

    m_keeper = new SearchFocusKeeper(this, m_numberField, m_config.keeperWait);
    m_keeper->start();
    connect(&updateStream(), &UpdateStream::stream, this,
        [this] { vn::detach(onRefresh(QPointer<SlotsPage>(this))); });
    // The signal reports only later changes, so the state the notifier already holds is drawn once
    // here.
    refreshJoinState();
    reload();
}

// The coroutine starts at once inside the signal handler, so the page still exists at the first
// line; it may be gone when beforeRefresh() finishes, hence the check before reload().
QCoro::Task<void> SlotsPage::onRefresh(QPointer<SlotsPage> self)
{
    co_await self->beforeRefresh();
    if (self)
        self->reload();
}

void SlotsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (Route *route = Route::of(this)) {
        route->setInitialFocus(m_numberField);
        // Focus is taken only when the page's route is on top, so a page shown beneath another
        // does not pull the focus away from it.
        if (route->isCurrent() && !m_numberField->hasFocus())
            m_numberField->setFocus(Qt::OtherFocusReason);
    }
}

void SlotsPage::reload()
{
    m_grid->load(fetchSlots());
}

// Has to follow each change of m_joinMode, because the grid keeps its own copy of the tap mode.
void SlotsPage::applyTapMode()
{
    // Join mode and the screen's own taps take the taps; otherwise each tile acts by itself.
    m_grid->setForwardTaps(m_joinMode || bool(tapOutsideJoin()));
}

// The button depends on the mode: idle text outside a join, then a request to choose a
// destination, then the finishing text once there is one. The marks depend only on the picks held
// by join(), so leaving a join has to clear those too.
void SlotsPage::refreshJoinState()
{
    const std::optional<TableModel> destination = join().mainTable();
    if (!m_joinMode) {
        m_joinButton->setLabel(m_config.texts.joinIdle);
        m_joinButton->setLook(false);
    } else {
        m_joinButton->setLabel(
            destination ? QStringLiteral("Finalizar junção") : m_config.texts.joinChoose);
        m_joinButton->setLook(true, currentTheme().colors.joinAction, QColor(Qt::white));
    }
    JoinMarks marks;
    if (destination)
        marks.destination = destination->number;
    for (const TableModel &source : std::as_const(join().subTables()))
        marks.sources.append(source.number);
    m_grid->setMarks(marks);
}

// The first press enters join mode and fetches the slots again; a press in join mode goes on to
// finishJoin(), which runs on by itself after this returns.
void SlotsPage::onJoinButton()
{
    if (!m_joinMode) {
        m_joinMode = true;
        applyTapMode();
        refreshJoinState();
        reload();
        return;
    }
    vn::detach(finishJoin());
}

void SlotsPage::pickForJoin(const TableModel &slot)
{
    switch (join().pick(slot)) {
    case JoinPick::Blocked:
        kDefaultSnackBar(SnackbarKind::Warning, QStringLiteral("Edição bloqueada"),
            QStringLiteral("A mesa precisa estar livre/ocupada para selecionar."), 1);
        break;
    // Left to the screen; the default hook does nothing, so the refusal is silent unless it is
    // overridden.
    case JoinPick::ZeroTotal:
        onZeroTotalRefused();
        break;
    // A pick that was taken needs nothing here, as the notifier's changed signal leads to
    // refreshJoinState().
    case JoinPick::Taken:
    case JoinPick::Unchanged:
        break;
    }
}

// Asks for confirmation, then sends the join. Each co_await can outlast the page, so members are
// used afterwards only through `self`.
QCoro::Task<void> SlotsPage::finishJoin()
{
    QPointer<SlotsPage> self(this);
    const std::optional<TableModel> destination = join().mainTable();
    // Nothing can be joined without a destination: say so and send nothing.
    if (!destination) {
        kDefaultSnackBar(SnackbarKind::Warning, QStringLiteral("Junção sem destino"),
            m_config.texts.noDestination, 2);
        co_return;
    }
    // Destination and sources are copied before the dialog opens, so the join sent is the one the
    // sentence described, even if the picks change meanwhile.
    const QList<TableModel> sources = join().subTables();
    QStringList numbers;
    for (const TableModel &source : sources)
        numbers.append(QString::number(source.number));

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("finishJoinContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    // With sources 3 and 5, destination 8 and the tables' texts this reads "As mesas 3,5 serão
    // movidas para a mesa 8".
    column->addWidget(new AppTextAtom(
        { .text = m_config.texts.sentenceStart + numbers.join(QLatin1Char(','))
                + m_config.texts.sentenceMiddle + QString::number(destination->number) },
        content));
    // The content is not in a dialog yet, so the button looks up the route when tapped, and does
    // nothing if the content has gone by then.
    QPointer<QWidget> guard = content;
    auto *cancelJoin = new AppTextButtonIconAtom(
        { .label = QStringLiteral("Cancelar Junção"),
            .expand = true,
            .onTap =
                [guard] {
                    Route *route = guard ? Route::of(guard) : nullptr;
                    // Closes the dialog with Cancel as its result, which is what the co_await
                    // below then returns.
                    if (route && route->navigator())
                        route->navigator()->remove(route, JoinAnswer::Cancel);
                } },
        content);
    cancelJoin->setObjectName(QStringLiteral("cancelJoinButton"));
    column->addWidget(cancelJoin);

    ConfirmationDialogOptions<JoinAnswer> options;
    options.contentWidget = content;
    options.widthRatio = 2.0 / 3;
    options.cancelText = QStringLiteral("Voltar");
    options.onConfirm = [] {
        return ConfirmResult<JoinAnswer>(JoinAnswer::Confirm);
    };
    const std::optional<JoinAnswer> answer = co_await kShowConfirmationDialogWithReturn<JoinAnswer>(
        QStringLiteral("Finalizar junção?"), std::move(options));
    // Going back gives no answer: the page stays in join mode with its picks untouched.
    if (!self || !answer)
        co_return;
    if (*answer == JoinAnswer::Cancel) {
        self->join().clearState();
        // The mode is reset before the two calls below, since both read it to choose the tap
        // target and the button's text.
        self->m_joinMode = false;
        self->applyTapMode();
        self->refreshJoinState();
        self->reload();
        co_return;
    }
    const TableModel &target = *destination;
    const bool joined = co_await TablesController::joinTables(target, sources);
    if (!self)
        co_return;
    // A join that fails skips this block, so the mode and the picks remain and the user can try
    // again; the state and the slots are refreshed in both cases.
    if (joined) {
        // Only queued here; the steps below run without another wait, so the order page opens
        // after the page has left join mode.
        self->openOrderPageLater(target);
        self->join().clearState();
        // This page listens to the stream too, so its own onRefresh() also runs; if two loads
        // overlap, the grid shows only the later one.
        updateStream().notify();
        self->m_joinMode = false;
        self->applyTapMode();
    }
    self->refreshJoinState();
    self->reload();
}

QCoro::Task<void> SlotsPage::openHistory()
{
    QPointer<SlotsPage> self(this);
    co_await historyDialog(historyFetch(), m_config.texts.historyLabel);
    // Gives the field its focus check as soon as the dialog closes instead of at the next timer
    // tick. The keeper is null until start() has run.
    if (self && self->m_keeper)
        self->m_keeper->runOnce();
}

void SlotsPage::openOrderPageLater(const TableModel &slot)
{
    QPointer<SlotsPage> self(this);
    // The page is the timer's context object, so the call is dropped if the page is destroyed
    // first; the slot is captured by copy because the caller's may be gone by then.
    QTimer::singleShot(0, this, [self, slot] {
        if (!self)
            return;
        Navigator *navigator = kGlobalKeyNavigator();
        // Without a navigator or a registered order page the request is quietly ignored.
        if (navigator && orderModule().page)
            navigator->openPage(orderModule().page(slot, true));
    });
}

} // namespace vn
