/*
 * Builds the settings drawer in one constructor: a tappable strip beside a panel with a header,
 * scrolling sections and a footer, where the sections work on one shared controller. Closing by
 * the strip, "Cancelar" or Escape runs through onClose, and a successful save closes directly;
 * both end in close, which emits closeRequested. showConfigurationsDrawer turns that signal into
 * the removal of the route and waits for the route's result. The unsaved-edits flag lives in the
 * global notifier, not in the drawer, so the header follows it by signal and a discard has to
 * reset it.
 */
#include "app/modules/configuration/configurations_drawer.h"

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/storage/memory.h"
#include "app/core/theme/theme_provider.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/configuration/components/configuration_balance_section.h"
#include "app/modules/configuration/components/configuration_general_section.h"
#include "app/modules/configuration/components/configuration_hot_keys_section.h"
#include "app/modules/configuration/components/configuration_startup_section.h"
#include "app/modules/configuration/components/reports_section.h"
#include "app/modules/configuration/components/settings_scroll.h"
#include "app/modules/configuration/controller/configuration_controller.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/tappable.h"
#include "app_design_system/modules/global/molecules/app_switcher_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vn {

namespace {

// Used as layout stretch against 10 - 3 = 7 for the panel, so a 1000 px wide window splits into
// 300 px and 700 px as long as the panel's minimum width fits.
constexpr int kOutsideShare = 3; // of 10: the uncovered part of the window

} // namespace

ConfigurationsDrawer::ConfigurationsDrawer(QWidget *parent)
    : FocusHolder(parent),
      m_controller(new ConfigurationController(this)),
      m_outside(new Tappable(this)),
      m_panel(new QWidget(this))
{
    // Fills the hot key groups at once, before the sections are built on the controller. loadKeys
    // is left running, so the stored values may arrive after the constructor has returned, and the
    // controller then emits changed.
    m_controller->initializeHotKeys();
    vn::detach(m_controller->loadKeys());

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Without a focus policy the widget would not be a target for clicks and Tab, and key presses
    // have to reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    m_outside->setInkEnabled(false);
    m_outside->setAccessibleName(QStringLiteral("Fechar configurações"));
    // Every callback below holds this guarded pointer instead of a bare this, so one that fires
    // after the drawer is destroyed does nothing.
    QPointer<ConfigurationsDrawer> self(this);
    m_outside->setOnTap([self] {
        if (self)
            vn::detach(self->onClose());
    });
    row->addWidget(m_outside, kOutsideShare);
    row->addWidget(m_panel, 10 - kOutsideShare);
    markAsDrawer(m_panel);
    m_panel->setAttribute(Qt::WA_StyledBackground);

    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: title, unsaved-changes notice, theme switch.
    auto *header = new QWidget(m_panel);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 16, 20, 16);
    headerRow->setSpacing(16);
    headerRow->addWidget(new AppTextAtom(
        { .text = QStringLiteral("Configurações"), .style = currentTheme().textTheme.titleLarge }));
    m_unsaved = new AppTextAtom({ .text = QStringLiteral("Alterações não salvas!"),
        .color = currentTheme().colors.invalid,
        .fontWeight = QFont::DemiBold });
    headerRow->addWidget(m_unsaved);
    headerRow->addStretch(1);
    // The switch's own bool is ignored: onToggleTheme flips the provider's mode, and refreshHeader
    // then sets the switch from the provider.
    m_theme = new AppSwitcherAtom(
        { .label = QStringLiteral("Tema"), .icon = Assets::icons::sun, .onChanged = [self](bool) {
             if (self)
                 self->onToggleTheme();
         } });
    m_theme->setAccessibleName(QStringLiteral("Tema"));
    headerRow->addWidget(m_theme);
    column->addWidget(header);

    // Body: every section, scrolling.
    QVBoxLayout *sections = nullptr;
    // settingsScroll hands back the scroll area and, through the out parameter, the layout inside
    // it that receives the sections.
    m_scroll = settingsScroll(&sections);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_body = m_scroll->widget();
    sections->setContentsMargins(20, 0, 20, 20);
    sections->setSpacing(20);
    m_general = new ConfigurationGeneralSection(m_controller);
    m_startup = new ConfigurationStartupSection(m_controller);
    m_reports = new ReportsSection(m_controller);
    m_hotKeys = new ConfigurationHotKeysSection(m_controller);
    m_balance = new ConfigurationBalanceSection(m_controller);
    // The casts give the braced list a single element type, which the range loop needs to deduce
    // it; m_balance is already a QWidget pointer.
    for (QWidget *section : { static_cast<QWidget *>(m_general), static_cast<QWidget *>(m_startup),
             static_cast<QWidget *>(m_reports), static_cast<QWidget *>(m_hotKeys), m_balance })
        sections->addWidget(section);
    // Takes up the spare height, so the sections stay at the top when they are shorter than the
    // view.
    sections->addStretch(1);
    column->addWidget(m_scroll, 1);

    // Footer: three equal buttons.
    auto *footer = new QWidget(m_panel);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(20, 12, 20, 16);
    footerRow->setSpacing(12);
    m_save = new AppElevatedButtonAtom({ .onPressed =
                                             [self] {
                                                 if (self)
                                                     vn::detach(self->onSave());
                                             },
        .text = QStringLiteral("Salvar") });
    m_cancel = new AppElevatedButtonAtom({ .onPressed =
                                               [self] {
                                                   if (self)
                                                       vn::detach(self->onClose());
                                               },
        .text = QStringLiteral("Cancelar"),
        .color = currentTheme().colors.muted,
        .textColor = QColor(Qt::white) });
    m_disconnect = new AppElevatedButtonAtom({ .onPressed =
                                                   [self] {
                                                       if (self)
                                                           self->onDisconnect();
                                                   },
        .text = QStringLiteral("Desconectar"),
        .color = currentTheme().colors.error,
        .textColor = QColor(Qt::white) });
    for (AppElevatedButtonAtom *button : { m_save, m_cancel, m_disconnect }) {
        button->setAccessibleName(button->caption());
        footerRow->addWidget(button, 1);
    }
    column->addWidget(footer);

    // Both the unsaved flag and the theme can change outside the drawer. With this as the
    // receiver, the connections end when the drawer is destroyed.
    connect(
        &globalNotifier(), &GlobalNotifier::changed, this, &ConfigurationsDrawer::refreshHeader);
    connect(&ThemeProvider::themeMode(), &ThemeModeNotifier::changed, this,
        &ConfigurationsDrawer::refreshHeader);
    // The signals report only later changes, so the first state is read here.
    refreshHeader();
}

ConfigurationsDrawer::~ConfigurationsDrawer() = default;

void ConfigurationsDrawer::refreshHeader()
{
    m_unsaved->setVisible(globalNotifier().hasChangesOnConfig);
    const bool dark = ThemeProvider::isDarkMode();
    m_theme->setValue(dark);
    m_theme->setIcon(dark ? Assets::icons::moon : Assets::icons::sun);
}

// Emits closeRequested at most once: m_closing is set before the signal and is not reset, so a
// second request, such as a save finishing after a close, returns early.
void ConfigurationsDrawer::close()
{
    if (m_closing)
        return;
    m_closing = true;
    emit closeRequested();
}

QSize ConfigurationsDrawer::sizeHint() const
{
    return parentWidget() ? parentWidget()->size() : QWidget::sizeHint();
}

// Accepts every key so that none travels on to the parent widget. Auto-repeat is skipped,
// otherwise holding Escape would start onClose again and again and could stack up questions.
void ConfigurationsDrawer::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat())
        vn::detach(onClose());
}

void ConfigurationsDrawer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::PopupFocusReason);
}

// Closes at once when nothing is unsaved, otherwise waits for the answer to a question. The drawer
// can be destroyed during that wait, hence the guarded pointer taken before it.
QCoro::Task<void> ConfigurationsDrawer::onClose()
{
    QPointer<ConfigurationsDrawer> self(this);
    if (!globalNotifier().hasChangesOnConfig) {
        close();
        co_return;
    }
    ConfirmationDialogOptions<bool> options;
    options.message = QStringLiteral("Tem certeza que deseja descartar as mudanças?");
    options.widthRatio = 0.5555555555555556;
    options.onConfirm = [] {
        return ConfirmResult<bool>(true);
    };
    const QString title = QStringLiteral("Você não salvou as alterações!");
    const std::optional<bool> discard
        = co_await kShowConfirmationDialogWithReturn<bool>(title, std::move(options));
    // A dialog that ends without a value counts as "no". m_closing is checked again because
    // another path may have closed the drawer while the question was open.
    if (discard.value_or(false) && self && !self->m_closing) {
        // The flag is global and would outlive the discarded edits if it were not cleared before
        // closing.
        globalNotifier().setHasChangesOnConfig(false);
        self->close();
    }
}

// A false result, from a refused check or a failed write, leaves the drawer open with its edits.
// The drawer may be gone once save returns, so it is tested before close.
QCoro::Task<void> ConfigurationsDrawer::onSave()
{
    QPointer<ConfigurationsDrawer> self(this);
    const bool saved = co_await m_controller->save(this);
    if (saved && self)
        self->close();
}

// Toggles first, so the isDarkMode value written is the new one. The theme is stored right away,
// apart from "Salvar", and does not raise the unsaved flag.
void ConfigurationsDrawer::onToggleTheme()
{
    ThemeProvider::toggleTheme();
    ConfigurationController::writeAtOnce(
        Memory1::write(Keys::isDarkThemeMode, ThemeProvider::isDarkMode()),
        QStringLiteral("Não foi possível gravar o tema"));
}

// Leaves without the question that onClose asks: logout clears the unsaved flag itself.
void ConfigurationsDrawer::onDisconnect()
{
    ConfigurationController::logout();
}

// Returns at once when there is no navigator. Otherwise the task stays suspended until the route
// has a result, so a caller can await the whole visit to the settings.
QCoro::Task<void> showConfigurationsDrawer()
{
    Navigator *navigator = kGlobalKeyNavigator();
    if (!navigator)
        co_return;
    auto *drawer = new ConfigurationsDrawer;
    DialogOptions options;
    // The drawer covers the whole window with zero insets and has its own strip for outside taps,
    // so closing by tap goes through onClose and its question.
    options.barrierDismissible = false;
    options.insets = [](const QSize &) {
        return QMargins();
    };
    options.fillWidth = true;
    options.fillHeight = true;
    options.initialFocus = drawer;
    options.name = QStringLiteral("ConfigurationsDrawer");
    QPointer<Route> route = navigator->openDialog(drawer, std::move(options));
    // The route is the connection's context and is also held by a guarded pointer. The isActive
    // test keeps a route that has already left from being removed again.
    QObject::connect(drawer, &ConfigurationsDrawer::closeRequested, route, [route] {
        if (route && route->isActive())
            route->navigator()->remove(route);
    });
    co_await Navigator::resultOf<std::any>(route);
}

} // namespace vn
