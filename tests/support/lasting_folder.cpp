/*
 * Keeps the folders in a static list, through pointers so that returned references survive the
 * vector's growth.
 */
#include "support/lasting_folder.h"

#include <memory>
#include <vector>

namespace vn::test {

QTemporaryDir &folderUntilExit()
{
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    return *folders.emplace_back(std::make_unique<QTemporaryDir>());
}

} // namespace vn::test
