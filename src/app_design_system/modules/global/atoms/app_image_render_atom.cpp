#include "app_design_system/modules/global/atoms/app_image_render_atom.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>

namespace vn {

struct AppImageRenderAtom::Fit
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
    abandonFit();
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
    startFit();
}

void AppImageRenderAtom::abandonFit()
{
    if (const std::shared_ptr<Fit> job = std::exchange(m_job, nullptr)) {
        const std::lock_guard lock(job->mutex);
        job->abandoned = true;
    }
}

void AppImageRenderAtom::startFit()
{
    const QSize wanted = size();
    const qreal ratio = devicePixelRatioF();
    if (wanted.isEmpty())
        return;
    if (wanted == m_fittedSize && ratio == m_fittedRatio) {
        abandonFit(); // back to the size drawn: a fit on its way for another is not wanted
        return;
    }
    if (m_job && m_job->size == wanted && m_job->ratio == ratio)
        return;
    // A fit for a size passed through is not decoded unless its worker has begun it already.
    abandonFit();
    auto job = std::make_shared<Fit>();
    job->size = wanted;
    job->ratio = ratio;
    m_job = job;
    const bool deliver = m_params.decodeInBackground;
    QPointer<AppImageRenderAtom> self(this);
    // Before the larger decodes waiting for a thread when a paint may wait for it.
    QThreadPool::globalInstance()->start(
        [job, image = m_params.image, fit = fit(), self, deliver] {
            {
                const std::lock_guard lock(job->mutex);
                if (job->abandoned)
                    return;
                job->started = true;
            }
            QImage fitted = image.fittedImage(job->size, fit, job->ratio);
            {
                const std::lock_guard lock(job->mutex);
                job->image = std::move(fitted);
                job->finished = true;
                job->done.notify_all();
            }
            QCoreApplication *app = QCoreApplication::instance();
            if (deliver && app) {
                QMetaObject::invokeMethod(
                    app,
                    [self, job] {
                        if (self)
                            self->takeFit(job);
                    },
                    Qt::QueuedConnection);
            }
        },
        deliver ? 0 : 1);
}

// The fit started at the layout when it is for this size: waited for when under way, else made
// here (its worker, once free, skips it).
QPixmap AppImageRenderAtom::fitForPaint(QSize size, qreal ratio)
{
    const std::shared_ptr<Fit> job = std::exchange(m_job, nullptr);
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

void AppImageRenderAtom::takeFit(const std::shared_ptr<Fit> &job)
{
    if (job != m_job)
        return; // a newer size is on its way, or a paint took this one
    adopt(std::exchange(m_job, nullptr));
    update();
}

// A worker that has finished posts its fit to the event loop: a paint that comes first (the
// window's first frame, while start-up keeps the loop busy) draws the fit at once instead of a
// frame later.
bool AppImageRenderAtom::takeFinishedFit(QSize size, qreal ratio)
{
    if (!m_job || m_job->size != size || m_job->ratio != ratio)
        return false;
    {
        const std::lock_guard lock(m_job->mutex);
        if (!m_job->finished)
            return false;
    }
    adopt(std::exchange(m_job, nullptr));
    return true;
}

void AppImageRenderAtom::adopt(std::shared_ptr<Fit> job)
{
    // Handed over without a copy: the worker is done with it.
    m_fitted = QPixmap::fromImage(std::move(job->image));
    m_fittedSize = job->size;
    m_fittedRatio = job->ratio;
}

void AppImageRenderAtom::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    bool current = m_fittedSize == size() && m_fittedRatio == ratio;
    if (!current && m_params.decodeInBackground) {
        current = takeFinishedFit(size(), ratio);
        if (!current)
            startFit();
    } else if (!current) {
        m_fitted = fitForPaint(size(), ratio);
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
