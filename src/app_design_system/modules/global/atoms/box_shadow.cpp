/*
 * Paints a blurred rounded box and keeps the result in the application's pixmap cache. On a miss,
 * the shape is drawn into an alpha mask with room around it, softened by repeated box blurs, and
 * used to cut the shadow out of a plain sheet of colour. The same sigma sets both the blur and the
 * padding, so the two must change together.
 */
#include "app_design_system/modules/global/atoms/box_shadow.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QtMath>

namespace vn {

namespace {

qreal sigmaOf(qreal blur)
{
    // A blur of 4 gives about 2.81; zero or less gives 0, which leaves the edge sharp.
    return blur > 0 ? blur * 0.57735 + 0.5 : 0;
}

// One pass of a running-sum box blur of radius r over the alpha channel, along rows or columns.
void boxBlur(QImage &image, int r, bool horizontal)
{
    const int w = image.width(), h = image.height();
    const int lines = horizontal ? h : w, length = horizontal ? w : h;
    // The pass writes back into the image, so it sums from a copy of the line; otherwise blurred
    // values would feed into later sums.
    QList<int> source(length);
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> uchar & {
            return horizontal ? image.scanLine(line)[i] : image.scanLine(i)[line];
        };
        for (int i = 0; i < length; ++i)
            source[i] = at(i);
        int sum = 0;
        // Pixels beyond the ends count as transparent.
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < length) ? source[i] : 0;
        const int window = 2 * r + 1;
        for (int i = 0; i < length; ++i) {
            at(i) = uchar(sum / window);
            // Slides the window one step: with r = 1, going from pixel 0 to pixel 1 adds source[2]
            // and drops nothing.
            const int in = i + r + 1, out = i - r;
            sum += (in < length ? source[in] : 0) - (out >= 0 ? source[out] : 0);
        }
    }
}

} // namespace

qreal shadowExtent(qreal blur, qreal spread)
{
    // Blur 4 and spread 2 reach 9 + 2 = 11.
    return qCeil(3 * sigmaOf(blur)) + spread;
}

void paintBoxShadow(QPainter &painter, const QRectF &box, qreal radius, const QColor &color,
    qreal blur, qreal spread)
{
    const qreal sigma = sigmaOf(blur);
    const int pad = qCeil(3 * sigma);
    const QRectF shape = box.adjusted(-spread, -spread, spread, spread);
    const QSize size(qCeil(shape.width()) + 2 * pad, qCeil(shape.height()) + 2 * pad);
    // The position is not part of the key, so a box that moves reuses its picture.
    const QString key = QStringLiteral("vn-shadow|%1x%2|%3|%4|%5|%6")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(color.name(QColor::HexArgb))
                            .arg(blur)
                            .arg(spread);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        QImage alpha(size, QImage::Format_Alpha8);
        alpha.fill(0);
        {
            QPainter p(&alpha);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(
                QRectF(pad, pad, shape.width(), shape.height()), radius + spread, radius + spread);
            p.fillPath(path, Qt::black);
        }
        // Three box passes of width sqrt(4 sigma^2 + 1) come close to the Gaussian.
        const int r = qMax(0, qRound((qSqrt(4 * sigma * sigma + 1) - 1) / 2));
        // Sigma 2.81 gives r = 2, a window of 5 pixels. A radius of 0 skips the blur.
        for (int pass = 0; pass < 3 && r > 0; ++pass) {
            boxBlur(alpha, r, true);
            boxBlur(alpha, r, false);
        }
        QImage tinted(size, QImage::Format_ARGB32_Premultiplied);
        tinted.fill(color);
        {
            QPainter p(&tinted);
            // Keeps the colour in proportion to the mask's alpha.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, alpha);
        }
        pixmap = QPixmap::fromImage(tinted);
        QPixmapCache::insert(key, pixmap);
    }
    painter.drawPixmap(QPointF(shape.left() - pad, shape.top() - pad), pixmap);
}

} // namespace vn
