#include "app_design_system/modules/global/atoms/app_image_render_atom.h"

#include <QPainter>

namespace vn {

AppImageRenderAtom::AppImageRenderAtom(Params params, QWidget *parent)
    : QWidget(parent), m_params(params)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize AppImageRenderAtom::sizeHint() const
{
    const QPixmap picture = m_params.image.image();
    return picture.isNull() ? QSize(0, 0) : picture.deviceIndependentSize().toSize();
}

void AppImageRenderAtom::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_params.image.paint(painter, rect(), m_params.fit.value_or(vn::BoxFit::ScaleDown));
}

} // namespace vn
