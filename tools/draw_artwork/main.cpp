// Usage: draw_artwork <assets folder>
// Draws the application's raster artwork and writes it into the assets folder:
//   icons/vatro_logo.png, images/login-1.jpeg, images/placeholder.png, images/line_background.jpg
// The drawing is deterministic (fixed random seed), so running it again gives the same pictures.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTextStream>
#include <QtMath>

namespace {

const QColor kBlue(0x23, 0x73, 0xC5);
const QColor kInk(0x1A, 0x1A, 0x1A);

// Round caps reach half the pen's width past an end point, so the V in drawLogo(), whose arms
// start at y 196 under a pen of 36, shows from y 178.
QPen roundPen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QImage canvas(int width, int height, const QColor &fill)
{
    // A new QImage has undefined pixels, so the fill has to come before any painting. The format
    // keeps alpha, which the logo needs for the clear area outside its tile.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// A rounded blue tile holding a white plate ring with a "V" inside it.
QImage drawLogo()
{
    QImage image = canvas(512, 512, Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient tile(0, 0, 512, 512);
    tile.setColorAt(0, kBlue.lighter(115));
    tile.setColorAt(1, kBlue.darker(140));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(16, 16, 480, 480), 112, 112);

    p.setBrush(Qt::NoBrush);
    // A pen straddles its outline: radius 158 with width 24 paints from 146 to 170 around the
    // centre. The fainter ring below paints from 114 to 122, which leaves a gap of 24.
    p.setPen(roundPen(Qt::white, 24));
    p.drawEllipse(QPointF(256, 256), 158, 158);
    p.setPen(roundPen(QColor(255, 255, 255, 110), 8));
    p.drawEllipse(QPointF(256, 256), 118, 118);

    // The arms end 64 to either side of the centre line x = 256. The farthest painted point is
    // about 106 from the centre (88 plus half the pen), so the letter stays inside the inner ring,
    // which starts at 114.
    QPainterPath v;
    v.moveTo(192, 196);
    v.lineTo(256, 326);
    v.lineTo(320, 196);
    p.setPen(roundPen(Qt::white, 36));
    p.drawPath(v);
    return image;
}

// An evening dining room out of focus: a dark gradient with warm and blue light discs.
QImage drawLoginBackground()
{
    QImage image = canvas(1920, 1080, kInk);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient base(0, 0, 1920, 1080);
    base.setColorAt(0, QColor(0x12, 0x2B, 0x47));
    base.setColorAt(0.55, QColor(0x1C, 0x1F, 0x26));
    base.setColorAt(1, kInk);
    p.fillRect(image.rect(), base);

    // Each disc takes five values from this one sequence (two for the centre, then radius, colour
    // and alpha). Adding, dropping or reordering a draw changes the discs that follow.
    QRandomGenerator random(20240611);
    const QColor lights[] = { QColor(0xF5, 0xA6, 0x23), QColor(0xFF, 0xD5, 0x8A),
        kBlue.lighter(150), QColor(0xF3, 0x4D, 0x4D) };
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 70; ++i) {
        // Centres lie from y 200 to below 960 and radii from 20 to below 130, so discs stay
        // between y 70 and 1090 but may run over the left and right edges.
        const QPointF centre(random.bounded(1920.0), 200 + random.bounded(760.0));
        const qreal radius = 20 + random.bounded(110.0);
        // The cast selects the int overload of bounded(), which gives an index from 0 to 3. The
        // colour is a copy, so the alpha changes below leave the array alone.
        QColor color = lights[random.bounded(int(std::size(lights)))];
        QRadialGradient disc(centre, radius);
        // Alpha runs from 0.10 to just under 0.32. It holds to 70 percent of the radius and then
        // falls to zero at the rim: a disc of radius 100 is even up to 70 and fades over the last
        // 30.
        color.setAlphaF(0.10f + float(random.bounded(0.22)));
        disc.setColorAt(0, color);
        disc.setColorAt(0.7, color);
        color.setAlpha(0);
        disc.setColorAt(1, color);
        p.setBrush(disc);
        p.drawEllipse(centre, radius, radius);
    }

    // Painted last so that it darkens the discs too. It is clear up to 575 from the centre; a
    // corner, about 1101 away, gets an alpha of about 156.
    QRadialGradient vignette(QPointF(960, 540), 1150);
    vignette.setColorAt(0.5, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0, 0, 0, 170));
    p.fillRect(image.rect(), vignette);
    return image;
}

// A plate between a fork and a knife, in grey on a light tile.
QImage drawPlaceholder()
{
    QImage image = canvas(512, 512, QColor(0xEC, 0xEC, 0xEC));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor grey(0xB4, 0xB4, 0xB4);
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(grey, 14));
    p.drawEllipse(QPointF(256, 256), 112, 112);
    p.setPen(roundPen(grey, 6));
    p.drawEllipse(QPointF(256, 256), 74, 74);

    // The cutlery mirrors around the plate: the fork's axis x = 104 and the knife's x = 408 are
    // both 152 from the centre, and both end at y 362.
    p.setPen(roundPen(grey, 12));
    // Fork: three tines over a handle.
    for (int x : { 86, 104, 122 })
        p.drawLine(QPointF(x, 150), QPointF(x, 220));
    QPainterPath neck;
    neck.moveTo(86, 220);
    // The curve reaches only halfway to its control point, y 235 in the middle. The handle starts
    // at 240 and its round cap reaches up to 234, so the two strokes join.
    neck.quadTo(104, 250, 122, 220);
    p.drawPath(neck);
    p.drawLine(QPointF(104, 240), QPointF(104, 362));
    // Knife: a blade rounded on its cutting side, then a handle.
    QPainterPath blade;
    blade.moveTo(408, 150);
    // The cutting side bulges to x 432 at its middle. The straight line drawn after it is both the
    // back of the blade and the handle.
    blade.cubicTo(440, 180, 440, 240, 408, 262);
    p.drawPath(blade);
    p.drawLine(QPointF(408, 150), QPointF(408, 362));
    return image;
}

// Thin flowing lines over a dark ground.
QImage drawLineBackground()
{
    QImage image = canvas(1920, 1080, kInk);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 36; ++i) {
        // Lines start 38 apart, from y -120 to 1210, and each drops about 422 across the width.
        // The amplitude swings between 35 and 85, and the growing phase shifts the wave a little
        // from one line to the next.
        const qreal baseY = -120 + i * 38.0;
        const qreal amplitude = 60 + 25 * qSin(i * 0.7);
        const qreal phase = i * 0.18;
        QPainterPath line;
        for (int x = 0; x <= 1920; x += 8) {
            const qreal y = baseY + x * 0.22 + amplitude * qSin(x / 310.0 + phase);
            // A path begins at the origin, so without moveTo() for the first point each line would
            // get a stray stroke from the top left corner. The last step lands exactly on x =
            // 1920.
            if (x == 0)
                line.moveTo(x, y);
            else
                line.lineTo(x, y);
        }
        QColor color = i % 6 == 0 ? kBlue : QColor(0x5A, 0x5A, 0x5A);
        color.setAlpha(i % 6 == 0 ? 150 : 70);
        p.setPen(QPen(color, i % 6 == 0 ? 2.5 : 1.5));
        p.drawPath(line);
    }
    return image;
}

bool write(const QImage &image, const QString &path, int quality = -1)
{
    // The match is case sensitive: a path ending in ".JPG" would skip the conversion below.
    const bool jpeg
        = path.endsWith(QLatin1StringView(".jpeg")) || path.endsWith(QLatin1StringView(".jpg"));
    // JPEG has no alpha channel. Both JPEG pictures start from an opaque fill, so the conversion
    // loses nothing visible.
    const QImage out = jpeg ? image.convertToFormat(QImage::Format_RGB32) : image;
    // With no format given, Qt picks the encoder from the file's suffix; quality -1 means the
    // encoder's default.
    if (out.save(path, nullptr, quality))
        return true;
    QTextStream(stderr) << "could not write " << path << '\n';
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform plugin is chosen while the application object is constructed, so this must come
    // first. A value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: draw_artwork <assets folder>\n";
        return 2;
    }
    const QDir assets(QString::fromLocal8Bit(argv[1]));
    // mkpath() also creates the assets folder itself and succeeds if the folder is already there.
    // A folder that could not be made shows up as a failed write below.
    assets.mkpath(QStringLiteral("icons"));
    assets.mkpath(QStringLiteral("images"));
    // The chain stops at the first failure: later pictures are neither drawn nor written, and the
    // exit code is 1.
    const bool ok = write(drawLogo(), assets.filePath(QStringLiteral("icons/vatro_logo.png")))
        && write(drawLoginBackground(), assets.filePath(QStringLiteral("images/login-1.jpeg")), 85)
        && write(drawPlaceholder(), assets.filePath(QStringLiteral("images/placeholder.png")))
        && write(drawLineBackground(),
            assets.filePath(QStringLiteral("images/line_background.jpg")), 85);
    return ok ? 0 : 1;
}
