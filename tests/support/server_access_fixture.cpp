/*
 * Prepares the process for tests that reach the server and records its log messages. The fixture's
 * constructor sets the key file, settings and local store, then calls reset() to refill the client
 * store; log captures share one list and one installed handler.
 */
#include "support/server_access_fixture.h"

#include "app/core/storage/memory.h"
#include "app/core/utils/app_binds.h"
#include "shared/core/installation_settings.h"
#include "shared/data/client_memory.h"
#include "support/lasting_folder.h"
#include "support/sync_wait.h"

namespace vn::test {

namespace {

QStringList g_lines;
QtMessageHandler g_previous = nullptr;
// Live captures: the first installs the handler and the last restores the previous one, so two
// nested captures count 0, 1, 2, 1, 0.
int g_captures = 0;

void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_lines.append(message);
    if (g_previous)
        g_previous(type, context, message);
}

QCoro::Task<void> resetClientStore(QString baseUrl)
{
    // Clearing comes first so nothing of an earlier login remains; the binds are initialised last,
    // once the address and login are stored.
    co_await ClientMemory::remove();
    co_await ClientMemory::write(ClientKeys::baseUrl, baseUrl);
    co_await ClientMemory::write(ClientKeys::usuario, QStringLiteral("SUPERVISOR"));
    co_await ClientMemory::write(ClientKeys::senha, QStringLiteral("1234"));
    co_await ClientMemory::write(ClientKeys::conta, QStringLiteral("vatro_demo"));
    co_await AppBinds::initialize();
}

} // namespace

ServerAccessFixture::ServerAccessFixture() : m_dir(folderUntilExit())
{
    qputenv("VN_SECRET_KEY_FILE", m_dir.filePath(QStringLiteral("secret.key")).toLocal8Bit());
    InstallationSettings settings;
    settings.supervisorUser = QStringLiteral("supervisor");
    settings.supervisorPassword = QStringLiteral("1234");
    InstallationSettings::setCurrent(settings);
    initLocalStore(m_dir.filePath(QStringLiteral("store")));
    reset();
}

void ServerAccessFixture::reset()
{
    m_backoffice.reset();
    syncWait(resetClientStore(m_backoffice.baseUrl()));
}

LogCapture::LogCapture()
{
    // The list is shared, so starting a nested capture also empties the outer one's lines.
    g_lines.clear();
    if (g_captures++ == 0)
        g_previous = qInstallMessageHandler(captureHandler);
}

LogCapture::~LogCapture()
{
    if (--g_captures == 0)
        qInstallMessageHandler(g_previous);
}

QStringList LogCapture::lines() const
{
    return g_lines;
}

void LogCapture::clear()
{
    g_lines.clear();
}

} // namespace vn::test
