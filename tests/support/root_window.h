#pragma once

#include "app/bootstrap/app_widget.h"

#include <QPoint>
#include <QSize>

#include <memory>

namespace vn {
class Navigator;
}

namespace vn::test {

// An application root in its own shown and active window, driven as a person would: clicks and
// keys go through the window, so hit-testing, focus and key propagation are the real ones.
class RootWindow
{
public:
    explicit RootWindow(bool configured = true, QSize size = QSize(1024, 768));
    ~RootWindow();

    AppWidget &app() const { return *m_app; }
    vn::Navigator &navigator() const;

    // A click at pos, in the root's coordinates.
    void clickAt(QPoint pos) const;
    // A click in the middle of w.
    void clickOn(const QWidget *w) const;
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;

private:
    bool m_presenters;
    std::unique_ptr<AppWidget> m_app;
};

} // namespace vn::test
