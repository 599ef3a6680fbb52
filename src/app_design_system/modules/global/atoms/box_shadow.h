#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace vn {

// How far a shadow of `blur` and `spread` reaches beyond its box on every side.
qreal shadowExtent(qreal blur, qreal spread);

// Paints a soft shadow of the rounded box `box`: the box grown by `spread`, blurred by `blur`
// (a Gaussian of sigma blur * 0.577 + 0.5), in `color`, without offset.
void paintBoxShadow(QPainter &painter, const QRectF &box, qreal radius, const QColor &color,
    qreal blur, qreal spread);

} // namespace vn
