/*
 * Hooks Qt's process-wide message handler, a plain function that finds its object through one
 * global pointer, so only one capture may live at a time.
 */
#include "support/log_capture.h"

namespace vn::test {

namespace {
LogCapture *g_capture = nullptr;
}

LogCapture::LogCapture(QString prefix) : m_prefix(std::move(prefix))
{
    g_capture = this;
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    // The old handler returns before the pointer is cleared; the other way round, a message in
    // between would be dropped.
    qInstallMessageHandler(m_previous);
    g_capture = nullptr;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!g_capture)
        return;
    if (message.startsWith(g_capture->m_prefix))
        g_capture->m_lines << message;
    if (g_capture->m_previous)
        g_capture->m_previous(type, context, message);
}

} // namespace vn::test
