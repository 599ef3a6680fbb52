#include "app/global_widgets/circular_progress_indicator.h"

#include "app_design_system/tokens/app_theme.h"

#include <QPainter>

#include <cmath>

namespace vn {

namespace {
constexpr qreal kStroke = 4.0;
constexpr qint64 kTurnMs = 1333; // one grow-and-shrink cycle of the arc
} // namespace

CircularProgressIndicator::CircularProgressIndicator(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frames.setInterval(16);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void CircularProgressIndicator::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

QColor CircularProgressIndicator::color() const
{
    return m_color.value_or(currentTheme().colors.primary);
}

void CircularProgressIndicator::showEvent(QShowEvent *)
{
    m_clock.start();
    m_frames.start();
}

void CircularProgressIndicator::hideEvent(QHideEvent *)
{
    m_frames.stop();
}

void CircularProgressIndicator::paintEvent(QPaintEvent *)
{
    const qreal side = std::min(width(), height()) - kStroke;
    if (side <= 0)
        return;
    const qint64 t = m_clock.isValid() ? m_clock.elapsed() : 0;
    const qreal cycle = qreal(t % kTurnMs) / kTurnMs; // 0..1
    // The arc's length swings between 10 and 270 degrees while the whole turns.
    const qreal swing = (1 - std::cos(cycle * 2 * M_PI)) / 2;
    const qreal span = 10 + 260 * swing;
    const qreal start = -qreal(t % 2000) / 2000 * 360 - cycle * 180;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color(), kStroke);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(rect()).center());
    painter.drawArc(box, int(start * 16), int(-span * 16));
}

} // namespace vn
