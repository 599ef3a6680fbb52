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
    if (!m_ownSize)
        m_ownSize = m_params.image.size();
    return m_ownSize->isValid() ? *m_ownSize : QSize(0, 0);
}

void AppImageRenderAtom::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    if (m_fittedSize != size() || m_fittedRatio != ratio) {
        m_fitted
            = m_params.image.image(size(), m_params.fit.value_or(vn::BoxFit::ScaleDown), ratio);
        m_fittedSize = size();
        m_fittedRatio = ratio;
    }
    if (m_fitted.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_fitted);
}

} // namespace vn
