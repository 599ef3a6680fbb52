/*
 * Draws the switch from one position between 0 and 1, which sets both the track colour and the
 * place of the thumb. A tap only emits a request; the receiver answers with setValue(), which
 * changes the value at once and lets the animation bring the position after it.
 */
#include "app_design_system/modules/global/molecules/slide_switch.h"

#include "app_design_system/modules/global/atoms/theme_listener.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace vn {

namespace {

constexpr QColor kOnLight = palette::rgb(0x34C759);
constexpr QColor kOnDark = palette::rgb(0x30D158);
constexpr QColor kOffLight = palette::rgb(0x28787880);
constexpr QColor kOffDark = palette::rgb(0x52787880);
constexpr qreal kThumbInset = 2;

// Blends each channel, alpha included, in a straight line: t 0 gives `a`, t 1 gives `b`.
QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t),
        float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace

SlideSwitch::SlideSwitch(bool value, QWidget *parent)
    : Tappable(parent),
      m_value(value),
      m_position(value ? 1 : 0),
      m_slide(new QVariantAnimation(this))
{
    setInkEnabled(false);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    m_slide->setDuration(200);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_position = v.toReal();
        update();
    });
    setOnTap([this] { emit toggleRequested(!m_value); });
    onThemeChanged(this, [this] { update(); });
}

void SlideSwitch::setValue(bool value)
{
    // Returning before stop() lets a slide already heading for this value finish.
    if (value == m_value)
        return;
    m_value = value;
    m_slide->stop();
    // Nobody sees a hidden switch slide, so it jumps to the end position.
    if (!isVisible()) {
        m_position = value ? 1 : 0;
        update();
        return;
    }
    // Starts from where the thumb is now, so a switch reversed at 0.6 slides from 0.6 back to 0
    // without a jump.
    m_slide->setStartValue(m_position);
    m_slide->setEndValue(value ? 1.0 : 0.0);
    m_slide->start();
}

void SlideSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = currentTheme().isDark();
    const QRectF track(QPointF(0, 0), QSizeF(sizeHint()));
    const qreal r = track.height() / 2;
    QPainterPath pill;
    pill.addRoundedRect(track, r, r);
    painter.fillPath(pill, mix(dark ? kOffDark : kOffLight, dark ? kOnDark : kOnLight, m_position));

    const qreal d = track.height() - 2 * kThumbInset;
    // The thumb is 31 - 4 = 27 across and travels 51 - 27 - 4 = 20, so x runs from 2 to 22 and
    // leaves the same inset of 2 at either end.
    const qreal x = kThumbInset + (track.width() - d - 2 * kThumbInset) * m_position;
    const QRectF thumb(x, kThumbInset, d, d);
    painter.setPen(Qt::NoPen);
    // Two faint discs shifted down form the thumb's shadow; they are painted first so that the
    // white disc covers all but their edges.
    painter.setBrush(QColor(0, 0, 0, 0x0F));
    painter.drawEllipse(thumb.translated(0, 1.5).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(QColor(0, 0, 0, 0x26));
    painter.drawEllipse(thumb.translated(0, 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(thumb);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(currentTheme().colors.primary, 2));
        // The pen is 2 wide and centred on its path, so an inset of 1 keeps the ring inside the
        // track.
        painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), r - 1, r - 1);
    }
}

} // namespace vn
