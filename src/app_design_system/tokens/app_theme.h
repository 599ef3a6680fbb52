#pragma once

#include "app_design_system/tokens/app_palette.h"
#include "app_design_system/tokens/app_typography.h"

#include <QObject>
#include <QPalette>
#include <QString>

class QApplication;
class QWidget;

namespace vn {

enum class Brightness { Light, Dark };

// How a page opened by the navigator enters the window.
enum class PageTransition {
    Default, // shown at once
    SlideFromRight, // the new page slides in from the right
};

// One complete theme. Built once (appLightTheme(), appDarkTheme()) and never changed.
// Design-system elements read `brightness`, `colors` and `textTheme`; applyTheme() installs
// `palette` on the application.
struct AppTheme
{
    QString name; // "light" or "dark"
    Brightness brightness;
    ThemeColors colors;
    TextTheme textTheme;
    PageTransition pageTransition;
    QPalette palette;

    bool isDark() const { return brightness == Brightness::Dark; }
};

// Builds a theme from its colour roles.
AppTheme makeAppTheme(
    QString name, Brightness brightness, const ThemeColors &colors, PageTransition pageTransition);

// Dynamic properties of the marked widgets: a widget marked as a page fills the page background,
// one marked as a drawer the drawer background.
inline constexpr char kPageProperty[] = "vnPage";
inline constexpr char kDrawerProperty[] = "vnDrawer";

// Marks `widget` as a page (or a side drawer) so that it paints the background of the theme in
// force, also after a switch.
void markAsPage(QWidget *widget);
void markAsDrawer(QWidget *widget);

// The theme in force for the whole application. Elements that pick colours from the theme
// read theme() when they paint and connect to changed() (or handle QEvent::PaletteChange) to
// repaint after a switch.
class CurrentTheme : public QObject
{
    Q_OBJECT
public:
    static CurrentTheme &instance();
    const AppTheme &theme() const { return m_theme; }

signals:
    // Emitted after the application palette and the marked backgrounds have been replaced.
    void changed(const vn::AppTheme &theme);

private:
    CurrentTheme();
    friend void applyTheme(QApplication &app, const AppTheme &theme);
    AppTheme m_theme;
};

// The theme in force: appLightTheme() until applyTheme() installs another.
const AppTheme &currentTheme();

// Installs `theme` on the whole application while widgets are open: the Fusion style (the one
// that honours a palette on every platform; tool tips drawn as plain bubbles), the theme's palette
// and body medium as the default font; then makes it the current theme and, when it differs from
// the previous one, emits CurrentTheme::changed.
void applyTheme(QApplication &app, const AppTheme &theme);

// The two themes of the application, built on first read and kept for the whole run.
const vn::AppTheme &appLightTheme();
const vn::AppTheme &appDarkTheme();

} // namespace vn
