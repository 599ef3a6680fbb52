/*
 * Keeps the stack of routes and makes the widgets follow it. Opening builds a view, puts the route
 * on the stack through add(), lets refresh() settle what is shown, then tells the observers.
 * Closing goes through detach(), refresh() and finish() in that order, so results are delivered
 * when the stack and the focus already have their new state. Focus changes across the application
 * come back through onFocusChanged(), which remembers the focus of the top route or returns it
 * there; m_settling mutes that while views are shown and hidden.
 */
#include "app/core/navigation/navigator.h"

#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/route_views.h"

#include <QApplication>
#include <QDebug>
#include <QStackedWidget>

namespace vn {

Navigator::Navigator(QWidget *parent) : QWidget(parent), m_pages(new QStackedWidget(this))
{
    connect(qApp, &QApplication::focusChanged, this, &Navigator::onFocusChanged);
}

Navigator::~Navigator()
{
    // Tearing down the child widgets can still move the focus, and the slot must not run on a
    // half-destroyed navigator.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // The stack is emptied first, so listeners of completed() see routes that are no longer
    // active. The routes are children of the navigator and are deleted with it.
    const QList<Route *> left = std::exchange(m_stack, {});
    for (auto it = left.crbegin(); it != left.crend(); ++it)
        (*it)->complete({});
}

void Navigator::addObserver(RouteObserver *observer)
{
    m_observers.append(observer);
}

Route *Navigator::makeRoute(Route::Kind kind, const QString &name)
{
    return new Route(this, kind, name);
}

QWidget *Navigator::build(const QString &routeName) const
{
    const auto it = m_routes.constFind(routeName);
    QWidget *page = it != m_routes.cend() && *it ? (*it)() : nullptr;
    if (!page)
        throw StateError(QStringLiteral("Rota desconhecida: ") + routeName);
    return page;
}

Route *Navigator::openPage(QWidget *page, const QString &name)
{
    if (!page)
        throw StateError(QStringLiteral("Página vazia para a rota ") + name);
    Route *route = makeRoute(Route::Kind::Page, name);
    auto *view = new PageView(route, page, m_pages);
    route->m_widget = page;
    route->m_view = view;
    m_pages->addWidget(view);
    add(route);
    return route;
}

Route *Navigator::openNamed(const QString &routeName)
{
    return openPage(build(routeName), routeName);
}

Route *Navigator::openDialog(QWidget *panel, DialogOptions options)
{
    if (!panel)
        throw StateError(QStringLiteral("Diálogo sem painel: ") + options.name);
    Route *route = makeRoute(Route::Kind::Dialog, options.name);
    route->m_initialFocus = options.initialFocus;
    DialogBarrier *view = DialogBarrier::keptFor(panel, this);
    if (view) {
        view->reopen(route, std::move(options));
    } else {
        view = new DialogBarrier(route, panel, std::move(options), this);
        view->setGeometry(rect());
    }
    // Both must be set before add(), whose refresh() uses the view to show and focus the route.
    route->m_widget = panel;
    route->m_view = view;
    add(route);
    return route;
}

Route *Navigator::replaceAll(QWidget *page, const QString &name)
{
    // The new page opens before the old routes leave, so the stack is never empty: [A, B] becomes
    // [A, B, P], then [P]. B is finished before A, and both after refresh() has settled P.
    const QList<Route *> old = m_stack;
    Route *route = openPage(page, name);
    for (Route *r : old)
        detach(r);
    refresh();
    for (auto it = old.crbegin(); it != old.crend(); ++it)
        finish(*it, {});
    return route;
}

Route *Navigator::replaceAllNamed(const QString &routeName)
{
    return replaceAll(build(routeName), routeName);
}

void Navigator::pop(std::any result)
{
    if (Route *route = top())
        remove(route, std::move(result));
}

bool Navigator::remove(Route *route, std::any result)
{
    if (!contains(route))
        return false;
    if (m_stack.size() == 1) {
        qDebug().noquote() << "[Navigator]>> the last route stays open:" << route->name();
        return false;
    }
    detach(route);
    refresh();
    finish(route, std::move(result));
    return true;
}

bool Navigator::contains(const Route *route) const
{
    return std::find(m_stack.cbegin(), m_stack.cend(), route) != m_stack.cend();
}

void Navigator::add(Route *route)
{
    Route *previous = top();
    m_stack.append(route);
    qDebug().noquote() << "[Navigator]>> push" << route->name();
    refresh();
    for (const QPointer<RouteObserver> &observer : std::as_const(m_observers)) {
        if (observer)
            emit observer->didPush(route, previous);
    }
}

void Navigator::detach(Route *route)
{
    m_settling = true; // refresh() follows and settles the focus
    m_stack.removeOne(route);
    if (QWidget *view = route->m_view) {
        if (route->kind() == Route::Kind::Page)
            m_pages->removeWidget(view);
        view->hide();
    }
}

void Navigator::finish(Route *route, std::any result)
{
    qDebug().noquote() << "[Navigator]>> close" << route->name();
    for (const QPointer<RouteObserver> &observer : std::as_const(m_observers)) {
        if (observer)
            emit observer->didRemove(route, top());
    }
    // The result is in place and the listeners have run before deletion is scheduled.
    // deleteLater() keeps the route alive while a handler further up the call chain may still be
    // using it.
    route->complete(std::move(result));
    if (auto *kept = qobject_cast<DialogBarrier *>(route->m_view); kept && kept->keepsPanel())
        KeyDispatcher::of(kept)->clear(); // the next dialog binds its own
    else if (route->m_view)
        route->m_view->deleteLater();
    route->deleteLater();
}

void Navigator::refresh()
{
    // Hiding routes makes Qt move the focus on its own; that is no choice of the user's.
    m_settling = true;
    // With [page, dialog, page, dialog] topPage becomes 2: the dialog at 1 is hidden and the one
    // at 3 is shown. Raising from the bottom up leaves the top dialog above the others. Without a
    // page it stays -1 and no dialog is hidden.
    qsizetype topPage = -1;
    for (qsizetype i = 0; i < m_stack.size(); ++i) {
        if (m_stack.at(i)->kind() == Route::Kind::Page)
            topPage = i;
    }
    if (topPage >= 0)
        m_pages->setCurrentWidget(m_stack.at(topPage)->m_view);
    for (qsizetype i = 0; i < m_stack.size(); ++i) {
        Route *route = m_stack.at(i);
        if (route->kind() != Route::Kind::Dialog)
            continue;
        const bool shown = i > topPage;
        route->m_view->setVisible(shown);
        if (shown)
            route->m_view->raise();
    }
    // Cleared before focusTop(), so that the focus it sets is recorded as the route's last focus.
    m_settling = false;
    maskCovered();
    focusTop();
}

namespace {

// Masks out of view the part of covered (in its parent's coordinates) that lies on it.
void maskOut(QWidget *view, const QRegion &covered)
{
    const QRegion hidden = covered.translated(-view->pos()) & view->rect();
    QRegion mask;
    if (!hidden.isEmpty()) {
        mask = QRegion(view->rect()) - hidden;
        // Covered whole: a mask beside the view, so that none of it is drawn (an empty mask is
        // none).
        if (mask.isEmpty())
            mask = QRegion(-1, -1, 1, 1);
    }
    if (mask != view->mask())
        view->setMask(mask);
}

} // namespace

void Navigator::maskCovered()
{
    QRegion covered;
    bool pageAbove = false;
    // Goes from the top down: covered holds the panels already passed, so a dialog is masked by
    // those above it and then adds its own. The pages, beneath the dialogs, are masked last by the
    // sum.
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it) {
        Route *route = *it;
        if (route->kind() == Route::Kind::Page) {
            pageAbove = true;
            continue;
        }
        auto *barrier = qobject_cast<DialogBarrier *>(route->m_view.data());
        if (!barrier)
            continue;
        // The dialogs under a page are hidden; each shows whole when it is on top again.
        maskOut(barrier, pageAbove ? QRegion() : covered);
        if (!pageAbove && barrier->isVisibleTo(this))
            covered += barrier->coveredRegion().translated(barrier->pos());
    }
    maskOut(m_pages, covered);
}

void Navigator::focusTop()
{
    Route *route = top();
    if (!route || !route->m_view)
        return;
    QWidget *view = route->m_view;
    const bool sameTop = m_focusedTop == route;
    m_focusedTop = route;
    const QWidget *focused = QApplication::focusWidget();
    // The same top keeps its focus, and so does a floating entry (in no route) that holds it.
    if (sameTop && focused) {
        const Route *holder = routeHolding(focused);
        if (!holder || holder == route)
            return;
    }
    // The view is not its own ancestor, so a last focus on the view itself gives way to the
    // initial focus.
    const auto usable = [view](const QWidget *w) {
        return w && view->isAncestorOf(w) && w->isVisibleTo(view) && w->isEnabled();
    };
    QWidget *target = view;
    if (usable(route->m_lastFocus))
        target = route->m_lastFocus;
    else if (usable(route->m_initialFocus))
        target = route->m_initialFocus;
    target->setFocus(Qt::OtherFocusReason);
}

Route *Navigator::routeHolding(const QWidget *w) const
{
    Route *route = Route::of(w);
    // A closed route awaiting deletion may still have widgets, but it is off the stack and does
    // not count.
    return route && route->m_navigator == this && contains(route) ? route : nullptr;
}

void Navigator::onFocusChanged(QWidget *, QWidget *now)
{
    if (m_settling)
        return;
    // Focus that goes nowhere, or to a widget outside these routes such as a floating entry, is
    // left alone.
    Route *route = now ? routeHolding(now) : nullptr;
    if (!route)
        return;
    if (route == top())
        route->m_lastFocus = now;
    else
        focusTop(); // a route below the top one never keeps the focus
}

void Navigator::setPagesBottomInset(int inset)
{
    inset = qMax(0, inset);
    if (inset == m_pagesInset)
        return;
    m_pagesInset = inset;
    m_pages->setGeometry(pagesRect());
    maskCovered();
}

QRect Navigator::pagesRect() const
{
    // At height 600 an inset of 48 leaves 552 for the pages; an inset above the height leaves 0,
    // not a negative height.
    return rect().adjusted(0, 0, 0, -qMin(m_pagesInset, height()));
}

void Navigator::resizeEvent(QResizeEvent *)
{
    m_pages->setGeometry(pagesRect());
    // A kept barrier whose dialog is closed is not on the stack; reopen() gives it the current
    // size.
    for (Route *route : std::as_const(m_stack)) {
        if (route->kind() == Route::Kind::Dialog)
            route->m_view->setGeometry(rect());
    }
    maskCovered();
}

} // namespace vn
