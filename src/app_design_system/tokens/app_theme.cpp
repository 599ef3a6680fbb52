#include "app_design_system/tokens/app_theme.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace vn {

namespace {

QString css(const QColor &color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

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

QString makeStyleSheet(const ThemeColors &c)
{
    return QStringLiteral(
        "QMainWindow, QDialog, QWidget[%1=\"true\"] {"
        " background-color: %3; color: %4; }\n"
        "QWidget[%2=\"true\"] { background-color: %5; color: %4; }\n"
        "QToolTip { background-color: %6; color: %4; border: none; padding: 8px; }\n"
        "QLineEdit, QTextEdit, QPlainTextEdit, QAbstractItemView {"
        " selection-background-color: %7; selection-color: %8; }\n")
        .arg(QLatin1StringView(kPageProperty), QLatin1StringView(kDrawerProperty),
            css(c.pageBackground), css(c.text), css(c.drawerBackground), css(c.tooltipBubble),
            css(c.primary), css(c.onPrimary));
}

void markWith(QWidget *widget, const char *property)
{
    widget->setProperty(property, true);
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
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
        .styleSheet = makeStyleSheet(colors),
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
    // Once a style sheet is set, style() is the sheet's wrapper and reports no name: remember the
    // Fusion style installed here instead of asking.
    static QPointer<QStyle> fusion;
    if (!fusion || (!app.style()->inherits("QStyleSheetStyle") && app.style() != fusion)) {
        fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        app.setStyle(fusion);
    }
    const QFont font = theme.textTheme.bodyMedium.font();
    if (QApplication::font() != font)
        QApplication::setFont(font);
    QApplication::setPalette(theme.palette);
    if (app.styleSheet() != theme.styleSheet)
        app.setStyleSheet(theme.styleSheet);

    CurrentTheme &current = CurrentTheme::instance();
    const bool switched = current.m_theme.name != theme.name;
    current.m_theme = theme;
    if (switched)
        emit current.changed(current.m_theme);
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
