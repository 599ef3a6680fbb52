#include "app/bootstrap/main_window.h"

#include "app/bootstrap/app_widget.h"
#include "app/bootstrap/frame_extents.h"
#include "app/bootstrap/my_window_listener.h"
#include "app/core/utils/frame_log.h"
#include "shared/core/loop_waits.h"

#include <QCloseEvent>
#include <QDebug>
#include <QScreen>
#include <QWindow>

using namespace std::chrono_literals;

namespace vn {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    if (framesLog().isInfoEnabled()) {
        new FrameWatch(this, [this](const QList<QPointer<QWidget>> &) {
            qCInfo(framesLog).noquote()
                << QStringLiteral("[frames]>> first frame %1x%2").arg(width()).arg(height());
            return true;
        });
    }
}

MainWindow::~MainWindow() = default;

void MainWindow::setRoot(AppWidget *root)
{
    m_root = root;
    setCentralWidget(root);
}

void MainWindow::addListener(std::unique_ptr<WindowListener> listener)
{
    m_listeners.push_back(std::move(listener));
}

void MainWindow::applyWindowOptions()
{
    // The platform's window first: from then on it knows the frame, where it can before showing;
    // on X11 the window manager is asked for it.
    create();
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull() && windowHandle())
        frame = frameExtentsBeforeShow(windowHandle(), true).value_or(QMargins());
    // A new geometry ends the maximised state: the state comes after it.
    setGeometry(availableArea().marginsRemoved(frame));
    setWindowState(windowState() | Qt::WindowMaximized);
    setWindowTitle(QStringLiteral("Vatro Nesto"));
}

QRect MainWindow::availableArea() const
{
    return screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 720);
}

void MainWindow::maximize()
{
    if (!isMaximized())
        showMaximized();
    else if (!isFullyMaximized()) {
        // A new geometry ends the maximised state; it is asked for again over the new geometry.
        setGeometry(availableArea());
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

bool MainWindow::isFullyMaximized() const
{
    return isMaximized() && fillsScreen(this);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_preventClose) {
        event->accept();
        return;
    }
    event->ignore();
    for (const auto &listener : m_listeners)
        listener->onWindowClose();
}

void mapWindow(MainWindow *window)
{
    window->applyWindowOptions();
    window->setUpdatesEnabled(false);
    window->show();
    flushWindowSystem();
}

QCoro::Task<void> setUpWindow(QPointer<MainWindow> window)
{
    if (!window)
        co_return;
    QWidget *root = window->centralWidget();
    if (!window->isVisible()) {
        if (root)
            root->hide();
        mapWindow(window);
    }
    if (root) {
        // At the size the window's layout gives it: laid out once.
        root->setGeometry(window->rect());
        root->show();
    }
    // The first frame holds the page. Painted now where the window is exposed already (otherwise
    // as its expose comes), not a throttled update later: before what the page posted as it
    // showed, which comes after its first frame.
    window->setUpdatesEnabled(true);
    window->repaint();
    co_await vn::sleepFor(100ms);
    if (!window)
        co_return;
    window->maximize();
    window->setPreventClose(true);
    window->addListener(std::make_unique<MyWindowListener>(window.data()));
    window->setWindowTitle(QStringLiteral("Vatro Nesto"));
    window->raise();
    window->activateWindow();
    // Named, not temporaries of the co_await expression: g++ 12 may destroy those twice.
    std::function<bool()> isMaximized = [window] {
        return !window || window->isFullyMaximized();
    };
    std::function<void()> maximize = [window] {
        if (window)
            window->maximize();
    };
    co_await keepMaximised(std::move(isMaximized), std::move(maximize));
    if (!window)
        co_return;
    window->m_setUp = true;
    qDebug().noquote() << QStringLiteral("[windowSetup]>> window ready");
    emit window->setUpFinished();
}

QCoro::Task<int> keepMaximised(std::function<bool()> isMaximized, std::function<void()> maximize,
    int attempts, std::chrono::milliseconds interval)
{
    int again = 0;
    for (int i = 0; i < attempts; ++i) {
        co_await vn::sleepFor(interval);
        if (isMaximized())
            break;
        maximize();
        ++again;
    }
    co_return again;
}

} // namespace vn
