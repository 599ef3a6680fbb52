#pragma once

#include "shared/tracking/tracking_report.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vn {

// Fatal signals (SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS) write a crash report file into a folder;
// the next start turns each file into a report. The handler is async-signal-safe: every text it
// writes is prepared at installation. An exception that escapes to std::terminate leaves its type
// and text in the file as well.
bool installCrashHandler(const QString &folder, const QString &release);
void uninstallCrashHandler();

// Crash report files of earlier runs in a folder, oldest first.
QStringList crashReportFiles(const QString &folder);

// Reads one crash report file; nothing when it holds no crash.
std::optional<TrackingReport> readCrashReport(const QString &filePath);

} // namespace vn
