#pragma once

// The root widgets of routes; used by the navigator only.

#include "app/core/navigation/route.h"
#include "app_design_system/modules/global/atoms/focus_holder.h"

#include <QWidget>

namespace vn {

// Root widget of a route. Keeps Tab and Backtab inside the route.
class RouteView : public FocusHolder
{
    Q_OBJECT
public:
    RouteView(Route *route, QWidget *parent);
    Route *route() const { return m_route; }

protected:
    void setRoute(Route *route) { m_route = route; }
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
    // The barrier that keeps panel between its dialogs, when it is free for another: panel was
    // opened with keepPanel on navigator and that dialog has closed.
    static DialogBarrier *keptFor(QWidget *panel, const QWidget *navigator);
    // Holds its panel for another dialog.
    void reopen(Route *route, DialogOptions options);
    bool keepsPanel() const { return m_options.keepPanel; }
    void placePanel();
    QRect panelRect() const;
    // What the panel's own painting covers whole, in the barrier's coordinates.
    QRegion coveredRegion() const;

protected:
    void childEvent(QChildEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOutsidePanel(const QPoint &pos) const;
    void coverChanged(); // the panel moved or changed what it covers

    bool isFree() const;

    QWidget *m_cover;
    QPointer<QWidget> m_panel;
    const QObject *m_panelObject; // compared only: gone from m_panel once it is being deleted
    DialogOptions m_options;
    bool m_pressedOutside = false;
};

} // namespace vn
