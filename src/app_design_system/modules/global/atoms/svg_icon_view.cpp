/*
 * Shows a vector picture at a size worked out from the requested dimensions and the picture's own.
 * The size is computed again when the picture changes, while a new tint just repaints.
 */
#include "app_design_system/modules/global/atoms/svg_icon_view.h"

#include <QPainter>
#include <QtMath>

namespace vn {

SvgIconView::SvgIconView(
    SvgGenImage image, std::optional<qreal> width, std::optional<qreal> height, QWidget *parent)
    : QWidget(parent), m_image(image), m_width(width), m_height(height)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize();
}

void SvgIconView::setImage(SvgGenImage image)
{
    m_image = image;
    resize();
    update();
}

void SvgIconView::setTint(std::optional<QColor> tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    update();
}

void SvgIconView::resize()
{
    const QSizeF own = m_image.size();
    // With width 24 alone, a 48 by 32 picture becomes 24 by 16. A picture with an empty size gives
    // a square, which also avoids dividing by zero.
    if (m_width && m_height)
        m_size = QSizeF(*m_width, *m_height);
    else if (m_width)
        m_size = QSizeF(*m_width, own.isEmpty() ? *m_width : *m_width * own.height() / own.width());
    else if (m_height)
        m_size
            = QSizeF(own.isEmpty() ? *m_height : *m_height * own.width() / own.height(), *m_height);
    else
        m_size = own;
    // The widget takes whole pixels, rounded up so that a fractional picture size still fits.
    setFixedSize(qCeil(m_size.width()), qCeil(m_size.height()));
    updateGeometry();
}

QSize SvgIconView::sizeHint() const
{
    return QSize(qCeil(m_size.width()), qCeil(m_size.height()));
}

void SvgIconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_image.paint(painter, QRectF(QPointF(0, 0), m_size), m_tint);
}

} // namespace vn
