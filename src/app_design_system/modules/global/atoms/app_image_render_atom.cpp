#include "app_design_system/modules/global/atoms/app_image_render_atom.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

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

void AppImageRenderAtom::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Laid out before it is first drawn: the decode starts with the layout.
    if (m_params.decodeInBackground)
        requestFit();
}

void AppImageRenderAtom::requestFit()
{
    const QSize wanted = size();
    const qreal ratio = devicePixelRatioF();
    if (wanted.isEmpty() || (wanted == m_fittedSize && ratio == m_fittedRatio)
        || (wanted == m_pendingSize && ratio == m_pendingRatio))
        return;
    m_pendingSize = wanted;
    m_pendingRatio = ratio;
    QPointer<AppImageRenderAtom> self(this);
    QThreadPool::globalInstance()->start(
        [self, image = m_params.image, fit = fit(), wanted, ratio] {
            QImage fitted = image.fittedImage(wanted, fit, ratio);
            if (QCoreApplication *app = QCoreApplication::instance()) {
                QMetaObject::invokeMethod(
                    app,
                    [self, fitted = std::move(fitted), wanted, ratio] {
                        if (self)
                            self->takeFit(fitted, wanted, ratio);
                    },
                    Qt::QueuedConnection);
            }
        });
}

void AppImageRenderAtom::takeFit(const QImage &fitted, QSize size, qreal ratio)
{
    if (size != m_pendingSize || ratio != m_pendingRatio)
        return; // a newer size is on its way
    m_pendingSize = QSize();
    m_fitted = QPixmap::fromImage(fitted);
    m_fittedSize = size;
    m_fittedRatio = ratio;
    update();
}

void AppImageRenderAtom::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    const bool current = m_fittedSize == size() && m_fittedRatio == ratio;
    if (!current && m_params.decodeInBackground) {
        requestFit();
    } else if (!current) {
        m_fitted = m_params.image.image(size(), fit(), ratio);
        m_fittedSize = size();
        m_fittedRatio = ratio;
    }
    if (m_fitted.isNull())
        return;
    QPainter painter(this);
    if (current || !m_params.decodeInBackground) {
        painter.drawPixmap(0, 0, m_fitted);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_fitted);
}

} // namespace vn
