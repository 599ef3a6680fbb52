/*
 * Draws the rounded ground of a dialog and its round close button, both repainted when the theme
 * changes. The panel works out its colour anew on each call, for painting and for coveredRegion()
 * alike, so changed() need only repaint and send an event telling that the covered area may
 * differ.
 */
#include "app/global_widgets/dialog_panel.h"

#include "app_design_system/modules/global/atoms/app_rounded_container.h"
#include "app_design_system/tokens/app_theme.h"

#include <QCoreApplication>
#include <QPainter>

#include <cmath>

namespace vn {

DialogPanel::DialogPanel(qreal radius, QWidget *parent) : QWidget(parent), m_radius(radius)
{
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, &DialogPanel::changed);
}

void DialogPanel::changed()
{
    update();
    // Sent, not posted: the handler has run before changed() returns, so the event can live on the
    // stack.
    QEvent event(coverChangedEvent());
    QCoreApplication::sendEvent(this, &event);
}

QColor DialogPanel::background() const
{
    // A fixed colour wins over the theme function, so setThemeColor() shows no effect until
    // setBackground() is given no colour.
    if (m_color)
        return *m_color;
    return m_themeColor ? m_themeColor() : currentTheme().colors.surface;
}

QRegion DialogPanel::coveredRegion() const
{
    // Under a fractional device pixel ratio a logical edge may fall inside a device pixel.
    const qreal ratio = devicePixelRatioF();
    // At a ratio of 1.5 an edge at 101 logical pixels falls at 151.5, so that device pixel is only
    // half covered and the panel claims nothing.
    if (background().alpha() < 255 || ratio != std::round(ratio))
        return {};
    return allButCorners(rect(), m_radius);
}

void DialogPanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    fillRoundedBox(painter, rect(), m_radius, background(), event->region());
}

QColor plainDialogGround()
{
    return currentTheme().colors.plainDialog;
}

CloseIconButton::CloseIconButton(QWidget *parent) : Tappable(parent)
{
    setInkEnabled(false);
    // Escape closes the dialog instead: a focus stop that shows nothing would hide where the
    // keyboard is.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Fechar"));
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

QColor CloseIconButton::color() const
{
    return m_color.value_or(currentTheme().colors.primary);
}

void CloseIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color(), 2, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    QRectF circle(0, 0, 20, 20);
    // In the 32-pixel square this centre is 16, so the circle spans 6 to 26; the integer
    // rect().center() would round to 15.
    circle.moveCenter(QRectF(rect()).center());
    painter.drawEllipse(circle);
    const QPointF c = circle.center();
    constexpr qreal kArm = 4;
    painter.drawLine(c + QPointF(-kArm, -kArm), c + QPointF(kArm, kArm));
    painter.drawLine(c + QPointF(kArm, -kArm), c + QPointF(-kArm, kArm));
}

} // namespace vn
