#pragma once

#include "app_design_system/tokens/app_theme.h"

#include <QObject>

namespace vn {

// Runs `recompute` on `context` each time another theme is put in force (until context goes).
// Elements call it once when built, after computing their colours for the theme in force.
template<typename Context, typename Function>
QMetaObject::Connection onThemeChanged(Context *context, Function recompute)
{
    return QObject::connect(&CurrentTheme::instance(), &CurrentTheme::changed, context,
        [recompute = std::move(recompute)](const AppTheme &) { recompute(); });
}

} // namespace vn
