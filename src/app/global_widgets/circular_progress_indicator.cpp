#include "app/global_widgets/circular_progress_indicator.h"

#include "app_design_system/tokens/app_theme.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

namespace vn {

namespace {
constexpr qreal kStroke = 4.0;
constexpr qint64 kTurnMs = 1333; // one grow-and-shrink cycle of the arc

// The frames of the indicators on screen. Each with a timer of its own, a page with several
// spinners would draw a frame for each of them every tick.
class FrameTimer
{
public:
    static FrameTimer &instance()
    {
        static FrameTimer *timer = new FrameTimer; // lives as long as the application's widgets
        return *timer;
    }

    void add(QWidget *indicator)
    {
        if (!m_shown.contains(indicator))
            m_shown.append(indicator);
        if (!m_timer.isActive())
            m_timer.start();
    }

    void remove(QWidget *indicator)
    {
        m_shown.removeOne(indicator);
        if (m_shown.isEmpty())
            m_timer.stop();
    }

private:
    FrameTimer()
    {
        m_timer.setInterval(16);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            for (QWidget *indicator : std::as_const(m_shown))
                indicator->update();
        });
    }

    QTimer m_timer;
    QList<QWidget *> m_shown;
};

} // namespace

CircularProgressIndicator::CircularProgressIndicator(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

CircularProgressIndicator::~CircularProgressIndicator()
{
    FrameTimer::instance().remove(this);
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
    FrameTimer::instance().add(this);
}

void CircularProgressIndicator::hideEvent(QHideEvent *)
{
    FrameTimer::instance().remove(this);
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
