#include "app/core/utils/frame_log.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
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

// Posted to the application as a frame's first paint comes, ahead of what waits there already.
QEvent::Type frameEndType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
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
    // A frame end posted with no watch left to hear it.
    if (watches().isEmpty())
        frameEndPosted() = false;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool FrameWatch::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == frameEndType()) {
        // The first watch to hear it ends the frame for all.
        if (watched != QCoreApplication::instance())
            return false;
        endFrame();
        return true;
    }
    // A frame's paints all come at once, and the window is flushed at their end: the frame has
    // gone out by the next update or expose (a timer may deliver one before anything posted).
    if ((type == QEvent::UpdateRequest || type == QEvent::Expose) && frameEndPosted())
        endFrame();
    if (m_done || type != QEvent::Paint || !watched->isWidgetType() || !m_scope)
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget->window() != m_scope->window())
        return false;
    if (!std::exchange(frameEndPosted(), true))
        QCoreApplication::postEvent(
            QCoreApplication::instance(), new QEvent(frameEndType()), Qt::HighEventPriority);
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
