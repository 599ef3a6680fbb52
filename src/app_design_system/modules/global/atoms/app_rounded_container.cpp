/*
 * Draws a rounded box around an optional child and supplies the fill routine it paints with. The
 * layout's margins hold both the outer margin and the padding, so the child sits inside the box,
 * and painting takes the margin off the widget's rectangle to find the box again. The fill is
 * limited to the region being repainted and the border is stroked over it. Colours are looked up
 * at paint time, so a theme change needs just a repaint.
 */
#include "app_design_system/modules/global/atoms/app_rounded_container.h"

#include "app_design_system/modules/global/atoms/theme_listener.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace vn {

namespace {

// Whole device pixels to a logical one: else a logical edge may fall inside a device pixel.
bool whole(qreal value)
{
    return value == std::round(value);
}

} // namespace

// The union of two bands: one at full height without the left and right columns, one at full width
// without the top and bottom rows. With radius 12, a 100 by 40 box gives bands of 76 by 40 and 100
// by 16.
QRegion allButCorners(const QRect &box, qreal radius)
{
    const int corner = int(std::ceil(radius));
    return QRegion(box.adjusted(corner, 0, -corner, 0))
        + QRegion(box.adjusted(0, corner, 0, -corner));
}

void fillRoundedBox(
    QPainter &painter, const QRect &box, qreal radius, const QColor &color, const QRegion &region)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const int corner = int(std::ceil(radius));
    // Two corners and two straight pixels between them: radius 12 gives 26. A box smaller than
    // this on either side is drawn whole below.
    const int square = 2 * corner + 2;
    const QTransform toDevice = painter.deviceTransform();
    const bool onPixels = toDevice.type() <= QTransform::TxScale && whole(toDevice.m11())
        && whole(toDevice.m22()) && whole(toDevice.dx()) && whole(toDevice.dy());
    if (color.alpha() < 255 || !onPixels || box.width() < square || box.height() < square) {
        painter.drawRoundedRect(QRectF(box), radius, radius);
        painter.restore();
        return;
    }
    for (const QRect &part : region &allButCorners(box, radius))
        painter.fillRect(part, color);
    const QSize size(corner, corner);
    // QRect::right() is the last column inside, hence the + 1: for a box from 0 to 99 and a corner
    // of 12, the piece starts at 88 and covers 88 to 99.
    const int right = box.right() - corner + 1;
    const int bottom = box.bottom() - corner + 1;
    for (const QPoint at : { box.topLeft(), QPoint(right, box.top()), QPoint(box.left(), bottom),
             QPoint(right, bottom) }) {
        const QRect piece(at, size);
        if (!region.intersects(piece))
            continue;
        // The rounded square lies on the corner's side of the box.
        QRect shape(QPoint(), QSize(square, square));
        shape.moveLeft(at.x() == box.left() ? box.left() : box.right() - square + 1);
        shape.moveTop(at.y() == box.top() ? box.top() : box.bottom() - square + 1);
        // The clip intersects with the one in force, so it must be undone before the next corner,
        // or that corner would be clipped away.
        painter.save();
        painter.setClipRect(piece, Qt::IntersectClip);
        painter.drawRoundedRect(QRectF(shape), radius, radius);
        painter.restore();
    }
    painter.restore();
}

AppRoundedContainer::AppRoundedContainer(QWidget *child, Params params, QWidget *parent)
    : QWidget(parent), m_child(child), m_params(params)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    if (m_child)
        layout->addWidget(m_child, 0, m_params.alignment.value_or(Qt::Alignment()));
    if (m_params.alignment)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    applySize();
    vn::onThemeChanged(this, [this] { update(); });
}

// Needs the layout to be installed already. Width and height include the padding but not the
// margin: width 100 with margins of 8 left and right fixes the widget at 116.
void AppRoundedContainer::applySize()
{
    const QMargins &m = m_params.margin;
    layout()->setContentsMargins(m + m_params.padding);
    if (m_params.width)
        setFixedWidth(*m_params.width + m.left() + m.right());
    if (m_params.height)
        setFixedHeight(*m_params.height + m.top() + m.bottom());
}

void AppRoundedContainer::setColor(std::optional<QColor> color)
{
    m_params.color = color;
    update();
}

void AppRoundedContainer::setBorderColor(std::optional<QColor> color)
{
    m_params.borderColor = color;
    update();
}

void AppRoundedContainer::setFilled(bool filled)
{
    m_params.filled = filled;
    update();
}

void AppRoundedContainer::setPadding(const QMargins &padding)
{
    m_params.padding = padding;
    applySize();
}

std::optional<QColor> AppRoundedContainer::fill() const
{
    if (!m_params.filled)
        return std::nullopt;
    return m_params.color.value_or(vn::currentTheme().colors.containerFill);
}

void AppRoundedContainer::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect box = rect().marginsRemoved(m_params.margin);
    const qreal r = m_params.radius;
    if (const auto colour = fill())
        fillRoundedBox(painter, box, r, *colour, event->region());
    if (m_params.borderColor) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        // Moved in by half a pixel so that the 1-wide pen, centred on the path, stays within the
        // box's outermost pixels.
        outline.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        painter.setPen(QPen(*m_params.borderColor, 1));
        painter.drawPath(outline);
    }
}

} // namespace vn
