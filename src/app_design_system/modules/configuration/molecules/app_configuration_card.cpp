/*
 * Assembles a settings card from two nested rounded containers: the outer one holds the heading
 * and the dashed line, the inner one a flow layout for the items. Items given at construction and
 * those added later end up in the same flow layout. Colours and the title style are set in
 * applyTheme, which runs once at the end of construction and again at each theme change.
 */
#include "app_design_system/modules/configuration/molecules/app_configuration_card.h"

#include "app_design_system/modules/global/atoms/app_dash_divider.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"
#include "app_design_system/modules/global/molecules/flow_layout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vn {

AppConfigurationCard::AppConfigurationCard(Params params, QWidget *parent)
    : AppRoundedContainer(new QWidget,
        { .color = vn::currentTheme().colors.settingsBox,
            .padding = QMargins(20, 20, 20, 20),
            .radius = 12 },
        parent),
      m_title(new AppTextAtom({ .text = params.title, .textAlign = Qt::AlignLeft, .maxLines = 1 })),
      m_inner(new AppRoundedContainer(new QWidget,
          { .color = vn::currentTheme().colors.surface, .padding = QMargins(20, 20, 20, 20) }))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The base received a bare QWidget as its child; the card's column is laid out on that widget.
    auto *column = new QVBoxLayout(child());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(0);
    if (params.icon) {
        m_icon = new vn::SvgIconView(*params.icon, std::nullopt, std::nullopt);
        heading->addWidget(m_icon);
        heading->addSpacing(10);
    }
    heading->addWidget(m_title, 1);
    // The icon and the title were made without a parent; adding the heading to the column gives
    // them one.
    column->addLayout(heading);
    column->addSpacing(10);
    // The line has a fixed colour, so applyTheme leaves it out.
    column->addWidget(new AppDashDivider({ .height = 1, .color = vn::palette::silver }));
    column->addSpacing(10);
    column->addWidget(m_inner);

    // Must exist before the loop below, because addChild puts items straight into it.
    m_flow = new vn::FlowLayout(5, 10, m_inner->child());
    for (QWidget *item : std::as_const(params.children))
        addChild(item);
    applyTheme();
    vn::onThemeChanged(this, [this] { applyTheme(); });
}

void AppConfigurationCard::addChild(QWidget *item)
{
    m_flow->addWidget(item);
}

void AppConfigurationCard::addFullRowChild(QWidget *item)
{
    m_flow->addFullRowWidget(item);
}

void AppConfigurationCard::applyTheme()
{
    const vn::AppTheme &theme = vn::currentTheme();
    setColor(theme.colors.settingsBox);
    m_inner->setColor(theme.colors.surface);
    m_title->setStyle(theme.textTheme.titleMedium);
    m_title->setColor(theme.colors.text);
    // Stays null when the card was given no icon.
    if (m_icon)
        m_icon->setTint(theme.colors.text);
}

} // namespace vn
