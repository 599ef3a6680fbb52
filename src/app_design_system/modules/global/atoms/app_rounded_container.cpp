#include "app_design_system/modules/global/atoms/app_rounded_container.h"

#include "app_design_system/modules/global/atoms/theme_listener.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vn {

AppRoundedContainer::AppRoundedContainer(QWidget *child, Params params, QWidget *parent)
    : QWidget(parent), m_child(child), m_params(params)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    if (m_child)
        layout->addWidget(m_child, 0, m_params.alignment.value_or(Qt::Alignment()));
    if (m_params.alignment)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    applySize();
    vn::onThemeChanged(this, [this] { update(); });
}

void AppRoundedContainer::applySize()
{
    const QMargins &m = m_params.margin;
    layout()->setContentsMargins(m + m_params.padding);
    if (m_params.width)
        setFixedWidth(*m_params.width + m.left() + m.right());
    if (m_params.height)
        setFixedHeight(*m_params.height + m.top() + m.bottom());
}

void AppRoundedContainer::setColor(std::optional<QColor> color)
{
    m_params.color = color;
    update();
}

void AppRoundedContainer::setBorderColor(std::optional<QColor> color)
{
    m_params.borderColor = color;
    update();
}

void AppRoundedContainer::setFilled(bool filled)
{
    m_params.filled = filled;
    update();
}

void AppRoundedContainer::setPadding(const QMargins &padding)
{
    m_params.padding = padding;
    applySize();
}

std::optional<QColor> AppRoundedContainer::fill() const
{
    if (!m_params.filled)
        return std::nullopt;
    return m_params.color.value_or(vn::currentTheme().colors.containerFill);
}

void AppRoundedContainer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).marginsRemoved(m_params.margin.toMarginsF());
    const qreal r = m_params.radius;
    if (const auto colour = fill()) {
        QPainterPath shape;
        shape.addRoundedRect(box, r, r);
        painter.fillPath(shape, *colour);
    }
    if (m_params.borderColor) {
        QPainterPath outline;
        outline.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        painter.setPen(QPen(*m_params.borderColor, 1));
        painter.drawPath(outline);
    }
}

} // namespace vn
