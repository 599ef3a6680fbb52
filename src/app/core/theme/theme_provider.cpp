/*
 * Keeps one process-wide theme mode and turns a given mode into the application's theme. Storing a
 * mode only emits changed(), so the look follows when applyThemeMode is called as well.
 */
#include "app/core/theme/theme_provider.h"

#include "app_design_system/tokens/app_theme.h"

#include <QApplication>

namespace vn {

void ThemeModeNotifier::setValue(ThemeMode value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit changed();
}

void applyThemeMode(ThemeMode mode)
{
    // Null without an application object or when it is not a QApplication; the call then does
    // nothing.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    applyTheme(*app, mode == ThemeMode::Dark ? appDarkTheme() : appLightTheme());
}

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

} // namespace vn
