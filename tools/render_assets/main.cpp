// Usage: render_assets [output.png]
// Draws every vector icon (light and dark theme tints, at 48, 24 and 15 pixels) and every raster
// image onto one sheet.
#include "app_design_system/tokens/app_fonts.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

using namespace vn;

namespace {

// Six columns of 150 pixels make each theme's half of the sheet 900 pixels wide.
constexpr int kColumns = 6;
constexpr int kCellWidth = 150;
constexpr int kCellHeight = 110;

QString fileName(QStringView path)
{
    return QFileInfo(path.toString()).fileName();
}

// Fills the cells row by row. With six columns, icon 8 falls in column 2 of row 1, so its cell
// starts 300 pixels right of and 110 below the corner of the area. Nothing is clipped, so the
// caller must pass an area tall enough for all rows.
void drawIcons(QPainter &painter, const QRect &area, const vn::AppTheme &theme)
{
    painter.fillRect(area, theme.colors.pageBackground);
    painter.setFont(theme.textTheme.labelSmall.font());
    const auto &icons = vn::Assets::icons::vectors;
    for (int i = 0; i < int(icons.size()); ++i) {
        const QRect cell(area.x() + (i % kColumns) * kCellWidth,
            area.y() + (i / kColumns) * kCellHeight, kCellWidth, kCellHeight);
        const SvgGenImage &icon = icons[size_t(i)];
        // The three sizes sit side by side with their centres at about 36 pixels from the top of
        // the cell; the smallest takes the primary colour instead of the text colour.
        icon.paint(painter, QRectF(cell.x() + 12, cell.y() + 12, 48, 48), theme.colors.text);
        icon.paint(painter, QRectF(cell.x() + 76, cell.y() + 24, 24, 24), theme.colors.text);
        icon.paint(painter, QRectF(cell.x() + 112, cell.y() + 28, 15, 15), theme.colors.primary);
        painter.setPen(theme.colors.text);
        painter.drawText(
            QRect(cell.x(), cell.y() + 72, cell.width(), 24), Qt::AlignCenter, fileName(icon.path));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the application object, which reads the variable when constructed.
    // Offscreen lets the tool run without a display; a platform already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Qt's font database needs the application object, so fonts load after it.
    vn::loadFonts();
    const QString output
        = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("asset-sheet.png");

    // Rounds up so that a partly filled last row gets its space: 13 icons give (13 + 5) / 6 = 3
    // rows.
    const int rows = (int(vn::Assets::icons::vectors.size()) + kColumns - 1) / kColumns;
    const int half = kColumns * kCellWidth;
    const int iconsHeight = rows * kCellHeight;
    const int rasterHeight = 180;
    QImage sheet(half * 2, iconsHeight + rasterHeight, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    drawIcons(painter, QRect(0, 0, half, iconsHeight), appLightTheme());
    drawIcons(painter, QRect(half, 0, half, iconsHeight), appDarkTheme());

    const AssetGenImage rasters[] = { vn::Assets::icons::vatroLogo, vn::Assets::images::login1,
        vn::Assets::images::placeholder, AssetGenImage { vn::Assets::images::lineBackground } };
    // Four images share the 1800 pixels, 450 each.
    const int width = sheet.width() / int(std::size(rasters));
    painter.setFont(AppTypography::textTheme.labelMedium.font());
    for (int i = 0; i < int(std::size(rasters)); ++i) {
        const QRect cell(i * width, iconsHeight, width, rasterHeight);
        painter.fillRect(cell, i % 2 ? QColor(0xDDDDDD) : QColor(0xEEEEEE));
        const AssetGenImage &image = rasters[i];
        // The picture keeps the area from 10 to 146 pixels down the 180 pixel cell; the caption
        // takes the last 30, starting at 150.
        image.paint(painter, QRectF(cell.adjusted(10, 10, -10, -34)), vn::BoxFit::Contain);
        const QSize size = image.image().size();
        painter.setPen(Qt::black);
        painter.drawText(cell.adjusted(0, rasterHeight - 30, 0, 0), Qt::AlignCenter,
            QStringLiteral("%1 %2x%3")
                .arg(fileName(image.path))
                .arg(size.width())
                .arg(size.height()));
    }
    // Painting ends here so that the image is finished before it is written.
    painter.end();
    // The format follows the suffix of the file name, so an unknown suffix fails here just as an
    // unwritable path does.
    if (!sheet.save(output)) {
        QTextStream(stderr) << "could not write " << output << '\n';
        return 1;
    }
    QTextStream(stdout) << output << '\n';
    return 0;
}
