#include "app_design_system/modules/global/atoms/app_image_render_atom.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>

namespace vn {

struct AppImageRenderAtom::Prefit
{
    QSize size;
    qreal ratio = 0;
    std::mutex mutex;
    std::condition_variable done;
    bool started = false;
    bool abandoned = false;
    bool finished = false;
    QImage image;
};

AppImageRenderAtom::AppImageRenderAtom(Params params, QWidget *parent)
    : QWidget(parent), m_params(params)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

AppImageRenderAtom::~AppImageRenderAtom()
{
    if (m_prefit) {
        const std::lock_guard lock(m_prefit->mutex);
        m_prefit->abandoned = true;
    }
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
    else
        startPrefit();
}

void AppImageRenderAtom::startPrefit()
{
    const QSize wanted = size();
    const qreal ratio = devicePixelRatioF();
    if (wanted.isEmpty() || (wanted == m_fittedSize && ratio == m_fittedRatio))
        return;
    if (m_prefit) {
        if (m_prefit->size == wanted && m_prefit->ratio == ratio)
            return;
        const std::lock_guard lock(m_prefit->mutex);
        m_prefit->abandoned = true;
    }
    auto job = std::make_shared<Prefit>();
    job->size = wanted;
    job->ratio = ratio;
    m_prefit = job;
    // Before the larger decodes waiting for a thread: the paint may be waiting for this one.
    QThreadPool::globalInstance()->start(
        [job, image = m_params.image, fit = fit()] {
            {
                const std::lock_guard lock(job->mutex);
                if (job->abandoned)
                    return;
                job->started = true;
            }
            QImage fitted = image.fittedImage(job->size, fit, job->ratio);
            const std::lock_guard lock(job->mutex);
            job->image = std::move(fitted);
            job->finished = true;
            job->done.notify_all();
        },
        1);
}

// The fit started at the layout when it is for this size: waited for when under way, else made
// here (its worker, once free, skips it).
QPixmap AppImageRenderAtom::prefitted(QSize size, qreal ratio)
{
    const std::shared_ptr<Prefit> job = std::exchange(m_prefit, nullptr);
    if (!job)
        return m_params.image.image(size, fit(), ratio);
    std::unique_lock lock(job->mutex);
    if (job->size != size || job->ratio != ratio || !job->started) {
        job->abandoned = true;
        lock.unlock();
        return m_params.image.image(size, fit(), ratio);
    }
    job->done.wait(lock, [&job] { return job->finished; });
    return QPixmap::fromImage(std::move(job->image));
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
                    [self, fitted = std::move(fitted), wanted, ratio]() mutable {
                        if (self)
                            self->takeFit(std::move(fitted), wanted, ratio);
                    },
                    Qt::QueuedConnection);
            }
        });
}

void AppImageRenderAtom::takeFit(QImage fitted, QSize size, qreal ratio)
{
    if (size != m_pendingSize || ratio != m_pendingRatio)
        return; // a newer size is on its way
    m_pendingSize = QSize();
    m_fitted = QPixmap::fromImage(std::move(fitted));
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
        m_fitted = prefitted(size(), ratio);
        m_fittedSize = size();
        m_fittedRatio = ratio;
    }
    m_drawn = false;
    if (m_fitted.isNull())
        return;
    QPainter painter(this);
    if (current || !m_params.decodeInBackground) {
        painter.drawPixmap(0, 0, m_fitted);
        m_drawn = true;
        m_drawnSize = size();
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_fitted);
}

} // namespace vn
