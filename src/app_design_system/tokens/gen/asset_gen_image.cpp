#include "app_design_system/tokens/gen/asset_gen_image.h"

#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QThreadPool>
#include <QtMath>

#include <mutex>

namespace vn {

namespace {

std::mutex decodesMutex;
QHash<QString, int> decodes;

void countDecode(const QString &file)
{
    const std::lock_guard lock(decodesMutex);
    ++decodes[file];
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
        if (pixmap.load(file))
            QPixmapCache::insert(file, pixmap);
    }
    return pixmap;
}

void AssetGenImage::warmUp() const
{
    // The decoder is a plug-in loaded at its first use: reading the header loads it.
    QThreadPool::globalInstance()->start([file = resourcePath()] { QImageReader(file).size(); });
}

QSize AssetGenImage::size() const
{
    return QImageReader(resourcePath()).size();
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
    const QSize own = reader.size();
    if (own.isEmpty())
        return empty();
    const vn::FittedRects rects = vn::fitBox(QSizeF(own), QRectF(QPointF(), QSizeF(pixels)), fit);
    const QRect shown = rects.source.toAlignedRect() & QRect(QPoint(), own);
    const QSize drawn = rects.destination.size().toSize();
    if (shown.isEmpty() || drawn.isEmpty())
        return empty();
    reader.setClipRect(shown);
    reader.setScaledSize(drawn);
    countDecode(file);
    QImage part = reader.read();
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
