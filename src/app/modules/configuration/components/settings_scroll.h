#pragma once

class QScrollArea;
class QVBoxLayout;

namespace vn {

// A frameless vertical scroll area over the background beneath it, around a column it makes: the
// column's layout is returned in `column`, with no margins of its own.
QScrollArea *settingsScroll(QVBoxLayout **column);

} // namespace vn
