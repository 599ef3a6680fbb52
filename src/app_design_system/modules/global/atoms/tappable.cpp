/*
 * Turns mouse and key input into taps and draws the ink that answers them. A left press records
 * the point and starts the spread animation; the release starts the fade and, if still inside,
 * runs the action. The animations hold no drawing code: their ticks request repaints, and
 * paintInk() works out the ripple from their current values and the pressed flag. Subclasses must
 * therefore call paintInk() or paintSurface() from their own painting for any ink to appear.
 */
#include "app_design_system/modules/global/atoms/tappable.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>
#include <QtMath>

namespace vn {

namespace {

constexpr qreal kHoverOpacity = 0.08;
constexpr qreal kFocusOpacity = 0.12;
constexpr qreal kRippleOpacity = 0.24;
constexpr int kSpreadMs = 300;
constexpr int kFadeMs = 200;

QColor withOpacity(QColor color, qreal opacity)
{
    // Scales the colour's own alpha: half-transparent ink at 0.08 ends up at 0.04.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

bool isRunning(const QVariantAnimation *animation)
{
    // Null until the first press, which counts as not running.
    return animation && animation->state() == QAbstractAnimation::Running;
}

} // namespace

Tappable::Tappable(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void Tappable::makeRipple()
{
    // Made at the first press: a list of many tappables makes none of them.
    if (m_spread)
        return;
    // Owned by this widget as its children, so the destructor has nothing to delete.
    m_spread = new QVariantAnimation(this);
    m_fade = new QVariantAnimation(this);
    m_spread->setStartValue(0.0);
    m_spread->setEndValue(1.0);
    m_spread->setDuration(kSpreadMs);
    m_spread->setEasingCurve(QEasingCurve::OutCubic);
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    m_fade->setDuration(kFadeMs);
    for (QVariantAnimation *animation : { m_spread, m_fade })
        connect(animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

Tappable::~Tappable() = default;

void Tappable::setOnTap(std::function<void()> action)
{
    m_action = std::move(action);
    // The ink depends on there being an action, so a change can show or hide it.
    update();
}

void Tappable::tap()
{
    emit tapped();
    if (m_action) {
        // The action may delete this widget, and with it m_action: run a copy.
        const auto action = m_action;
        action();
    }
}

void Tappable::setInkRadius(qreal radius)
{
    m_inkRadius = radius;
    update();
}

void Tappable::setInkColor(const QColor &color)
{
    m_inkColor = color;
    update();
}

void Tappable::setInkEnabled(bool enabled)
{
    m_inkEnabled = enabled;
    update();
}

void Tappable::paintInk(QPainter &painter, const QRectF &box) const
{
    if (!m_inkEnabled || !m_action || !isEnabled())
        return;
    const QRectF area = box.isNull() ? QRectF(rect()) : box;
    qreal tint = 0;
    // Focus wins over hover; the two tints do not add up.
    if (hasFocus())
        tint = kFocusOpacity;
    else if (underMouse())
        tint = kHoverOpacity;
    const bool rippling = m_pressed || isRunning(m_fade) || isRunning(m_spread);
    if (tint == 0 && !rippling)
        return;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(area, m_inkRadius, m_inkRadius);
    // Intersecting keeps a clip the caller has already set.
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    if (tint > 0)
        painter.fillRect(area, withOpacity(m_inkColor, tint));
    if (rippling) {
        qreal reach = 0;
        // The distance to the farthest corner lets the full ripple cover the area: pressed at the
        // top left of a 30 by 40 box, it grows to 50.
        for (const QPointF corner :
            { area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight() })
            reach = qMax(reach, QLineF(m_rippleCentre, corner).length());
        // Once the spread has ended, the ripple stays at full size while the button is held.
        const qreal spread = isRunning(m_spread) ? m_spread->currentValue().toReal() : 1.0;
        // After a quick tap the 200 ms fade can end before the 300 ms spread; the opacity is then
        // 0, so the rest of the spread is not seen.
        const qreal fade
            = isRunning(m_fade) ? m_fade->currentValue().toReal() : (m_pressed ? 1.0 : 0.0);
        painter.setBrush(withOpacity(m_inkColor, kRippleOpacity * fade));
        painter.drawEllipse(m_rippleCentre, reach * spread, reach * spread);
    }
    painter.restore();
}

void Tappable::paintSurface(
    QPainter &painter, const QColor &fill, const QColor &border, qreal borderWidth) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_inkRadius, m_inkRadius);
    if (fill.alpha() > 0)
        painter.fillPath(shape, fill);
    if (borderWidth > 0 && border.isValid()) {
        // A pen is centred on its path, so the outline moves in by half its width to stay inside
        // the widget. A 2 wide border on radius 8 is drawn 1 in, with radius 7.
        const qreal inset = borderWidth / 2;
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
            qMax<qreal>(0, m_inkRadius - inset), qMax<qreal>(0, m_inkRadius - inset));
        painter.setPen(QPen(border, borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }
    painter.restore();
    paintInk(painter);
}

void Tappable::mousePressEvent(QMouseEvent *event)
{
    // An ignored event goes on to the parent widget.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    m_pressed = true;
    m_rippleCentre = event->position();
    makeRipple();
    // A fade left from the previous tap would dim the new ripple.
    m_fade->stop();
    m_spread->stop();
    if (m_action && m_inkEnabled)
        m_spread->start();
    update();
}

void Tappable::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    event->accept();
    // Must come before tap(), whose action may delete this widget; no member is touched
    // afterwards.
    release();
    // Letting go outside cancels the tap, though the ripple still fades.
    if (rect().contains(event->position().toPoint()))
        tap();
}

void Tappable::release()
{
    m_pressed = false;
    if (m_action && m_inkEnabled) {
        makeRipple();
        m_fade->start();
    }
    update();
}

void Tappable::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return) {
        event->ignore();
        return;
    }
    event->accept();
    if (!event->isAutoRepeat())
        tap();
}

void Tappable::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return)
        event->accept();
    else
        event->ignore();
}

void Tappable::enterEvent(QEnterEvent *event)
{
    // The repaint runs later from the event loop, when underMouse() already gives the new state.
    update();
    QWidget::enterEvent(event);
}

void Tappable::leaveEvent(QEvent *event)
{
    update();
    QWidget::leaveEvent(event);
}

void Tappable::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void Tappable::focusOutEvent(QFocusEvent *event)
{
    // Losing the focus in the middle of a press ends it: the flag is cleared, so the button's
    // later release is ignored and runs no action.
    if (m_pressed)
        release();
    update();
    QWidget::focusOutEvent(event);
}

} // namespace vn
