#include "app/global_widgets/dialog_panel.h"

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
    QEvent event(coverChangedEvent());
    QCoreApplication::sendEvent(this, &event);
}

QColor DialogPanel::background() const
{
    if (m_color)
        return *m_color;
    return m_themeColor ? m_themeColor() : currentTheme().colors.surface;
}

namespace {

// Whole device pixels to a logical one: else a logical edge may fall inside a device pixel.
bool wholePixels(qreal ratio)
{
    return ratio == std::round(ratio);
}

} // namespace

QRegion DialogPanel::coveredRegion() const
{
    if (background().alpha() < 255 || !wholePixels(devicePixelRatioF()))
        return {};
    return allButCorners();
}

QRegion DialogPanel::allButCorners() const
{
    const int corner = int(std::ceil(m_radius));
    const QRect whole = rect();
    return QRegion(whole.adjusted(corner, 0, -corner, 0))
        + QRegion(whole.adjusted(0, corner, 0, -corner));
}

void DialogPanel::paintEvent(QPaintEvent *event)
{
    const QColor color = background();
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const int corner = int(std::ceil(m_radius));
    const QRect whole = rect();
    // The outline is rasterised along the whole height even where it is a plain edge: a large
    // opaque panel is filled instead, and only its corners are drawn round, each as the corner of
    // a small rounded square with the same radius (which the rasteriser draws alike).
    const int square = 2 * corner + 2;
    const QTransform toDevice = painter.deviceTransform();
    const bool onPixels = toDevice.type() <= QTransform::TxScale && wholePixels(toDevice.m11())
        && wholePixels(toDevice.m22()) && wholePixels(toDevice.dx()) && wholePixels(toDevice.dy());
    if (color.alpha() < 255 || !onPixels || whole.width() < square || whole.height() < square) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawRoundedRect(QRectF(whole), m_radius, m_radius);
        return;
    }
    for (const QRect &part : event->region() & allButCorners())
        painter.fillRect(part, color);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect corners[] = { { whole.topLeft(), QSize(corner, corner) },
        { QPoint(whole.right() - corner + 1, 0), QSize(corner, corner) },
        { QPoint(0, whole.bottom() - corner + 1), QSize(corner, corner) },
        { QPoint(whole.right() - corner + 1, whole.bottom() - corner + 1),
            QSize(corner, corner) } };
    for (const QRect &at : corners) {
        if (!event->region().intersects(at))
            continue;
        // The rounded square lies on the corner's side of the panel.
        QRect shape(QPoint(), QSize(square, square));
        shape.moveLeft(at.left() == 0 ? 0 : whole.right() - square + 1);
        shape.moveTop(at.top() == 0 ? 0 : whole.bottom() - square + 1);
        painter.setClipRect(at);
        painter.drawRoundedRect(QRectF(shape), m_radius, m_radius);
    }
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
    circle.moveCenter(QRectF(rect()).center());
    painter.drawEllipse(circle);
    const QPointF c = circle.center();
    constexpr qreal kArm = 4;
    painter.drawLine(c + QPointF(-kArm, -kArm), c + QPointF(kArm, kArm));
    painter.drawLine(c + QPointF(kArm, -kArm), c + QPointF(-kArm, kArm));
}

} // namespace vn
