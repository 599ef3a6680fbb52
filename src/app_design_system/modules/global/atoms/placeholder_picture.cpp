#include "app_design_system/modules/global/atoms/placeholder_picture.h"

#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"

#include <QImage>

namespace vn {

namespace {

// How much of the drawing's contrast with its ground the dark picture keeps.
constexpr qreal kDarkContrast = 0.7;

// Each grey of the picture measured from its ground (the corner's colour) and laid, darker the
// lighter it was, onto `ground`.
QPixmap toned(const QPixmap &light, const QColor &ground)
{
    QImage image = light.toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return light;
    const int from = qGray(image.pixel(0, 0));
    const auto shade = [from](int base, int grey) {
        return qBound(0, base + qRound((from - grey) * kDarkContrast), 255);
    };
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            line[x] = qRgba(shade(ground.red(), grey), shade(ground.green(), grey),
                shade(ground.blue(), grey), qAlpha(line[x]));
        }
    }
    QPixmap dark = QPixmap::fromImage(image);
    dark.setDevicePixelRatio(light.devicePixelRatio());
    return dark;
}

} // namespace

QPixmap placeholderPicture()
{
    QPixmap light = Assets::images::placeholder.image();
    const AppTheme &theme = currentTheme();
    if (!theme.isDark() || light.isNull())
        return light;
    static QPixmap dark;
    static QColor madeFor;
    if (dark.isNull() || madeFor != theme.colors.pageBackground) {
        dark = toned(light, theme.colors.pageBackground);
        madeFor = theme.colors.pageBackground;
    }
    return dark;
}

} // namespace vn
