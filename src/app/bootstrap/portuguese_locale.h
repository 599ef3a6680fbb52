#pragma once

class QApplication;

namespace vn {

// Makes pt_BR the default locale and installs Qt's own Portuguese (Brazil) texts. Call before the
// first widget is made. False when Qt's translation file could not be loaded.
bool installPortugueseLocale(QApplication &app);

} // namespace vn
