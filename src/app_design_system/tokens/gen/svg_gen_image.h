#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSizeF>
#include <QString>
#include <QStringView>

#include <optional>

class QPainter;
class QRectF;

namespace vn {

// Arguments of SvgGenImage::svg(). A missing dimension takes the picture's own size.
struct SvgOptions
{
    std::optional<qreal> width {};
    std::optional<qreal> height {};
    // Paints the picture's shape in this one colour (source-in), keeping its coverage.
    std::optional<QColor> colorFilter {};
    qreal devicePixelRatio = 1.0;
};

// A vector (SVG) asset of the application, by its path under the asset root
// ("assets/icons/add.svg"); the file is read from the resource at ":/" + path.
struct SvgGenImage
{
    QStringView path;

    QString resourcePath() const;

    // The picture's own size (from its view box); empty when the file is missing or unreadable.
    QSizeF size() const;

    // The picture in a box of the requested size, scaled to fit inside it and centred, tinted by
    // the colour filter when given. Rendered once per distinct request (pixmap cache).
    // A missing or unreadable file gives a null pixmap.
    QPixmap svg(const vn::SvgOptions &options = {}) const;

    // Paints the picture scaled to fit inside `box` and centred, sharp at the device's pixel ratio.
    void paint(QPainter &painter, const QRectF &box,
        const std::optional<QColor> &colorFilter = std::nullopt) const;

    // An icon that renders the picture at whatever size it is asked for, tinted when given.
    QIcon icon(const std::optional<QColor> &colorFilter = std::nullopt) const;
};

} // namespace vn
