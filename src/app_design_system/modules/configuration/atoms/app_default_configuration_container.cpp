/*
 * Sets up a rounded container with the settings box colour and fixed insets.
 */
#include "app_design_system/modules/configuration/atoms/app_default_configuration_container.h"

#include "app_design_system/modules/global/atoms/theme_listener.h"

namespace vn {

AppDefaultConfigurationContainer::AppDefaultConfigurationContainer(
    QWidget *child, Params params, QWidget *parent)
    : AppRoundedContainer(child,
        { .color = vn::currentTheme().colors.settingsBox,
            .padding = params.hasPadding ? QMargins(10, 13, 15, 0) : QMargins(),
            .radius = 12,
            .width = params.width },
        parent)
{
    // The base was given the colour as it stood at construction, so a theme change has to set it
    // again.
    vn::onThemeChanged(this, [this] { setColor(vn::currentTheme().colors.settingsBox); });
}

} // namespace vn
