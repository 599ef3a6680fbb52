#pragma once

#include "app/bootstrap/app_widget.h"

#include <QCoro/QCoroTask>
#include <QMainWindow>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace vn {

// Told of the main window's events. Only the close request exists: it arrives while closing is
// prevented, instead of the window closing.
class WindowListener
{
public:
    virtual ~WindowListener() = default;
    virtual void onWindowClose() { }
};

// The terminal's one window, holding the application root. Until setPreventClose(true) a close
// request closes it at once; from then on every request goes to the listeners and the window
// stays, until the prevention is switched off again. The window deletes itself once closed.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Takes over root as the central widget.
    void setRoot(AppWidget *root);
    AppWidget *root() const { return m_root; }

    void setPreventClose(bool prevent) { m_preventClose = prevent; }
    bool isPreventClose() const { return m_preventClose; }

    void addListener(std::unique_ptr<WindowListener> listener);
    qsizetype listenerCount() const { return qsizetype(m_listeners.size()); }

    // The window options: the maximised state and the size it gives (the screen's available area
    // less the window's frame, where the platform knows the frame before the window is shown),
    // centred on that area, and the title "Vatro Nesto". So the window is laid out and painted
    // first at the size it keeps, never at a smaller one before the maximise.
    void applyWindowOptions();

    // Maximises the window. When it is maximised already but does not fill the screen's available
    // area (no window manager acted on the request, as on a bare X server), it takes that area
    // itself.
    void maximize();
    // Maximised and filling the screen's available area.
    bool isFullyMaximized() const;

    bool isSetUp() const { return m_setUp; }

signals:
    // The window set-up has run to its end (see setUpWindow).
    void setUpFinished();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    friend QCoro::Task<void> setUpWindow(QPointer<MainWindow> window);
    QRect availableArea() const;

    QPointer<AppWidget> m_root;
    bool m_preventClose = false;
    bool m_setUp = false;
    std::vector<std::unique_ptr<WindowListener>> m_listeners;
};

// Shows the window with its options (applyWindowOptions) and its updates held: the window system
// frames and maps it while its page is still being made, and nothing is painted in it until
// setUpWindow shows the page.
void mapWindow(MainWindow *window);

// The window set-up, each step awaited before the next: show the page at the window's size (the
// window mapped first, when mapWindow has not), wait 100 ms, maximise, prevent closing, register
// the close guard (MyWindowListener), set the title, give the window the focus, then
// keepMaximised(). Stops quietly when the window goes away meanwhile.
QCoro::Task<void> setUpWindow(QPointer<MainWindow> window);

// Up to `attempts` times: wait `interval`; stop when isMaximized() says so, otherwise maximize()
// again. Yields how many times it maximised again.
QCoro::Task<int> keepMaximised(std::function<bool()> isMaximized, std::function<void()> maximize,
    int attempts = 5, std::chrono::milliseconds interval = std::chrono::milliseconds(200));

} // namespace vn
