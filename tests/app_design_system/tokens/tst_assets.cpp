/*
 * Checks the generated image accessors against the files in the Qt resources, mostly by drawing
 * them and looking at the pixels that result. Vector icons are looked up by path, rendered at
 * several sizes and tints, and measured with a pixel scan that gives the painted area and any
 * stray colour. Rasters are checked for presence, listing and size, and the box fitting is checked
 * both as plain rectangles and on a real picture. Paths in the accessors have no ":/" prefix, so
 * the tests add or strip it when they turn to the resource files.
 */
#include "app_design_system/tokens/gen/assets.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QtTest>

#include <algorithm>

using namespace vn;

using namespace Qt::StringLiterals;

namespace {

// Result of one pixel scan. An image with nothing painted leaves both counts at 0 and the bounds
// null.
struct Coverage
{
    int painted = 0; // pixels with any coverage
    int otherColour = 0; // painted pixels whose colour is not the expected one
    QRect bounds; // where the painted pixels are
};

// Scans every pixel of a copy of the image. Without a valid expected colour the colour test is off
// and otherColour stays 0, so only painted and bounds mean anything then.
Coverage coverage(const QImage &source, const QColor &expected = {})
{
    // This format is not premultiplied, so a half-transparent edge pixel of a tinted icon still
    // shows the tint itself. Premultiplied, its channels would be about halved and count as
    // another colour.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Coverage c;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 0)
                continue;
            ++c.painted;
            c.bounds |= QRect(x, y, 1, 1);
            // Recovering a colour from premultiplied 8-bit channels loses precision as alpha
            // falls. Just above 64, one stored step is worth about 255 / 65 = 3.9, so rounding by
            // half a step stays within the tolerance of 2. Fainter pixels are counted as painted
            // but their colour is not judged.
            if (expected.isValid() && qAlpha(p) > 64
                && (qAbs(qRed(p) - expected.red()) > 2 || qAbs(qGreen(p) - expected.green()) > 2
                    || qAbs(qBlue(p) - expected.blue()) > 2))
                ++c.otherColour;
        }
    }
    return c;
}

// Returns a pointer into the accessor list itself, or null if no entry has this path. The list is
// bound by reference, since a pointer into a local copy would dangle on return.
const SvgGenImage *findVector(const QString &path)
{
    const auto &all = vn::Assets::icons::vectors;
    const auto it = std::find_if(
        all.begin(), all.end(), [&](const SvgGenImage &image) { return image.path == path; });
    return it == all.end() ? nullptr : &*it;
}

} // namespace

class TestAssets : public QObject
{
    Q_OBJECT

private slots:
    void vectorIcons_data()
    {
        QTest::addColumn<QString>("path");
        const char *names[] = { "add", "arrow-down", "arrow-up", "bank_slip", "bar_code", "board",
            "cancel", "cards", "checkout", "credit_card", "document", "dollar-sign", "dropdown",
            "general", "half", "history", "join", "keys", "locker_closed", "locker_open", "money",
            "moon", "other", "person", "pix", "printer", "refresh", "search", "settings", "startup",
            "sun", "tables", "ticket", "trash", "update_shape", "weigth" };
        // Each name must match its file name exactly: "add" becomes "assets/icons/add.svg", which
        // is both the resource path and the key for findVector.
        for (const char *name : names)
            QTest::newRow(name) << u"assets/icons/"_s + QLatin1StringView(name) + u".svg"_s;
    }

    // Each listed icon is in the resource, has an accessor, sits on the 24 grid and tints to a
    // single colour.
    void vectorIcons()
    {
        QFETCH(QString, path);
        QVERIFY(QFile::exists(u":/"_s + path));
        const SvgGenImage *icon = findVector(path);
        // QVERIFY leaves the function when it fails, so the pointer is not null below.
        QVERIFY(icon);
        QCOMPARE(icon->size(), QSizeF(24, 24));

        const QPixmap own = icon->svg();
        QCOMPARE(own.size(), QSize(24, 24));
        QVERIFY(coverage(own.toImage()).painted > 20);

        const QColor red(0xE6, 0x51, 0x00);
        const QPixmap tinted = icon->svg({ .width = 15, .height = 15, .colorFilter = red });
        QCOMPARE(tinted.size(), QSize(15, 15));
        const Coverage c = coverage(tinted.toImage(), red);
        // A blank pixmap would also have no pixel of another colour, so some paint is required
        // before that count says anything.
        QVERIFY(c.painted > 10);
        QCOMPARE(c.otherColour, 0);
    }

    // No icon file exists without an accessor.
    void everyIconFileIsListed()
    {
        QDirIterator files(u":/assets/icons"_s, { u"*.svg"_s }, QDir::Files);
        int count = 0;
        while (files.hasNext()) {
            // Drops the ":/" prefix: ":/assets/icons/add.svg" becomes "assets/icons/add.svg", the
            // form the accessors hold.
            const QString path = files.next().mid(2);
            QVERIFY2(findVector(path), qPrintable(path));
            ++count;
        }
        // Once each file is known to have an accessor, an entry too many, such as one without a
        // file or one listed twice, still makes the counts differ.
        QCOMPARE(count, int(vn::Assets::icons::vectors.size()));
    }

    void rasters_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("hasAccessor");
        QTest::newRow("logo") << u"assets/icons/vatro_logo.png"_s << true;
        QTest::newRow("login background") << u"assets/images/login-1.jpeg"_s << true;
        QTest::newRow("placeholder") << u"assets/images/placeholder.png"_s << true;
        QTest::newRow("line background") << u"assets/images/line_background.jpg"_s << false;
    }

    void rasters()
    {
        QFETCH(QString, path);
        QFETCH(bool, hasAccessor);
        QVERIFY(QFile::exists(u":/"_s + path));
        const auto &all = vn::Assets::rasters;
        const bool listed = std::any_of(
            all.begin(), all.end(), [&](const AssetGenImage &image) { return image.path == path; });
        QCOMPARE(listed, hasAccessor);
        // A raster outside the list is checked against its path constant instead. This names
        // lineBackground directly, so another row with false would need its own comparison.
        if (!hasAccessor)
            QCOMPARE(vn::Assets::images::lineBackground, path);
        const QPixmap image = AssetGenImage { path }.image();
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= 256 && image.height() >= 256);
    }

    void svgSizing_data()
    {
        QTest::addColumn<std::optional<qreal>>("width");
        QTest::addColumn<std::optional<qreal>>("height");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QRect>("square"); // where the fitted 24 x 24 grid lands, in pixels
        const std::optional<qreal> none;
        QTest::newRow("own size") << none << none << 1.0 << QSize(24, 24) << QRect(0, 0, 24, 24);
        QTest::newRow("15 by 15") << std::optional<qreal>(15) << std::optional<qreal>(15) << 1.0
                                  << QSize(15, 15) << QRect(0, 0, 15, 15);
        // The missing width is taken from the icon, 24. The scale is the smaller of 24 / 24 and 12
        // / 24, so the grid becomes 12 pixels wide and starts at (24 - 12) / 2 = 6.
        QTest::newRow("only height: own width, centred")
            << none << std::optional<qreal>(12) << 1.0 << QSize(24, 12) << QRect(6, 0, 12, 12);
        QTest::newRow("wide box: centred") << std::optional<qreal>(40) << std::optional<qreal>(20)
                                           << 1.0 << QSize(40, 20) << QRect(10, 0, 20, 20);
        // Width and height are logical: 15 at ratio 2 gives 30 device pixels, and the square is
        // given in device pixels too.
        QTest::newRow("device pixel ratio 2")
            << std::optional<qreal>(15) << std::optional<qreal>(15) << 2.0 << QSize(30, 30)
            << QRect(0, 0, 30, 30);
    }

    void svgSizing()
    {
        QFETCH(std::optional<qreal>, width);
        QFETCH(std::optional<qreal>, height);
        QFETCH(qreal, dpr);
        QFETCH(QSize, pixels);
        QFETCH(QRect, square);
        // The half disc reaches from 2 to 22 on the 24 grid.
        const QPixmap pixmap = vn::Assets::icons::half.svg(
            { .width = width, .height = height, .devicePixelRatio = dpr });
        QCOMPARE(pixmap.size(), pixels);
        QCOMPARE(pixmap.devicePixelRatio(), dpr);
        const QRect bounds = coverage(pixmap.toImage()).bounds;
        // Pixels per grid unit. In the row with only a height, the square is 12 wide, so a unit is
        // 0.5 and the disc should run from 6 + 1 = 7 to 6 + 11 = 17.
        const qreal unit = square.width() / 24.0;
        QVERIFY2(qAbs(bounds.left() - (square.left() + 2 * unit)) <= 1.0,
            qPrintable(QString::number(bounds.left())));
        // QRect::right() is the last column inside, one less than the edge, hence the + 1. The
        // tolerance of one pixel leaves room for antialiased edges.
        QVERIFY(qAbs(bounds.right() + 1 - (square.left() + 22 * unit)) <= 1.0);
        QVERIFY(qAbs(bounds.top() - (square.top() + 2 * unit)) <= 1.0);
        QVERIFY(qAbs(bounds.bottom() + 1 - (square.top() + 22 * unit)) <= 1.0);
    }

    void iconRendersAtAnySize()
    {
        const QColor blue(0x23, 0x73, 0xC5);
        const QIcon icon = vn::Assets::icons::search.icon(blue);
        const QPixmap small = icon.pixmap(QSize(32, 32));
        QCOMPARE(small.size(), QSize(32, 32));
        const Coverage c = coverage(small.toImage(), blue);
        QVERIFY(c.painted > 30);
        QCOMPARE(c.otherColour, 0);
        // Same logical size as before, but ratio 2 must give twice the pixels each way.
        const QPixmap sharp = icon.pixmap(QSize(32, 32), 2.0);
        QCOMPARE(sharp.size(), QSize(64, 64));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);

        QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so it is cleared before its painted pixels are
        // counted.
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        vn::Assets::icons::search.paint(painter, QRectF(10, 10, 20, 20), blue);
        painter.end();
        const QRect bounds = coverage(canvas).bounds;
        QVERIFY(QRect(10, 10, 20, 20).contains(bounds));
        // A tiny drawing would also lie inside the box, so the width shows that the icon was
        // scaled up to it.
        QVERIFY(bounds.width() > 12);
    }

    void missingFiles()
    {
        const SvgGenImage vector { u"assets/icons/absent.svg" };
        QVERIFY(vector.svg().isNull());
        // An explicit size must not turn a missing file into a blank 15 by 15 pixmap.
        QVERIFY(vector.svg({ .width = 15, .height = 15 }).isNull());
        const AssetGenImage raster { u"assets/images/absent.png" };
        QVERIFY(raster.image().isNull());
        QImage canvas(10, 10, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        vector.paint(painter, QRectF(0, 0, 10, 10), Qt::red);
        raster.paint(painter, QRectF(0, 0, 10, 10));
        painter.end();
        QCOMPARE(coverage(canvas).painted, 0);
    }

    void fitBox_data()
    {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QRectF>("box");
        // The fit is carried as an int and cast back to BoxFit in the test.
        QTest::addColumn<int>("fit");
        QTest::addColumn<QRectF>("source");
        QTest::addColumn<QRectF>("destination");
        const QSizeF wide(200, 100), small(40, 20);
        const QRectF box(0, 0, 100, 100);
        using F = vn::BoxFit;
        QTest::newRow("fill") << wide << box << int(F::Fill) << QRectF(0, 0, 200, 100) << box;
        // The scale is the smaller of 100 / 200 and 100 / 100, so the picture becomes 100 by 50
        // with a band of (100 - 50) / 2 = 25 above it. In an offset box the same band is added to
        // the box's top: 10 + 25 = 35.
        QTest::newRow("contain") << wide << box << int(F::Contain) << QRectF(0, 0, 200, 100)
                                 << QRectF(0, 25, 100, 50);
        QTest::newRow("contain, offset box") << wide << QRectF(10, 10, 100, 100) << int(F::Contain)
                                             << QRectF(0, 0, 200, 100) << QRectF(10, 35, 100, 50);
        // The larger scale, 1, is used here, so only 100 of the 200 columns fit and the source is
        // cropped from (200 - 100) / 2 = 50. The destination stays the whole box.
        QTest::newRow("cover") << wide << box << int(F::Cover) << QRectF(50, 0, 100, 100) << box;
        QTest::newRow("fit width")
            << wide << box << int(F::FitWidth) << QRectF(0, 0, 200, 100) << QRectF(0, 25, 100, 50);
        QTest::newRow("fit height")
            << wide << box << int(F::FitHeight) << QRectF(50, 0, 100, 100) << box;
        QTest::newRow("none, larger")
            << wide << box << int(F::None) << QRectF(50, 0, 100, 100) << box;
        QTest::newRow("none, smaller")
            << small << box << int(F::None) << QRectF(0, 0, 40, 20) << QRectF(30, 40, 40, 20);
        QTest::newRow("scale down, larger")
            << wide << box << int(F::ScaleDown) << QRectF(0, 0, 200, 100) << QRectF(0, 25, 100, 50);
        // Scale down never enlarges: the small picture keeps its size and is centred at (100 - 40)
        // / 2 = 30 and (100 - 20) / 2 = 40. Contain, in the next row, scales the same picture by
        // 2.5.
        QTest::newRow("scale down, smaller")
            << small << box << int(F::ScaleDown) << QRectF(0, 0, 40, 20) << QRectF(30, 40, 40, 20);
        QTest::newRow("contain, smaller: enlarged")
            << small << box << int(F::Contain) << QRectF(0, 0, 40, 20) << QRectF(0, 25, 100, 50);
    }

    void fitBox()
    {
        QFETCH(QSizeF, picture);
        QFETCH(QRectF, box);
        QFETCH(int, fit);
        QFETCH(QRectF, source);
        QFETCH(QRectF, destination);
        const vn::FittedRects rects = vn::fitBox(picture, box, vn::BoxFit(fit));
        QCOMPARE(rects.source, source);
        QCOMPARE(rects.destination, destination);
    }

    // A wide picture contained in a square leaves bands above and below; covered, it fills it.
    void imageInBox()
    {
        const AssetGenImage &login = vn::Assets::images::login1;
        const QImage contained = login.image(QSize(90, 90), vn::BoxFit::Contain).toImage();
        QCOMPARE(contained.size(), QSize(90, 90));
        // Alpha tells band from picture. Row 2 lies in the band only if the picture, scaled to a
        // width of 90, is at most 84 high, so a nearly square replacement would fail here.
        QCOMPARE(qAlpha(contained.pixel(45, 2)), 0);
        QCOMPARE(qAlpha(contained.pixel(45, 45)), 255);
        const QImage covered = login.image(QSize(90, 90), vn::BoxFit::Cover).toImage();
        QCOMPARE(qAlpha(covered.pixel(45, 2)), 255);
        QCOMPARE(qAlpha(covered.pixel(1, 88)), 255);
    }
};

// QPixmap needs a running GUI application, which this main creates before the tests start.
QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
