/*
 * Builds the settings page: a rail of destinations, a stack with one scrolling section per
 * destination, and two buttons floating above them. One controller, owned by the page, is shared
 * by the sections. Its change signal leads to refresh(), which marks the rail with the selected
 * tab and with a badge for each tab that has changes. Rail entries, stack pages and the
 * controller's hasChange flags are matched by position alone, so their order must agree.
 */
#include "app/modules/configuration/configuration_page.h"

#include "app/modules/configuration/components/configuration_balance_section.h"
#include "app/modules/configuration/components/configuration_general_section.h"
#include "app/modules/configuration/components/configuration_hot_keys_section.h"
#include "app/modules/configuration/components/settings_scroll.h"
#include "app/modules/configuration/controller/configuration_controller.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/modules/global/atoms/tappable.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vn {

// Both icons are kept so that applyTheme() can swap them whenever the selection changes.
RailDestination::RailDestination(
    const QString &label, SvgGenImage icon, SvgGenImage chosenIcon, QWidget *parent)
    : Tappable(parent),
      m_outlined(icon),
      m_filled(chosenIcon),
      m_icon(new SvgIconView(icon, 24, 24)),
      m_label(new AppTextAtom({ .text = label, .textAlign = Qt::AlignHCenter }))
{
    setAccessibleName(label);
    setInkRadius(16);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 10, 8, 10);
    column->setSpacing(4);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addWidget(m_label);
    applyTheme();
}

// applyTheme() ends with update(), so the badge is repainted even when the selection stayed the
// same.
void RailDestination::set(bool selected, bool badge)
{
    m_selected = selected;
    m_badge = badge;
    applyTheme();
}

void RailDestination::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintInk(painter);
    painter.setPen(Qt::NoPen);
    // Without a badge the dot is still drawn, but transparent, so nothing shows.
    painter.setBrush(m_badge ? currentTheme().colors.badgeBackground : QColor(Qt::transparent));
    const QRect icon = m_icon->geometry();
    // QRect::right() is left plus width minus 1, so adding 1 gives the true edge. For a 24 by 24
    // icon at (30, 10) the centre is (54, 11), with a dot 8 across on the icon's top right corner.
    painter.drawEllipse(QPointF(icon.right() + 1, icon.top() + 1), 4, 4);
}

void RailDestination::applyTheme()
{
    // The rail stays white in both themes.
    m_icon->setImage(m_selected ? m_filled : m_outlined);
    const ThemeColors &colors = currentTheme().colors;
    m_icon->setTint(m_selected ? colors.railSelectedIcon : colors.railIcon);
    m_label->setColor(colors.railLabel);
    m_label->setFontWeight(m_selected ? QFont::DemiBold : QFont::Normal);
    update();
}

namespace {

// A section on the page: at the top centre, 20 from every side, scrolling when it is taller.
QWidget *tabView(QWidget *section)
{
    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = settingsScroll(&column);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(section, 0, Qt::AlignTop | Qt::AlignHCenter);
    // The stretch takes the spare height, which keeps a short section at the top.
    column->addStretch(1);
    return scroll;
}

constexpr int kRailWidth = 100;

} // namespace

ConfigurationPage::ConfigurationPage(QWidget *parent)
    : QWidget(parent), m_controller(new ConfigurationController(this))
{
    setObjectName(QStringLiteral("ConfigurationPage"));
    setWindowTitle(objectName());
    markAsPage(this);
    setAttribute(Qt::WA_StyledBackground);
    m_controller->initializeHotKeys();
    // Detached, so the constructor does not wait for the keys, which may arrive after the page is
    // built.
    vn::detach(m_controller->loadKeys());

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *rail = new QWidget(this);
    rail->setObjectName(QStringLiteral("configurationRail"));
    rail->setAttribute(Qt::WA_StyledBackground);
    // The name selector limits the background to the rail itself; a rule without a selector would
    // also apply to its child widgets.
    rail->setStyleSheet(QStringLiteral("#configurationRail { background: %1; }")
                            .arg(currentTheme().colors.railBackground.name()));
    rail->setMinimumWidth(kRailWidth);
    auto *destinations = new QVBoxLayout(rail);
    destinations->setContentsMargins(8, 12, 8, 12);
    destinations->setSpacing(12);
    struct Entry
    {
        QString label;
        SvgGenImage outlined;
        SvgGenImage filled;
    };
    // The order here fixes the index passed to select(), so it must match m_tabs and the flags
    // given to setHasChange() below.
    const Entry entries[] = {
        { QStringLiteral("Gerais"), Assets::icons::settings, Assets::icons::settingsFilled },
        { QStringLiteral("Atalhos"), Assets::icons::keys, Assets::icons::keysFilled },
        { QStringLiteral("Balança"), Assets::icons::weigth, Assets::icons::weigthFilled },
    };
    for (int index = 0; index < int(std::size(entries)); ++index) {
        const Entry &entry = entries[index];
        auto *destination = new RailDestination(entry.label, entry.outlined, entry.filled);
        destination->setOnTap([this, index] { select(index); });
        m_destinations.append(destination);
        destinations->addWidget(destination);
    }
    destinations->addStretch(1);
    row->addWidget(rail);

    auto *divider = new QWidget(this);
    divider->setFixedWidth(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(
        QStringLiteral("background: %1;").arg(currentTheme().colors.railDivider.name()));
    row->addWidget(divider);

    m_stack = new QStackedWidget(this);
    // m_tabs holds the sections themselves, while the stack holds the scroll area around each one
    // at the same index.
    m_tabs = { new ConfigurationGeneralSection(m_controller),
        new ConfigurationHotKeysSection(m_controller),
        new ConfigurationBalanceSection(m_controller) };
    for (QWidget *tab : std::as_const(m_tabs))
        m_stack->addWidget(tabView(tab));
    row->addWidget(m_stack, 1);

    m_save = new AppTextButtonIconAtom({ .label = QStringLiteral("Salvar"),
        .filled = true,
        .leadingIcon = Assets::icons::check,
        .padding = QMargins(18, 14, 18, 14),
        .onTap = [this] {
            _onSave();
        } });
    m_logout = new AppTextButtonIconAtom({ .label = QStringLiteral("Trocar usuário"),
        .filled = true,
        .color = currentTheme().colors.logout,
        .textColor = QColor(Qt::white),
        .leadingIcon = Assets::icons::swap,
        .padding = QMargins(18, 14, 18, 14),
        .onTap = [this] {
            _onLoggout();
        } });
    // These buttons belong to no layout. They are children of the page, raised above the stack,
    // and placeButtons() sets their geometry.
    for (AppTextButtonIconAtom *button : { m_save, m_logout }) {
        button->setParent(this);
        button->setAccessibleName(button->caption());
        button->raise();
    }

    // One flag per tab, in rail order, so the page starts without badges.
    m_controller->setHasChange({ false, false, false });
    connect(m_controller, &ConfigurationController::changed, this, &ConfigurationPage::refresh);
    // Draws the current state once, since a change signalled before the connection above would
    // have been missed.
    refresh();
}

ConfigurationPage::~ConfigurationPage() = default;

// The index must be a valid rail position. refresh() then moves the selected look from the old
// destination to the new one.
void ConfigurationPage::select(int index)
{
    m_selected = index;
    m_stack->setCurrentIndex(index);
    refresh();
}

void ConfigurationPage::_onSave()
{
    QPointer<ConfigurationPage> self(this);
    // The page goes in as a parameter, which the coroutine frame keeps, and it is not used again
    // after the wait, when it may be gone.
    vn::detach([](QPointer<ConfigurationPage> page) -> QCoro::Task<void> {
        if (page)
            co_await page->m_controller->save(page);
    }(self));
}

void ConfigurationPage::_onLoggout()
{
    ConfigurationController::logout();
}

// A position beyond the end of hasChange counts as unchanged. With flags false, true, false and
// the first tab selected, "Gerais" is shown selected without a badge and "Atalhos" unselected with
// one.
void ConfigurationPage::refresh()
{
    for (int i = 0; i < m_destinations.size(); ++i)
        m_destinations.at(i)->set(
            i == m_selected, i < m_controller->hasChange.size() && m_controller->hasChange[i]);
}

// No layout moves the floating buttons, so each resize must place them anew.
void ConfigurationPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

// Works from right to left, with m_logout in the corner and m_save to its left. At a page width of
// 1000, with buttons 180 and 120 wide, right starts at 984 and m_logout sits at 804. Then right
// becomes 792 and m_save sits at 672, which leaves the gap of 12 between them.
void ConfigurationPage::placeButtons()
{
    constexpr int kMargin = 16;
    constexpr int kGap = 12;
    int right = width() - kMargin;
    for (AppTextButtonIconAtom *button : { m_logout, m_save }) {
        const QSize size = button->sizeHint();
        button->setGeometry(
            right - size.width(), height() - kMargin - size.height(), size.width(), size.height());
        right -= size.width() + kGap;
    }
}

} // namespace vn
