/*
 * Loads product pictures and paints them, or a placeholder, into a widget. The constructor
 * finishes at once for an absent path, a local file or a picture already in QPixmapCache;
 * otherwise it starts fetch(), which awaits fetchPicture() and finishes the same way, through
 * setPicture() or usePlaceholder(). The constructor and fetchPicture() must build the same
 * "vn-image:" key, or the early lookup would miss. A settled() emitted during construction reaches
 * no listener, so look at state() before waiting for it.
 */
#include "app/global_widgets/app_image_widget.h"

#include "app/data/global_notifier.h"
#include "app_design_system/modules/global/atoms/placeholder_picture.h"
#include "shared/data/http_client.h"

#include <QNetworkDiskCache>
#include <QPainter>
#include <QPixmapCache>
#include <QStandardPaths>

namespace vn {

namespace {

constexpr qint64 kDiskCacheBytes = 200LL * 1024 * 1024;

// Holds the image client for as long as the application lives: its network layer goes with it.
class ImageClientHolder : public QObject
{
public:
    explicit ImageClientHolder(QObject *parent)
        : QObject(parent), client(std::make_shared<HttpClient>())
    {
        auto *cache = new QNetworkDiskCache;
        cache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
            + QStringLiteral("/images"));
        cache->setMaximumCacheSize(kDiskCacheBytes);
        client->setCache(cache);
        client->setMaxReplyBytes(kMaxImageBytes);
    }

    std::shared_ptr<HttpClient> client;
};

} // namespace

std::shared_ptr<HttpClient> imageClient()
{
    // As a child of qApp the holder is deleted with it, and the QPointer then reads null instead
    // of dangling.
    static QPointer<ImageClientHolder> holder;
    if (!holder)
        holder = new ImageClientHolder(qApp);
    return holder->client;
}

QCoro::Task<QPixmap> fetchPicture(QString url)
{
    const QString key = QStringLiteral("vn-image:") + url;
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        co_return picture;
    try {
        // The temporary shared_ptr lives to the end of the full expression, so the client outlasts
        // the suspension.
        picture.loadFromData(co_await imageClient()->getBytes(url));
    } catch (const Error &) {
        co_return QPixmap();
    }
    // A failed or unreadable picture is not stored, so the next request tries again.
    if (!picture.isNull())
        QPixmapCache::insert(key, picture);
    co_return picture;
}

AppImageWidget::AppImageWidget(
    std::optional<QString> image, std::optional<vn::BoxFit> fit, QWidget *parent)
    : QWidget(parent), m_image(std::move(image)), m_fit(fit)
{
    if (!m_image || m_image->isEmpty()) {
        usePlaceholder();
        return;
    }
    if (globalNotifier().isLocalImages) {
        QPixmap file(*m_image);
        if (file.isNull())
            usePlaceholder();
        else
            setPicture(file);
        return;
    }
    QPixmap cached;
    if (QPixmapCache::find(QStringLiteral("vn-image:") + *m_image, &cached)) {
        setPicture(cached);
        return;
    }
    // The request can outlast the widget, so the coroutine gets a QPointer and its own copy of the
    // URL.
    fetch(QPointer<AppImageWidget>(this), *m_image);
}

QCoro::Task<void> AppImageWidget::fetch(QPointer<AppImageWidget> self, QString url)
{
    const QPixmap picture = co_await fetchPicture(std::move(url));
    if (!self)
        co_return;
    if (picture.isNull())
        self->usePlaceholder();
    else
        self->setPicture(picture);
}

void AppImageWidget::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    m_state = State::Loaded;
    update();
    emit settled();
}

void AppImageWidget::usePlaceholder()
{
    m_picture = vn::placeholderPicture();
    m_state = State::Placeholder;
    update();
    emit settled();
}

void AppImageWidget::paintEvent(QPaintEvent *)
{
    // The placeholder follows the theme in force.
    if (m_state == State::Placeholder)
        m_picture = vn::placeholderPicture();
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const vn::BoxFit fit
        = m_state == State::Placeholder ? vn::BoxFit::Cover : m_fit.value_or(vn::BoxFit::ScaleDown);
    const vn::FittedRects r = vn::fitBox(m_picture.deviceIndependentSize(), QRectF(rect()), fit);
    // The fitted source is in device-independent units, but drawPixmap() takes pixmap pixels: at
    // ratio 2 a 200x100 pixmap measures 100x50, and a full source of that size scales back to
    // 200x100.
    painter.drawPixmap(r.destination, m_picture,
        QRectF(r.source.topLeft() * m_picture.devicePixelRatio(),
            r.source.size() * m_picture.devicePixelRatio()));
}

} // namespace vn
