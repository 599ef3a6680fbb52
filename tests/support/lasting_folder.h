#pragma once

#include <QTemporaryDir>

namespace vn::test {

// A new temporary folder that lives until the test program ends. The application's last turns
// (the requests it aborts as it ends) may still read the store's boxes after a test or fixture
// is over, which would make a removed store folder again.
QTemporaryDir &folderUntilExit();

} // namespace vn::test
