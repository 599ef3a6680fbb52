// Usage: gallery OUTDIR
// Builds the gallery page once per theme and saves it as OUTDIR/gallery-light.png and
// OUTDIR/gallery-dark.png.
#include "gallery.h"

#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/tokens/app_fonts.h"
#include "app_design_system/tokens/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace vn;

namespace {

constexpr int kPageWidth = 1400;
constexpr int kMargin = 32;

AppTextAtom *heading(const QString &text, const vn::TextStyle &style)
{
    return new AppTextAtom(
        { .text = text, .style = style, .textAlign = Qt::AlignLeft, .maxLines = 1 });
}

// Lays `content` out alone at the page's width, off the screen, and takes its picture.
QPixmap render(QWidget *content)
{
    // The band's layout takes over `content`, so both are deleted on return and only the picture
    // survives.
    std::unique_ptr<QWidget> band(new QWidget);
    // Must be set before show(): the band then goes through showing and layout without a window
    // appearing.
    band->setAttribute(Qt::WA_DontShowOnScreen);
    vn::markAsPage(band.get());
    auto *layout = new QVBoxLayout(band.get());
    layout->setContentsMargins(kMargin, 8, kMargin, 8);
    layout->addWidget(content);
    band->setFixedWidth(kPageWidth);
    band->show();
    QApplication::processEvents();
    // Showing a band can give the focus to one of its widgets. It is taken away before the
    // picture, so that only the samples made by focused() look focused.
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    // Wrapped text makes the height depend on the width, so the height is asked for only once the
    // width is fixed and a first round of events has settled the layout.
    const int height
        = band->hasHeightForWidth() ? band->heightForWidth(kPageWidth) : band->sizeHint().height();
    band->setFixedHeight(std::max(height, band->minimumSizeHint().height()));
    QApplication::processEvents();
    return band->grab();
}

QImage buildPage(const vn::AppTheme &theme)
{
    // The bands are pictured first because the page image needs their total height before it can
    // be created.
    QList<QPixmap> bands;
    bands.append(render(
        heading(QStringLiteral("Galeria (%1)").arg(theme.name), theme.textTheme.headlineSmall)));
    for (const vn::gallery::Section &section : vn::gallery::sections()) {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 16, 0, 0);
        column->setSpacing(12);
        column->addWidget(heading(section.title, theme.textTheme.titleLarge));
        column->addWidget(section.build());
        bands.append(render(box));
    }
    // Bands of 100 and 300 make a page of 464: they are drawn at y 32 and 132 and end at 432,
    // which leaves the same margin of 32 below.
    int height = 2 * kMargin;
    for (const QPixmap &band : bands)
        height += band.height();
    QImage page(kPageWidth, height, QImage::Format_ARGB32_Premultiplied);
    page.fill(theme.colors.pageBackground);
    QPainter painter(&page);
    int y = kMargin;
    for (const QPixmap &band : bands) {
        painter.drawPixmap(0, y, band);
        y += band.height();
    }
    return page;
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to precede the QApplication, which picks its platform plugin on construction. A value
    // from the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc < 2) {
        err << "usage: gallery OUTDIR\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        err << "gallery: cannot create " << out.path() << "\n";
        return 1;
    }
    // Loaded before anything is built, since text is measured as soon as a band is laid out.
    vn::loadFonts();
    for (const vn::AppTheme *theme : { &appLightTheme(), &appDarkTheme() }) {
        // Section builders read currentTheme() while they run, so the theme is applied before the
        // page is built, and the page is built again for each theme.
        vn::applyTheme(app, *theme);
        const QString file = out.filePath(QStringLiteral("gallery-%1.png").arg(theme->name));
        // The first failure ends the run, so a light page that cannot be saved means no dark one.
        // A path is printed only once its file is written.
        if (!buildPage(*theme).save(file)) {
            err << "gallery: cannot write " << file << "\n";
            return 1;
        }
        QTextStream(stdout) << file << "\n";
    }
    return 0;
}
