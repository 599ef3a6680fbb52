/*
 * Registers itself with QDesktopServices as the handler for file URLs, which is process-wide and
 * calls its target by method name.
 */
#include "support/file_opener.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QTest>

namespace vn::test {

FileOpener::FileOpener()
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

void FileOpener::refuse()
{
    // The missing method is only noticed when a URL is opened. ignoreMessage covers one warning
    // and fails the test if none comes, so each refuse() goes with one openUrl.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "noApplication");
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("No such method.*noApplication")));
}

void FileOpener::accept()
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

FileOpener::~FileOpener()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

} // namespace vn::test
