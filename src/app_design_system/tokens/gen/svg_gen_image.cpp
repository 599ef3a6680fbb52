/*
 * Turns SVG resources into pixmaps at the exact size and pixel ratio asked for, optionally in one
 * colour. Painting and icons both end in svg(), which looks in QPixmapCache first and calls
 * render() on a miss. An icon reaches it through an engine that holds a copy of the asset and its
 * tint. The cache and the unlocked table of sizes are shared by all assets, so these calls belong
 * on the GUI thread.
 */
#include "app_design_system/tokens/gen/svg_gen_image.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QtMath>

namespace vn {

namespace {

QPixmap render(const QString &file, QSizeF box, const std::optional<QColor> &colorFilter, qreal dpr)
{
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return {};
    const QSizeF own(renderer.defaultSize());
    const QSize pixels(qCeil(box.width() * dpr), qCeil(box.height() * dpr));
    if (pixels.isEmpty() || own.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image it draws on is moved away.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 48 x 24 picture in 36 x 36 pixels becomes 36 x 18, placed at (0, 9).
        const QSizeF fitted = own.scaled(QSizeF(pixels), Qt::KeepAspectRatio);
        const QPointF topLeft(
            (pixels.width() - fitted.width()) / 2, (pixels.height() - fitted.height()) / 2);
        renderer.render(&painter, QRectF(topLeft, fitted));
        // Source-in multiplies the fill by the alpha already drawn, so transparent pixels stay
        // transparent and smoothed edges stay smooth.
        if (colorFilter) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), *colorFilter);
        }
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

class TintedSvgIconEngine : public QIconEngine
{
public:
    TintedSvgIconEngine(SvgGenImage image, std::optional<QColor> colorFilter)
        : m_image(image), m_colorFilter(colorFilter)
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        m_image.paint(*painter, rect, m_colorFilter);
    }

    // The ratio stays at its default of 1, so a 32 x 32 request gives 32 x 32 pixels. Mode and
    // state are ignored: a disabled icon looks the same here.
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return m_image.svg({ .width = qreal(size.width()),
            .height = qreal(size.height()),
            .colorFilter = m_colorFilter });
    }

    QIconEngine *clone() const override { return new TintedSvgIconEngine(m_image, m_colorFilter); }

private:
    SvgGenImage m_image;
    std::optional<QColor> m_colorFilter;
};

} // namespace

QString SvgGenImage::resourcePath() const
{
    return QStringLiteral(":/") + path;
}

QSizeF SvgGenImage::size() const
{
    // Read from the file once: an icon asks for its size each time it is made.
    static QHash<QString, QSizeF> known;
    const QString file = resourcePath();
    if (const auto found = known.constFind(file); found != known.cend())
        return *found;
    QSvgRenderer renderer(file);
    // A failure is remembered too, as an empty size, and is not tried again in this process.
    const QSizeF size = renderer.isValid() ? QSizeF(renderer.defaultSize()) : QSizeF();
    known.insert(file, size);
    return size;
}

QPixmap SvgGenImage::svg(const vn::SvgOptions &options) const
{
    const QString file = resourcePath();
    // Every input that changes the pixels must be in the key. An untinted add.svg at 24 x 24 and
    // ratio 1 gives "vn-svg|:/assets/icons/add.svg|24|24||1".
    const QString key
        = QStringLiteral("vn-svg|%1|%2|%3|%4|%5")
              .arg(file, options.width ? QString::number(*options.width) : QString(),
                  options.height ? QString::number(*options.height) : QString(),
                  options.colorFilter ? options.colorFilter->name(QColor::HexArgb) : QString())
              .arg(options.devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QSizeF box(options.width.value_or(0), options.height.value_or(0));
    // Each missing dimension is filled in by itself, without keeping proportions: width 24 for a
    // 48 x 48 picture gives a 24 x 48 box, with the picture drawn 24 x 24 in its middle.
    if (!options.width || !options.height) {
        const QSizeF own = size();
        box = QSizeF(options.width.value_or(own.width()), options.height.value_or(own.height()));
    }
    pixmap = render(file, box, options.colorFilter, options.devicePixelRatio);
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void SvgGenImage::paint(
    QPainter &painter, const QRectF &box, const std::optional<QColor> &colorFilter) const
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = svg({ .width = box.width(),
        .height = box.height(),
        .colorFilter = colorFilter,
        .devicePixelRatio = dpr });
    if (!pixmap.isNull())
        painter.drawPixmap(box.topLeft(), pixmap);
}

QIcon SvgGenImage::icon(const std::optional<QColor> &colorFilter) const
{
    // QIcon takes ownership of the engine.
    return QIcon(new TintedSvgIconEngine(*this, colorFilter));
}

} // namespace vn
