#include "app_design_system/tokens/gen/asset_gen_image.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QThreadPool>
#include <QtMath>

#include <chrono>
#include <future>
#include <mutex>
#include <optional>

namespace vn {

namespace {

std::mutex decodesMutex;
QHash<QString, int> decodes;

void countDecode(const QString &file)
{
    const std::lock_guard lock(decodesMutex);
    ++decodes[file];
}

// Whole pictures decoded ahead (warmUp), each for the one next fit of its file.
std::mutex aheadMutex;
QHash<QString, std::shared_future<QImage>> decodedAhead;

// Takes the picture decoded ahead of `file`, if any: waited for when `wanted`, otherwise dropped.
std::optional<QImage> takeDecodedAhead(const QString &file, bool wanted)
{
    std::shared_future<QImage> ahead;
    {
        const std::lock_guard lock(aheadMutex);
        const auto found = decodedAhead.constFind(file);
        if (found == decodedAhead.cend())
            return std::nullopt;
        ahead = *found;
        decodedAhead.erase(found);
    }
    if (!wanted)
        return std::nullopt;
    // A fit on the only worker could wait for a decode that never gets a worker.
    if (ahead.wait_for(std::chrono::seconds(0)) != std::future_status::ready
        && QThreadPool::globalInstance()->maxThreadCount() < 2)
        return std::nullopt;
    return ahead.get();
}

// Reads the file as the format its suffix names, and only so: a reader that detects the format
// first loads every image-format plug-in to ask each about the file (about 1.5 ms on the thread
// that reads first, the start-up's main thread among them).
void readAsNamed(QImageReader &reader)
{
    reader.setFormat(QFileInfo(reader.fileName()).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
}

QRectF centred(const QSizeF &size, const QRectF &within)
{
    return QRectF(within.x() + (within.width() - size.width()) / 2,
        within.y() + (within.height() - size.height()) / 2, size.width(), size.height());
}

} // namespace

FittedRects fitBox(const QSizeF &picture, const QRectF &box, BoxFit fit)
{
    const QSizeF out = box.size();
    QSizeF source = picture;
    QSizeF destination = out;
    if (picture.isEmpty() || out.isEmpty())
        return { QRectF(QPointF(), picture), centred(QSizeF(), box) };
    switch (fit) {
    case BoxFit::Fill:
        break;
    case BoxFit::Contain:
        destination = picture.scaled(out, Qt::KeepAspectRatio);
        break;
    case BoxFit::Cover:
        source = out.scaled(picture, Qt::KeepAspectRatio);
        break;
    case BoxFit::FitWidth:
        source = QSizeF(
            picture.width(), qMin(picture.height(), out.height() * picture.width() / out.width()));
        destination = QSizeF(out.width(), source.height() * out.width() / picture.width());
        break;
    case BoxFit::FitHeight:
        source = QSizeF(
            qMin(picture.width(), out.width() * picture.height() / out.height()), picture.height());
        destination = QSizeF(source.width() * out.height() / picture.height(), out.height());
        break;
    case BoxFit::None:
        source = picture.boundedTo(out);
        destination = source;
        break;
    case BoxFit::ScaleDown:
        destination = picture.scaled(out, Qt::KeepAspectRatio).boundedTo(picture);
        break;
    }
    return { centred(source, QRectF(QPointF(), picture)), centred(destination, box) };
}

QString AssetGenImage::resourcePath() const
{
    return QStringLiteral(":/") + path;
}

QPixmap AssetGenImage::image() const
{
    const QString file = resourcePath();
    QPixmap pixmap;
    if (!QPixmapCache::find(file, &pixmap)) {
        countDecode(file);
        QImageReader reader(file);
        readAsNamed(reader);
        pixmap = QPixmap::fromImage(reader.read());
        if (!pixmap.isNull())
            QPixmapCache::insert(file, pixmap);
    }
    return pixmap;
}

void AssetGenImage::warmUp() const
{
    const QString file = resourcePath();
    auto decoded = std::make_shared<std::promise<QImage>>();
    {
        const std::lock_guard lock(aheadMutex);
        if (decodedAhead.contains(file))
            return;
        decodedAhead.insert(file, decoded->get_future().share());
    }
    QThreadPool::globalInstance()->start([file, decoded] {
        countDecode(file);
        QImageReader reader(file);
        readAsNamed(reader);
        decoded->set_value(reader.read());
    });
}

QSize AssetGenImage::size() const
{
    QImageReader reader(resourcePath());
    readAsNamed(reader);
    return reader.size();
}

QPixmap AssetGenImage::image(const QSize &box, vn::BoxFit fit, qreal devicePixelRatio) const
{
    return QPixmap::fromImage(fittedImage(box, fit, devicePixelRatio));
}

QImage AssetGenImage::fittedImage(const QSize &box, vn::BoxFit fit, qreal devicePixelRatio) const
{
    const QSize pixels(
        qCeil(box.width() * devicePixelRatio), qCeil(box.height() * devicePixelRatio));
    if (pixels.isEmpty())
        return {};
    auto empty = [&pixels, devicePixelRatio] {
        QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
        out.setDevicePixelRatio(devicePixelRatio);
        out.fill(Qt::transparent);
        return out;
    };

    // Only the part shown is decoded, at the size it is drawn (a JPEG scales while it decodes).
    const QString file = resourcePath();
    QImageReader reader(file);
    readAsNamed(reader);
    const QSize own = reader.size();
    if (own.isEmpty())
        return empty();
    const vn::FittedRects rects = vn::fitBox(QSizeF(own), QRectF(QPointF(), QSizeF(pixels)), fit);
    const QRect shown = rects.source.toAlignedRect() & QRect(QPoint(), own);
    const QSize drawn = rects.destination.size().toSize();
    if (shown.isEmpty() || drawn.isEmpty())
        return empty();
    QImage part;
    // The reader decodes the part at its own size, then scales it smoothly, unless it is drawn at
    // half its size or less (then decoded at a half, a quarter...): from a whole picture decoded
    // ahead, the part cut and scaled the same way is the same picture.
    const bool fullScale = shown.width() / drawn.width() < 2 && shown.height() / drawn.height() < 2;
    const std::optional<QImage> whole = takeDecodedAhead(file, fullScale);
    if (whole && whole->size() == own) {
        part = whole->copy(shown);
        if (part.size() != drawn)
            part = part.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        reader.setClipRect(shown);
        reader.setScaledSize(drawn);
        countDecode(file);
        part = reader.read();
    }
    if (part.isNull())
        return empty();
    part.setDevicePixelRatio(devicePixelRatio);
    // An opaque part that fills the box is the fit itself.
    if (!part.hasAlphaChannel() && part.size() == pixels
        && rects.destination == QRectF(QPointF(), QSizeF(pixels)))
        return part;
    QImage out = empty();
    QPainter painter(&out);
    painter.drawImage(rects.destination.topLeft() / devicePixelRatio, part);
    return out;
}

int AssetGenImage::decodeCount() const
{
    const std::lock_guard lock(decodesMutex);
    return decodes.value(resourcePath());
}

void AssetGenImage::paint(QPainter &painter, const QRectF &box, vn::BoxFit fit) const
{
    const QPixmap picture = image();
    if (picture.isNull())
        return;
    const vn::FittedRects rects = vn::fitBox(QSizeF(picture.size()), box, fit);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rects.destination, picture, rects.source);
    painter.restore();
}

} // namespace vn
