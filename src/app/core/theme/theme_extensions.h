#pragma once

#include "app_design_system/tokens/app_typography.h"

#include <optional>

namespace vn {

// Queries of the theme in force (vn::currentTheme()): the one theme of the window stands for the
// theme of any widget's context.
struct ContextExtension
{
    // Whether the theme's colour scheme is dark.
    static bool isDark();
    // The theme's text styles.
    static const vn::TextTheme &text();
};

struct TextThemeExtension
{
    // Medium and large headline styles at 14 and 16 pixels.
    static vn::TextStyle size14(const vn::TextTheme &theme);
    static vn::TextStyle size16(const vn::TextTheme &theme);
};

struct TextStyleExtension2
{
    // The style at weight 700; none for none.
    static std::optional<vn::TextStyle> bold(std::optional<vn::TextStyle> style);
};

} // namespace vn
