/*
 * Shows an application root in a window of its own and sends simulated clicks and keys to that
 * window's native handle, converting between root and window coordinates on the way.
 */
#include "support/root_window.h"

#include "app/bootstrap/dialog_presenters.h"
#include "app/core/navigation/navigator.h"

#include <QtTest>

namespace vn::test {

namespace {

// Before the root: as the start-up does.
bool presentersInstalled()
{
    installDialogPresenters();
    return true;
}

} // namespace

// m_presenters is declared before m_app, so the presenters are installed before AppWidget is
// constructed; swapping the two members would reverse that.
RootWindow::RootWindow(bool configured, QSize size)
    : m_presenters(presentersInstalled()), m_app(std::make_unique<AppWidget>(configured))
{
    m_app->resize(size);
    m_app->show();
    m_app->activateWindow();
    if (!QTest::qWaitForWindowActive(m_app.get()))
        qWarning("RootWindow: the window did not become active");
}

RootWindow::~RootWindow() = default;

vn::Navigator &RootWindow::navigator() const
{
    return *m_app->navigator();
}

void RootWindow::clickAt(QPoint pos) const
{
    QTest::mouseClick(
        m_app->windowHandle(), Qt::LeftButton, Qt::NoModifier, m_app->mapTo(m_app->window(), pos));
}

void RootWindow::clickOn(const QWidget *w) const
{
    // Goes up to window coordinates and back down to the root's, which clickAt expects.
    clickAt(m_app->mapFrom(m_app->window(), w->mapTo(w->window(), w->rect().center())));
}

void RootWindow::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) const
{
    QTest::keyClick(m_app->windowHandle(), key, modifiers);
}

} // namespace vn::test
