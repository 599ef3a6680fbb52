/*
 * Paints a dashed line whose dash positions are worked out afresh from the current width at each
 * paint. The colour is also looked up then, so a theme change needs no more than a repaint.
 */
#include "app_design_system/modules/global/atoms/app_dash_divider.h"

#include "app_design_system/modules/global/atoms/theme_listener.h"

#include <QPainter>
#include <QtMath>

namespace vn {

AppDashDivider::AppDashDivider(Params params, QWidget *parent) : QWidget(parent), m_params(params)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(qCeil(m_params.height + 2 * m_params.verticalMargin));
    vn::onThemeChanged(this, [this] { update(); });
}

QList<qreal> AppDashDivider::dashStarts(qreal width)
{
    const int count = qFloor(width / 8);
    QList<qreal> starts;
    if (count <= 0)
        return starts;
    // A single dash has no gap to share out, and the step below would divide by zero.
    if (count == 1)
        return { 0 };
    // The width left over by the dashes is split over the gaps. At width 20 there are 2 dashes and
    // the step is 4 + 12 / 1 = 16, so they start at 0 and 16 and the last ends at 20.
    const qreal step = kDashWidth + (width - count * kDashWidth) / (count - 1);
    for (int i = 0; i < count; ++i)
        starts.append(i * step);
    return starts;
}

void AppDashDivider::setColor(std::optional<QColor> color)
{
    m_params.color = color;
    update();
}

QSize AppDashDivider::sizeHint() const
{
    return QSize(80, qCeil(m_params.height + 2 * m_params.verticalMargin));
}

void AppDashDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor colour = m_params.color.value_or(vn::currentTheme().colors.cardDivider);
    for (const qreal x : dashStarts(width()))
        painter.fillRect(QRectF(x, m_params.verticalMargin, kDashWidth, m_params.height), colour);
}

} // namespace vn
