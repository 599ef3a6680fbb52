/*
 * Keeps the process-wide theme mode and builds an application palette for a given mode. Toggling
 * goes through the shared notifier, which only emits changed(); the palette changes when
 * applyThemeMode runs.
 */
#include "app/core/theme_provider.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

namespace vn {

void ThemeModeNotifier::setValue(ThemeMode value)
{
    if (m_value == value)
        return;
    // Stored before the signal, so a directly connected slot that reads value() sees the new mode.
    m_value = value;
    emit changed();
}

void applyThemeMode(ThemeMode mode)
{
    // Page background and primary colour of each theme; the design-system tokens take over here.
    const bool dark = mode == ThemeMode::Dark;
    // Starts from the style's standard palette, not the current one, so roles left unset below
    // carry nothing over from the previous theme.
    QPalette palette = QApplication::style()->standardPalette();
    const QColor page = dark ? QColor(0x36, 0x36, 0x36) : QColor(0xF2, 0xF2, 0xF2);
    const QColor text = dark ? QColor(Qt::white) : QColor(Qt::black);
    const QColor primary = dark ? QColor(Qt::white) : QColor(0x23, 0x73, 0xC5);
    // Without a colour group, setColor fills active, inactive and disabled alike.
    palette.setColor(QPalette::Window, page);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, dark ? QColor(0x1A, 0x1A, 0x1A) : QColor(Qt::white));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, page);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, primary);
    palette.setColor(QPalette::HighlightedText, dark ? QColor(Qt::black) : QColor(Qt::white));
    QApplication::setPalette(palette);
}

} // namespace vn

vn::ThemeModeNotifier &ThemeProvider::themeMode()
{
    static vn::ThemeModeNotifier notifier;
    return notifier;
}

bool ThemeProvider::isDarkMode()
{
    return themeMode().value() == vn::ThemeMode::Dark;
}

void ThemeProvider::toggleTheme()
{
    themeMode().setValue(isDarkMode() ? vn::ThemeMode::Light : vn::ThemeMode::Dark);
}
