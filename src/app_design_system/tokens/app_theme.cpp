#include "app_design_system/tokens/app_theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace vn {

namespace {

QPalette makePalette(const ThemeColors &c)
{
    const QColor base = c.surface;
    const QColor button = c.settingsBox;
    // Derives the bevel shades (light, mid, dark, shadow) from the button and window colours.
    QPalette p(button, c.pageBackground);
    p.setColor(QPalette::Window, c.pageBackground);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, c.settingsBox);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::PlaceholderText, palette::slate);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::BrightText, palette::white);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    p.setColor(QPalette::Link, c.primary);
    p.setColor(QPalette::LinkVisited, c.primary);
    p.setColor(QPalette::ToolTipBase, c.tooltipBubble);
    p.setColor(QPalette::ToolTipText, c.text);
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, palette::slate);
    return p;
}

// Whether every pixel of image is opaque.
bool isOpaque(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) != 255)
                return false;
        }
    }
    return true;
}

// Fusion with the theme's tool tip: a plain bubble without a border, its text 8 px from the edges.
class AppStyle : public QProxyStyle
{
public:
    AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override
    {
        if (element == PE_PanelTipLabel) {
            painter->fillRect(option->rect, option->palette.toolTipBase());
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    // Fusion draws a scroll bar's gradients anew at every paint (0.3 ms for a tall one): each look
    // of a bar is drawn once into a pixmap, which it covers whole, and copied from there.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
        QPainter *painter, const QWidget *widget) const override
    {
        const auto *bar = control == CC_ScrollBar
            ? qstyleoption_cast<const QStyleOptionSlider *>(option)
            : nullptr;
        if (!bar || bar->rect.isEmpty() || painter->transform().type() > QTransform::TxTranslate) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QString key = QStringLiteral("vn-scrollbar|%1x%2|%3|%4|%5|%6|%7|%8|%9")
                          .arg(bar->rect.width())
                          .arg(bar->rect.height())
                          .arg(int(bar->orientation))
                          .arg(bar->minimum)
                          .arg(bar->maximum)
                          .arg(bar->pageStep)
                          .arg(bar->sliderPosition)
                          .arg(int(bar->upsideDown))
                          .arg(int(bar->direction))
            + QStringLiteral("|%1|%2|%3|%4|")
                  .arg(int(bar->state))
                  .arg(int(bar->subControls))
                  .arg(int(bar->activeSubControls))
                  .arg(dpr);
        // Every widget holds a palette of its own: the bar is told by its colours.
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            key += QString::number(bar->palette.color(QPalette::ColorRole(role)).rgba(), 16)
                + QLatin1Char(',');
        QPixmap pixmap;
        if (!QPixmapCache::find(key, &pixmap)) {
            pixmap = QPixmap((QSizeF(bar->rect.size()) * dpr).toSize());
            pixmap.setDevicePixelRatio(dpr);
            pixmap.fill(Qt::transparent);
            QStyleOptionSlider placed = *bar;
            placed.rect.moveTopLeft(QPoint(0, 0));
            QPainter drawn(&pixmap);
            QProxyStyle::drawComplexControl(control, &placed, &drawn, widget);
            drawn.end();
            // Opaque, the copy is a plain one instead of a blend.
            const QImage image = pixmap.toImage();
            if (isOpaque(image)) {
                pixmap = QPixmap::fromImage(image.convertToFormat(QImage::Format_RGB32));
                pixmap.setDevicePixelRatio(dpr);
            }
            QPixmapCache::insert(key, pixmap);
        }
        painter->drawPixmap(bar->rect.topLeft(), pixmap);
    }

    int pixelMetric(
        PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        // A tip label's margin is one more than this.
        if (metric == PM_ToolTipLabelFrameWidth)
            return 7;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Pages and drawers fill their background from their own palette: the theme's colour for the
// role, kept over whatever palette their parent passes down.
void setThemeBackground(QWidget *widget, const AppTheme &theme)
{
    const bool drawer = widget->property(kDrawerProperty).toBool();
    QPalette palette = widget->palette();
    palette.setColor(
        QPalette::Window, drawer ? theme.colors.drawerBackground : theme.colors.pageBackground);
    palette.setColor(QPalette::WindowText, theme.colors.text);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void markWith(QWidget *widget, const char *property)
{
    widget->setProperty(property, true);
    setThemeBackground(widget, currentTheme());
}

} // namespace

AppTheme makeAppTheme(
    QString name, Brightness brightness, const ThemeColors &colors, PageTransition pageTransition)
{
    return AppTheme {
        .name = std::move(name),
        .brightness = brightness,
        .colors = colors,
        .textTheme = AppTypography::textTheme,
        .pageTransition = pageTransition,
        .palette = makePalette(colors),
    };
}

void markAsPage(QWidget *widget)
{
    markWith(widget, kPageProperty);
}

void markAsDrawer(QWidget *widget)
{
    markWith(widget, kDrawerProperty);
}

CurrentTheme::CurrentTheme() : m_theme(appLightTheme()) { }

CurrentTheme &CurrentTheme::instance()
{
    static CurrentTheme current;
    return current;
}

const AppTheme &currentTheme()
{
    return CurrentTheme::instance().theme();
}

void applyTheme(QApplication &app, const AppTheme &theme)
{
    if (!dynamic_cast<AppStyle *>(app.style()))
        app.setStyle(new AppStyle);
    const QFont font = theme.textTheme.bodyMedium.font();
    if (QApplication::font() != font)
        QApplication::setFont(font);
    QApplication::setPalette(theme.palette);
    // The widgets get the new palette through posted events: delivered now, every one has it before
    // anything below repaints or recomputes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);

    CurrentTheme &current = CurrentTheme::instance();
    const bool switched = current.m_theme.name != theme.name;
    current.m_theme = theme;
    if (switched) {
        for (QWidget *widget : QApplication::allWidgets()) {
            if (widget->property(kPageProperty).toBool()
                || widget->property(kDrawerProperty).toBool())
                setThemeBackground(widget, theme);
        }
        emit current.changed(current.m_theme);
    }
}

const vn::AppTheme &appLightTheme()
{
#if defined(Q_OS_WIN) || defined(Q_OS_ANDROID)
    constexpr auto kTransition = vn::PageTransition::SlideFromRight;
#else
    constexpr auto kTransition = vn::PageTransition::Default;
#endif
    static const vn::AppTheme theme = vn::makeAppTheme(
        QStringLiteral("light"), vn::Brightness::Light, vn::kLightColors, kTransition);
    return theme;
}

const vn::AppTheme &appDarkTheme()
{
    static const vn::AppTheme theme = vn::makeAppTheme(
        QStringLiteral("dark"), vn::Brightness::Dark, vn::kDarkColors, vn::PageTransition::Default);
    return theme;
}

} // namespace vn
