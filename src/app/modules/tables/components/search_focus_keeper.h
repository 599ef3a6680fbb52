#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;

namespace vn {

// Keeps the keyboard focus in a page's number field, so that digits and Enter typed anywhere reach
// it: every check interval, when the field has lost the focus while nothing lies over the page, it
// waits, takes the focus away from the field and gives it back.
class SearchFocusKeeper : public QObject
{
    Q_OBJECT
public:
    struct Timings
    {
        std::chrono::milliseconds check { 400 };
        std::chrono::milliseconds step { 100 };
    };

    // `firstWait`: the wait before the two steps (300 ms on the tables page, 100 on the cards).
    SearchFocusKeeper(QWidget *page, QWidget *field, std::chrono::milliseconds firstWait);

    void start();
    void stop();
    // One check now, outside the timer (after a dialog of the page has closed).
    void runOnce();

    // Whether something lies over the page: it is hidden, its route is not the top one, a popup
    // is open, or the blocker says so (the home page's settings drawer).
    bool isCovered() const;

    static Timings &timings();
    // Told whether a drawer of the home page is open over the page; none: never.
    static std::function<bool()> &drawerOpen();

private:
    static QCoro::Task<void> refocus(QPointer<SearchFocusKeeper> self);
    bool needsFocus() const;

    QPointer<QWidget> m_page;
    QPointer<QWidget> m_field;
    std::chrono::milliseconds m_firstWait;
    QTimer m_timer;
    bool m_running = false;
};

} // namespace vn
