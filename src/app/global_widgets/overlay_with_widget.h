#pragma once

#include "app/global_widgets/animation_controller.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace vn {

class FloatingLayer;
class OverlayEntry;

// Shows a list floating above the window, attached to an in-place control. A tap on the control
// opens the list below it, or above it when there is no room below; the list grows open and
// shrinks shut over 500 ms (ease-in-out), and a tap anywhere outside its rows (the control
// included) shuts it. The list lives in the window's floating layer and goes with this host.
class OverlayWithWidget : public QWidget
{
    Q_OBJECT
public:
    // Told the animation controller, the current floating entry (or null) and whether the list is
    // open (from the start of the opening until the closing has fully ended).
    using StateChanged = std::function<void(AnimationController *, QWidget *, bool)>;
    // Builds the list's rows, at each opening.
    using ContentBuilder = std::function<QList<QWidget *>()>;

    struct Params
    {
        QWidget *child = nullptr; // taken over
        ContentBuilder content {};
        int width = 180;
        int maxHeight = 192;
        int initialScrollOffset = 0;
        StateChanged onStateChanged {};
    };

    explicit OverlayWithWidget(Params params, QWidget *parent = nullptr);
    ~OverlayWithWidget() override;

    void setInitialScrollOffset(int offset) { m_params.initialScrollOffset = offset; }
    void setListWidth(int width) { m_params.width = width; }

    // Opens the list when it is shut; shuts it when it is open or `close` is true. Completes when
    // the list is fully open or shut.
    QCoro::Task<void> toggleDropdown(bool close = false);

    bool isOpen() const { return m_isOpen; }
    QWidget *overlayEntry() const;
    AnimationController *controller() const { return m_controller; }
    QWidget *child() const { return m_params.child; }
    // The floating list panel and its scrolling area while an entry exists.
    QWidget *listPanel() const;
    QScrollArea *scrollArea() const;
    bool opensUpward() const { return m_upward; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    OverlayEntry *createOverlayEntry();
    void onStart();

    Params m_params;
    AnimationController *m_controller;
    QPointer<OverlayEntry> m_entry;
    QPointer<FloatingLayer> m_layer;
    bool m_isOpen = false;
    bool m_upward = false;
    bool m_pressed = false;
};

} // namespace vn
