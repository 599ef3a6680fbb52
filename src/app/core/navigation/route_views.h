#pragma once

// The root widgets of routes; used by the navigator only.

#include "app/core/navigation/route.h"

#include <QWidget>

namespace vn {

// Root widget of a route. Keeps Tab and Backtab inside the route.
class RouteView : public QWidget
{
    Q_OBJECT
public:
    RouteView(Route *route, QWidget *parent);
    Route *route() const { return m_route; }

protected:
    bool focusNextPrevChild(bool next) override;

private:
    QPointer<Route> m_route;
};

// Holds a page in the navigator's page stack.
class PageView : public RouteView
{
    Q_OBJECT
public:
    PageView(Route *route, QWidget *page, QWidget *parent);
};

// Covers the navigator with the barrier colour and holds the dialog's panel.
class DialogBarrier : public RouteView
{
    Q_OBJECT
public:
    DialogBarrier(Route *route, QWidget *panel, DialogOptions options, QWidget *parent);
    void placePanel();
    QRect panelRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOutsidePanel(const QPoint &pos) const;

    QPointer<QWidget> m_panel;
    DialogOptions m_options;
    bool m_pressedOutside = false;
};

} // namespace vn
