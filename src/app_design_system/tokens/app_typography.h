#pragma once

#include <QFont>
#include <QStringList>
#include <QStringView>

namespace vn {

// One text style: family, size in logical pixels and weight. Colour and every other attribute
// come from the theme in force.
struct TextStyle
{
    QStringView family;
    int pixelSize {};
    QFont::Weight weight {};

    // The style as a font, with the fallback families of fontFamilies().
    QFont font() const;
};

// The fifteen text style roles of a theme.
struct TextTheme
{
    TextStyle displayLarge;
    TextStyle displayMedium;
    TextStyle displaySmall;
    TextStyle headlineLarge;
    TextStyle headlineMedium;
    TextStyle headlineSmall;
    TextStyle titleLarge;
    TextStyle titleMedium;
    TextStyle titleSmall;
    TextStyle bodyLarge;
    TextStyle bodyMedium;
    TextStyle bodySmall;
    TextStyle labelLarge;
    TextStyle labelMedium;
    TextStyle labelSmall;
};

inline constexpr QStringView kDmSans = u"DM Sans";
inline constexpr QStringView kPoppins = u"Poppins";
inline constexpr QStringView kInter = u"Inter";

// The families tried for `family`, in order: the family itself, then the other bundled families.
// Past them the font's sans-serif style hint picks a system family.
QStringList fontFamilies(QStringView family);

// A font of `family` at `pixelSize` logical pixels and `weight`, with the fallbacks above.
// A weight the family lacks resolves to the family's nearest weight.
QFont appFont(QStringView family, int pixelSize, QFont::Weight weight);

// The text theme both application themes share.
struct AppTypography
{
    // NOLINTNEXTLINE(readability-identifier-naming): name of the shared text theme
    static constexpr vn::TextTheme textTheme {
        .displayLarge = { vn::kDmSans, 36, QFont::DemiBold },
        .displayMedium = { vn::kDmSans, 30, QFont::DemiBold },
        .displaySmall = { vn::kDmSans, 25, QFont::DemiBold },
        .headlineLarge = { vn::kDmSans, 32, QFont::DemiBold },
        .headlineMedium = { vn::kDmSans, 28, QFont::DemiBold },
        .headlineSmall = { vn::kDmSans, 24, QFont::DemiBold },
        .titleLarge = { vn::kDmSans, 22, QFont::DemiBold },
        .titleMedium = { vn::kDmSans, 16, QFont::Normal },
        .titleSmall = { vn::kPoppins, 14, QFont::Light },
        .bodyLarge = { vn::kPoppins, 16, QFont::Normal },
        .bodyMedium = { vn::kPoppins, 14, QFont::Light },
        .bodySmall = { vn::kPoppins, 12, QFont::Medium },
        .labelLarge = { vn::kPoppins, 14, QFont::Medium },
        .labelMedium = { vn::kPoppins, 12, QFont::Medium },
        .labelSmall = { vn::kPoppins, 11, QFont::Light },
    };
};

} // namespace vn
