#pragma once

#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringView>

class QPainter;

namespace vn {

// How a picture fills the box it is drawn in. Pictures are centred in the box.
enum class BoxFit {
    Fill, // stretched to the box, proportions lost
    Contain, // as large as possible while wholly inside the box
    Cover, // as small as possible while covering the box; the overflow is cut
    FitWidth, // the box's width; cut above and below when taller than the box
    FitHeight, // the box's height; cut at the sides when wider than the box
    None, // its own size; cut where larger than the box
    ScaleDown, // as Contain, but never enlarged
};

// The part of the picture shown (in picture coordinates) and where it is drawn (in the box's).
struct FittedRects
{
    QRectF source;
    QRectF destination;
};

FittedRects fitBox(const QSizeF &picture, const QRectF &box, BoxFit fit);

// A raster asset of the application, by its path under the asset root
// ("assets/images/placeholder.png"); the file is read from the resource at ":/" + path.
struct AssetGenImage
{
    QStringView path;

    QString resourcePath() const;

    // The whole picture at its own size (decoded once, pixmap cache); null when missing.
    QPixmap image() const;

    // Decodes the whole picture on a worker thread for its next fit (fittedImage), which then only
    // cuts and scales it: the same picture, ready sooner after the first layout. Once until that
    // fit takes it.
    void warmUp() const;

    // The picture's own size, read from the file's header; invalid when missing.
    QSize size() const;

    // The picture fitted into a box of `box` logical pixels, transparent where it does not reach;
    // only the part shown is decoded, at the size it is drawn.
    QPixmap image(const QSize &box, vn::BoxFit fit = vn::BoxFit::ScaleDown,
        qreal devicePixelRatio = 1.0) const;
    // The same as an image: it may be made on any thread.
    QImage fittedImage(const QSize &box, vn::BoxFit fit = vn::BoxFit::ScaleDown,
        qreal devicePixelRatio = 1.0) const;

    // Paints the picture fitted into `box`.
    void paint(QPainter &painter, const QRectF &box, vn::BoxFit fit = vn::BoxFit::ScaleDown) const;

    // How many times this process has decoded the picture, at any size and on any thread (a decode
    // ahead counts as it begins).
    int decodeCount() const;
};

} // namespace vn
