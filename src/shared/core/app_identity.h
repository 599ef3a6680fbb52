#pragma once

namespace vn {

// Sets the application and organisation names that the standard folders are derived from
// (the store lives in QStandardPaths::AppDataLocation). Call right after creating the application.
void setApplicationIdentity();

} // namespace vn
