#pragma once

#include "app/core/type_name.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/core/vn_error.h"

#include <QColor>
#include <QEvent>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QSize>
#include <QWidget>

#include <any>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vn {

class KeyDispatcher;
class Navigator;

// A dialog panel whose own painting covers part of it with opaque colour: its barrier, and what
// lies beneath it, leave that part unpainted.
class CoveringPanel
{
public:
    virtual ~CoveringPanel() = default;
    // In the panel's coordinates; empty when nothing is covered.
    virtual QRegion coveredRegion() const = 0;
    // Sent to the panel when its covered region changes for another reason than its size.
    static QEvent::Type coverChangedEvent();
};

// How a dialog route sits in the window.
struct DialogOptions
{
    // Black at 54 %, the usual modal barrier.
    QColor barrierColor = currentTheme().colors.barrier;
    // A click on the barrier, outside the panel, closes the dialog with no result.
    bool barrierDismissible = true;
    // Space kept free around the panel, from the size of the navigator's area. Empty: 40 left and
    // right, 24 top and bottom.
    std::function<QMargins(const QSize &area)> insets;
    // Take the whole width (height) the insets leave; otherwise the panel's own size, bounded by
    // it.
    bool fillWidth = false;
    bool fillHeight = false;
    // Gets the focus when the dialog opens; the barrier itself (with the route's keys) when empty.
    QPointer<QWidget> initialFocus;
    // Shown by the route observer and the log; optional.
    QString name;
    // The panel outlives the dialog: once closed it stays, hidden, in its barrier, and the next
    // dialog opened with it on the same navigator shows that barrier again. A panel that moves to
    // another parent has the style applied again to every widget in it; one opened many times is
    // better never moved. Whoever keeps it deletes it; its barrier goes with it.
    bool keepPanel = false;
};

// One entry of a navigator's stack: a page or a dialog. The navigator owns it. Closing it emits
// completed() with its result in place, resumes whoever awaits finished() on the next turn of the
// event loop, and deletes the route and its widgets later.
class Route : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Page, Dialog };

    // Awaitable result of a route: std::any, empty when the route was closed with nothing.
    class Finished
    {
    public:
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        std::any await_resume() const;

    private:
        friend class Route;
        struct State;
        explicit Finished(std::shared_ptr<State> state) : m_state(std::move(state)) { }
        std::shared_ptr<State> m_state;
    };

    ~Route() override;

    Kind kind() const { return m_kind; }
    bool isDialog() const { return m_kind == Kind::Dialog; }
    const QString &name() const { return m_name; }
    // The page, or the dialog's panel.
    QWidget *widget() const { return m_widget; }
    // The route's root widget: the page holder or the dialog barrier. Carries keys().
    QWidget *view() const { return m_view; }
    KeyDispatcher *keys() const;
    Navigator *navigator() const { return m_navigator; }

    bool isActive() const; // still on its navigator's stack
    bool isCurrent() const; // the top route of its navigator
    bool isClosed() const;
    const std::any &result() const; // what the route was closed with; valid from completed() on

    // Where the focus goes when the route becomes the top one (unless a widget inside it had the
    // focus before, which gets it back).
    void setInitialFocus(QWidget *widget) { m_initialFocus = widget; }

    Finished finished() const { return Finished(m_state); }

    // The route whose widgets hold w, or null.
    static Route *of(const QWidget *w);

signals:
    void completed();

private:
    friend class Navigator;
    Route(Navigator *navigator, Kind kind, QString name);
    void complete(std::any result);

    Navigator *m_navigator;
    Kind m_kind;
    QString m_name;
    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_initialFocus;
    QPointer<QWidget> m_lastFocus;
    std::shared_ptr<Finished::State> m_state;
};

// A route's result read as T: nothing when it was closed with nothing; throws vn::Error when the
// route was closed with a value of another type.
template<typename T> std::optional<T> routeResultAs(const std::any &value)
{
    if (!value.has_value())
        return std::nullopt;
    if constexpr (std::is_same_v<T, std::any>) {
        return value;
    } else {
        if (const T *typed = std::any_cast<T>(&value))
            return *typed;
        throw TypeError(QStringLiteral("Resultado de rota do tipo %1 onde se esperava %2")
                            .arg(typeName(value.type()), typeName(typeid(T))));
    }
}

} // namespace vn
