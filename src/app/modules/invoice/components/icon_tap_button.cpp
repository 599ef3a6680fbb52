/*
 * Draws a small round tappable icon. Both convenience constructors pack their arguments into a
 * Face and delegate to the first one, and the setters change that Face and ask for a repaint.
 * paintEvent draws the Face and then the tap ink over it. Face::paint uses only the painter, the
 * rectangle and the theme, so the same picture can be drawn where no button exists.
 */
#include "app/modules/invoice/components/icon_tap_button.h"

#include "app_design_system/tokens/app_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace vn {

IconTapButton::IconTapButton(Face face, int size, QWidget *parent)
    : Tappable(parent), m_face(face), m_size(size)
{
    setFixedSize(size, size);
    setInkRadius(size / 2.0);
    setCursor(Qt::PointingHandCursor);
}

IconTapButton::IconTapButton(SvgGenImage icon, QColor color, int size, QWidget *parent)
    : IconTapButton(Face { .icon = icon, .color = color }, size, parent)
{ }

IconTapButton::IconTapButton(Glyph glyph, QColor color, int size, QWidget *parent)
    : IconTapButton(Face { .icon = std::nullopt, .glyph = glyph, .color = color }, size, parent)
{ }

void IconTapButton::setColor(QColor color)
{
    m_face.color = color;
    update();
}

void IconTapButton::setFilled(bool filled)
{
    m_face.filled = filled;
    update();
}

void IconTapButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_face.paint(p, rect());
    paintInk(p);
}

void IconTapButton::Face::paint(QPainter &p, const QRectF &rect) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel stays free on each side, so the antialiased edge of the disc is not cut off.
    const QRectF box = rect.adjusted(1, 1, -1, -1);
    QColor ink = color;
    if (filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(box);
        ink = currentTheme().colors.surface;
    }
    // At size 24 the box is 22 wide and loses 18% on each side, which leaves about 14 for the
    // glyph.
    const QRectF inner = box.adjusted(
        box.width() * 0.18, box.height() * 0.18, -box.width() * 0.18, -box.height() * 0.18);
    // The icon wins over the glyph. Without a disc it gets more room: 18 of 24 pixels.
    if (icon) {
        icon->paint(p, filled ? inner : box.adjusted(2, 2, -2, -2), ink);
    } else if (glyph == Glyph::Help) {
        p.setPen(QPen(ink, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(inner);
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(int(inner.height() * 0.7));
        p.setFont(font);
        p.drawText(inner, Qt::AlignCenter, QStringLiteral("?"));
    } else if (glyph == Glyph::PersonOff) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        const qreal w = inner.width();
        p.drawEllipse(QPointF(inner.center().x(), inner.top() + w * 0.27), w * 0.2, w * 0.2);
        QPainterPath body;
        body.addRoundedRect(
            QRectF(inner.left() + w * 0.15, inner.top() + w * 0.55, w * 0.7, w * 0.4), w * 0.2,
            w * 0.2);
        p.drawPath(body);
        // The wider line in the background's colour goes first and leaves a gap of 0.85 on both
        // sides of the slash.
        p.setPen(QPen(filled ? color : currentTheme().colors.surface, 3.5));
        p.drawLine(inner.topLeft(), inner.bottomRight());
        p.setPen(QPen(ink, 1.8));
        p.drawLine(inner.topLeft(), inner.bottomRight());
    }
    p.restore();
}

} // namespace vn
