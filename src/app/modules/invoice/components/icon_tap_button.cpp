#include "app/modules/invoice/components/icon_tap_button.h"

#include "app_design_system/tokens/app_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace vn {

IconTapButton::IconTapButton(SvgGenImage icon, QColor color, int size, QWidget *parent)
    : Tappable(parent), m_icon(icon), m_color(color), m_size(size)
{
    setFixedSize(size, size);
    setInkRadius(size / 2.0);
    setCursor(Qt::PointingHandCursor);
}

IconTapButton::IconTapButton(Glyph glyph, QColor color, int size, QWidget *parent)
    : Tappable(parent), m_glyph(glyph), m_color(color), m_size(size)
{
    setFixedSize(size, size);
    setInkRadius(size / 2.0);
    setCursor(Qt::PointingHandCursor);
}

void IconTapButton::setColor(QColor color)
{
    m_color = color;
    update();
}

void IconTapButton::setFilled(bool filled)
{
    m_filled = filled;
    update();
}

void IconTapButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor ink = m_color;
    if (m_filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(box);
        ink = currentTheme().colors.surface;
    }
    const QRectF inner = box.adjusted(
        box.width() * 0.18, box.height() * 0.18, -box.width() * 0.18, -box.height() * 0.18);
    if (m_icon) {
        m_icon->paint(p, m_filled ? inner : box.adjusted(2, 2, -2, -2), ink);
    } else if (m_glyph == Glyph::Help) {
        p.setPen(QPen(ink, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(inner);
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(int(inner.height() * 0.7));
        p.setFont(font);
        p.drawText(inner, Qt::AlignCenter, QStringLiteral("?"));
    } else if (m_glyph == Glyph::PersonOff) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        const qreal w = inner.width();
        p.drawEllipse(QPointF(inner.center().x(), inner.top() + w * 0.27), w * 0.2, w * 0.2);
        QPainterPath body;
        body.addRoundedRect(
            QRectF(inner.left() + w * 0.15, inner.top() + w * 0.55, w * 0.7, w * 0.4), w * 0.2,
            w * 0.2);
        p.drawPath(body);
        p.setPen(QPen(m_filled ? m_color : currentTheme().colors.surface, 3.5));
        p.drawLine(inner.topLeft(), inner.bottomRight());
        p.setPen(QPen(ink, 1.8));
        p.drawLine(inner.topLeft(), inner.bottomRight());
    }
    paintInk(p);
}

} // namespace vn
