/*
 * Answers questions about the current theme and derives text styles. The size and bold helpers
 * change a copy, so the theme's own styles stay as they are.
 */
#include "app/core/theme/theme_extensions.h"

#include "app_design_system/tokens/app_theme.h"

namespace vn {

bool ContextExtension::isDark()
{
    return vn::currentTheme().isDark();
}

const vn::TextTheme &ContextExtension::text()
{
    return vn::currentTheme().textTheme;
}

vn::TextStyle TextThemeExtension::size14(const vn::TextTheme &theme)
{
    // Only the pixel size is replaced; the rest of the headline style carries over.
    vn::TextStyle style = theme.headlineMedium;
    style.pixelSize = 14;
    return style;
}

vn::TextStyle TextThemeExtension::size16(const vn::TextTheme &theme)
{
    vn::TextStyle style = theme.headlineLarge;
    style.pixelSize = 16;
    return style;
}

std::optional<vn::TextStyle> TextStyleExtension2::bold(std::optional<vn::TextStyle> style)
{
    if (style)
        style->weight = QFont::Bold;
    return style;
}

} // namespace vn
