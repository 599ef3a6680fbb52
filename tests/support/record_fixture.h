#pragma once

#include "shared/json/json.h"

#include <QString>

namespace vn::test {

// The JSON file tests/fixtures/<relativePath>, keys in file order. Throws when it is missing.
vn::Json loadFixture(const QString &relativePath);

// The same object with every value replaced by null (keys and their order kept).
vn::Json nullValues(const vn::Json &object);

} // namespace vn::test
