/*
 * Builds fonts whose family list starts with the requested family, so the other bundled ones serve
 * only as fallbacks.
 */
#include "app_design_system/tokens/app_typography.h"

namespace vn {

QFont TextStyle::font() const
{
    return appFont(family, pixelSize, weight);
}

QStringList fontFamilies(QStringView family)
{
    QStringList families { family.toString() };
    for (QStringView bundled : { kPoppins, kDmSans, kInter }) {
        // Keeps the requested family from being listed twice: kInter gives kInter, kPoppins,
        // kDmSans, while an unbundled family gives four entries.
        if (bundled != family)
            families.append(bundled.toString());
    }
    return families;
}

QFont appFont(QStringView family, int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setFamilies(fontFamilies(family));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace vn
