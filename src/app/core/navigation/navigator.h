#pragma once

#include "app/core/navigation/route.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>

#include <any>
#include <functional>
#include <optional>

class QStackedWidget;

namespace vn {

using PageBuilder = std::function<QWidget *()>;

// Told of every change of a navigator's stack.
class RouteObserver : public QObject
{
    Q_OBJECT
signals:
    void didPush(vn::Route *route, vn::Route *previous);
    // route left the stack; top is the top route afterwards.
    void didRemove(vn::Route *route, vn::Route *top);
};

// The window's stack of routes. Pages live in a page stack where only the top page shows; dialogs
// are barriers over the whole navigator, each holding its panel. Only the top route gets the focus,
// the keys and the clicks. Widgets handed to a route belong to it and are deleted with it, but for
// a panel the dialog keeps (DialogOptions::keepPanel).
//
//     auto answer = co_await navigator->pushDialog<bool>(panel, options);  // std::optional<bool>
//     QPointer<Route> spinner = navigator->openDialog(spinnerPanel, options);
//     ...
//     navigator->remove(spinner);
class Navigator : public QWidget
{
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    void setRoutes(QHash<QString, PageBuilder> routes) { m_routes = std::move(routes); }
    const QHash<QString, PageBuilder> &routes() const { return m_routes; }
    void addObserver(RouteObserver *observer);

    // Open a route now and return it; its result is awaited with resultOf().
    Route *openPage(QWidget *page, const QString &name = {});
    Route *openNamed(const QString &routeName); // throws vn::Error for a name not in routes()
    Route *openDialog(QWidget *panel, DialogOptions options = {});
    // Opens the page and closes every other route, each with nothing.
    Route *replaceAll(QWidget *page, const QString &name = {});
    Route *replaceAllNamed(const QString &routeName);

    // The same, awaiting the route's result (nothing when closed with nothing).
    template<typename T = std::any>
    QCoro::Task<std::optional<T>> pushPage(QWidget *page, const QString &name = {})
    {
        return resultOf<T>(openPage(page, name));
    }
    template<typename T = std::any>
    QCoro::Task<std::optional<T>> pushNamed(const QString &routeName)
    {
        return resultOf<T>(openNamed(routeName));
    }
    template<typename T = std::any>
    QCoro::Task<std::optional<T>> pushDialog(QWidget *panel, DialogOptions options = {})
    {
        return resultOf<T>(openDialog(panel, std::move(options)));
    }
    template<typename T = std::any>
    QCoro::Task<std::optional<T>> removeAllAndPush(QWidget *page, const QString &name = {})
    {
        return resultOf<T>(replaceAll(page, name));
    }
    template<typename T = std::any>
    QCoro::Task<std::optional<T>> removeAllAndPushNamed(const QString &routeName)
    {
        return resultOf<T>(replaceAllNamed(routeName));
    }

    // Completes with the route's result once it is closed. Call while the route is alive.
    template<typename T = std::any> static QCoro::Task<std::optional<T>> resultOf(Route *route)
    {
        Route::Finished finished = route->finished();
        co_return routeResultAs<T>(co_await finished);
    }

    // Closes the top route with result. The last route stays: a window without a route is empty.
    void pop(std::any result = {});
    // Closes route, wherever it is on the stack; false when it is not on it (or is the last one).
    bool remove(Route *route, std::any result = {});

    // Keeps the pages `inset` above the navigator's bottom (the room of a snackbar); dialogs
    // still cover the whole navigator.
    void setPagesBottomInset(int inset);
    QRect pagesRect() const;

    // Leaves out of the pages, and of each dialog, what the panels of the dialogs shown above
    // them cover: Qt paints whatever lies under a translucent barrier, even under an opaque panel.
    // The barriers call it when their panel moves or changes what it covers.
    void maskCovered();

    Route *top() const { return m_stack.isEmpty() ? nullptr : m_stack.last(); }
    const QList<Route *> &stack() const { return m_stack; }
    qsizetype depth() const { return m_stack.size(); }
    bool contains(const Route *route) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Route *makeRoute(Route::Kind kind, const QString &name);
    QWidget *build(const QString &routeName) const;
    void add(Route *route);
    void detach(Route *route);
    void finish(Route *route, std::any result);
    void refresh();
    void focusTop();
    void onFocusChanged(QWidget *old, QWidget *now);
    Route *routeHolding(const QWidget *w) const;

    QStackedWidget *m_pages;
    QList<Route *> m_stack;
    QHash<QString, PageBuilder> m_routes;
    QList<QPointer<RouteObserver>> m_observers;
    QPointer<Route> m_focusedTop;
    bool m_settling = false;
    int m_pagesInset = 0;
};

} // namespace vn
