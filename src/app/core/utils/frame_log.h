#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace vn {

// The frames a person sees, for timing the start from outside the program. Off unless switched on
// (QT_LOGGING_RULES="vn.frames.info=true"): the terminal then writes "[frames]>> " lines when its
// window shows its first frame and when the login page is first wholly drawn at screen size.
const QLoggingCategory &framesLog();

// Maximised or full screen, and its frame covers the screen's available area (the whole screen
// when full screen).
bool fillsScreen(const QWidget *window);

// Calls `afterFrame` once each frame painted in the window of `scope` is on its way to the screen,
// with the widgets of that window painted in it, until it yields true; then the watch goes. After
// a frame the watches are called in the order they were made.
class FrameWatch : public QObject
{
public:
    using AfterFrame = std::function<bool(const QList<QPointer<QWidget>> &painted)>;

    FrameWatch(QWidget *scope, AfterFrame afterFrame);
    ~FrameWatch() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void endFrame();
    void frameDone();

    QPointer<QWidget> m_scope;
    AfterFrame m_afterFrame;
    QList<QPointer<QWidget>> m_painted;
    bool m_done = false;
};

} // namespace vn
