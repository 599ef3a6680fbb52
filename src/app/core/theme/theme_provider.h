#pragma once

#include <QObject>

namespace vn {

enum class ThemeMode { Light, Dark };

// Holds the theme mode; changed() follows every change of value.
class ThemeModeNotifier : public QObject
{
    Q_OBJECT
public:
    ThemeMode value() const { return m_value; }
    void setValue(ThemeMode value);

signals:
    void changed();

private:
    ThemeMode m_value = ThemeMode::Light;
};

// Puts the theme of mode into force for the whole application. The one place where the application
// root applies a theme.
void applyThemeMode(ThemeMode mode);

// The process-wide theme mode, light when the program starts. The caller stores the choice.
class ThemeProvider
{
public:
    static vn::ThemeModeNotifier &themeMode();
    static bool isDarkMode();
    static void toggleTheme();
};

} // namespace vn
