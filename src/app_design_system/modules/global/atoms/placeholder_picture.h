#pragma once

#include <QPixmap>

namespace vn {

// The picture of a product that has none, for the theme in force: the placeholder asset, and in a
// dark theme the same drawing toned down onto the page colour (its lines stay lighter than its
// ground), so that it does not glare among the dark tiles.
QPixmap placeholderPicture();

} // namespace vn
