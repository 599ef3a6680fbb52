#include "app/core/utils/frame_log.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace vn {

Q_LOGGING_CATEGORY(lcFrames, "vn.frames", QtWarningMsg)

namespace {

QList<FrameWatch *> &watches()
{
    static QList<FrameWatch *> made;
    return made;
}

bool &frameEndPosted()
{
    static bool posted = false;
    return posted;
}

} // namespace

const QLoggingCategory &framesLog()
{
    return lcFrames();
}

bool fillsScreen(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return false;
    const bool fullScreen = window->isFullScreen();
    if (!fullScreen && !window->isMaximized())
        return false;
    const QSize area = fullScreen ? screen->geometry().size() : screen->availableGeometry().size();
    const QSize frame = window->frameGeometry().size();
    return frame.width() >= area.width() && frame.height() >= area.height();
}

FrameWatch::FrameWatch(QWidget *scope, AfterFrame afterFrame)
    : QObject(scope), m_scope(scope), m_afterFrame(std::move(afterFrame))
{
    watches().append(this);
    QCoreApplication::instance()->installEventFilter(this);
}

FrameWatch::~FrameWatch()
{
    watches().removeAll(this);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool FrameWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (m_done || event->type() != QEvent::Paint || !watched->isWidgetType() || !m_scope)
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget->window() != m_scope->window())
        return false;
    // A frame's paints all come in one turn of the loop, and the window is flushed at its end.
    if (!std::exchange(frameEndPosted(), true))
        QTimer::singleShot(0, QCoreApplication::instance(), [] { endFrame(); });
    m_painted.append(widget);
    return false;
}

void FrameWatch::endFrame()
{
    frameEndPosted() = false;
    const QList<FrameWatch *> made = watches();
    for (FrameWatch *watch : made) {
        if (watches().contains(watch) && !watch->m_painted.isEmpty())
            watch->frameDone();
    }
}

void FrameWatch::frameDone()
{
    const QList<QPointer<QWidget>> painted = std::exchange(m_painted, {});
    if (m_done || !m_afterFrame(painted))
        return;
    m_done = true;
    QCoreApplication::instance()->removeEventFilter(this);
    deleteLater();
}

} // namespace vn
