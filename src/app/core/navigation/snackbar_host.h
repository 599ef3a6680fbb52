#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <deque>

class QWidget;

namespace vn {

class FloatingLayer;

// Shows snackbars at the bottom of the window, one at a time, in the order they were asked for,
// each for its own duration. The caller gives the content (the snackbar card); the host owns it
// from then on and deletes it once it has been shown.
class SnackbarHost : public QObject
{
    Q_OBJECT
public:
    explicit SnackbarHost(FloatingLayer *layer, QObject *parent = nullptr);
    ~SnackbarHost() override;

    void show(QWidget *content, std::chrono::milliseconds duration);
    // Ends the current snackbar; the next one in the queue follows.
    void hideCurrent();
    // Ends the current snackbar and drops every queued one.
    void clear();

    QWidget *current() const { return m_current; }
    // The height the shown snackbar takes at the bottom of the layer, its margins included; 0
    // with none shown.
    int bottomRoom() const;
    qsizetype queued() const { return qsizetype(m_queue.size()); }

signals:
    void shown(QWidget *content);
    void hidden(QWidget *content);
    // The shown snackbar changed, or none is shown any more.
    void currentChanged();

private:
    struct Pending
    {
        QPointer<QWidget> content;
        std::chrono::milliseconds duration;
    };

    void showNext();

    QPointer<FloatingLayer> m_layer;
    QWidget *m_current = nullptr;
    std::deque<Pending> m_queue;
    QTimer m_timer;
};

} // namespace vn
