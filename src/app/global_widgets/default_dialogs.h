#pragma once

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/global_widgets/snackbar_card.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/core/vn_error.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QDebug>
#include <QMargins>
#include <QPointer>
#include <QString>

#include <any>
#include <chrono>
#include <concepts>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

class QWidget;

namespace vn {

class Route;

// The text that a confirm handler returns to keep its dialog open.
inline constexpr QStringView kKeepOpenText = u"cancel";

// What a confirm handler gives back: a result that closes the dialog with it, nothing (the dialog
// closes with no result), or the text "cancel", which keeps the dialog open. A QString result equal
// to "cancel" keeps it open as well.
template<typename T> class ConfirmResult
{
public:
    ConfirmResult() = default;
    ConfirmResult(std::nullopt_t) { }
    template<typename U>
    // NOLINTNEXTLINE(bugprone-forwarding-reference-overload): only values a T is made from
    requires std::constructible_from<T, U &&> ConfirmResult(U &&value)
        : m_value(T(std::forward<U>(value)))
    { }
    static ConfirmResult keepOpen()
    {
        ConfirmResult r;
        r.m_keepOpen = true;
        return r;
    }

    bool keepsOpen() const
    {
        if (m_keepOpen)
            return true;
        if constexpr (std::is_same_v<T, QString>)
            return m_value && *m_value == kKeepOpenText;
        else
            return false;
    }
    const std::optional<T> &value() const { return m_value; }

private:
    std::optional<T> m_value;
    bool m_keepOpen = false;
};

// The confirm handler in a form that does not depend on the result type.
struct ConfirmOutcome
{
    bool keepOpen = false;
    std::any result;
};

using KeyHandlers = QList<std::pair<Qt::Key, std::function<void()>>>;

// The look and behaviour of a confirmation dialog, apart from its result.
struct ConfirmationLook
{
    std::optional<QColor> backgroundColor {}; // #1A1A1A dark, #F2F2F2 light
    bool barrierDismissible = true;
    // Replaces the Enter and Escape bindings. Handlers close the dialog themselves
    // (kGlobalKeyNavigator()->pop(value)). Escape, when they leave it free, still closes a dialog
    // that shows its close icon, as the icon does.
    std::optional<KeyHandlers> bindings {};
    QString cancelText = QStringLiteral("ESC - Cancelar");
    QString confirmText = QStringLiteral("ENTER - Confirmar ");
    std::optional<QMargins> contentPadding {};
    QWidget *contentWidget = nullptr; // taken over by the dialog; replaces the message
    bool enableDefultConfirmBind = true;
    bool expandContentWidget = false;
    bool hasCancelAction = true;
    bool hasCloseOnTitle = true;
    bool hasConfirmAction = true;
    bool hasTitle = true;
    std::optional<qreal> heightRatio {};
    std::optional<QString> message {};
    std::optional<QColor> titleCloseColor {}; // the theme's primary colour
    std::optional<qreal> widthRatio {};
};

// Options of kShowConfirmationDialogWithReturn, all optional.
template<typename T> struct ConfirmationDialogOptions : ConfirmationLook
{
    std::function<ConfirmResult<T>()> onConfirm {};
};

// The type-free form of the options, read by the dialog's panel.
struct ConfirmationSetup : ConfirmationLook
{
    QString title;
    std::function<ConfirmOutcome()> onConfirm;
    QPointer<QWidget> initialFocus; // inside contentWidget; the barrier when empty
};

template<typename T>
ConfirmationSetup confirmationSetup(const QString &title, ConfirmationDialogOptions<T> o)
{
    ConfirmationSetup s;
    static_cast<ConfirmationLook &>(s) = std::move(static_cast<ConfirmationLook &>(o));
    s.title = title;
    if (o.onConfirm) {
        s.onConfirm = [confirm = std::move(o.onConfirm)]() -> ConfirmOutcome {
            const ConfirmResult<T> r = confirm();
            if (r.keepsOpen())
                return { true, {} };
            return { false, r.value() ? std::any(*r.value()) : std::any() };
        };
    }
    return s;
}

// The space left free around a dialog by the width and height ratios: each ratio r keeps
// size × r ÷ 2 free on both sides; with one ratio the other two margins are 0, with neither the
// margins are 40 left and right and 24 top and bottom.
QMargins dialogInsets(
    const QSize &area, std::optional<qreal> widthRatio, std::optional<qreal> heightRatio);

// Opens the confirmation dialog on the root navigator and returns its route; null (logged under
// `tag`) when there is no root navigator.
Route *openConfirmationDialog(ConfirmationSetup setup, const char *tag);

// Opens the spinner route and returns it; null (logged) when there is no root navigator. The
// opener closes it with Navigator::remove().
Route *openLoadingDialog();

// Closes the spinner route that openLoadingDialog() gave, whatever is above it. Nothing happens
// when it is already gone; throws vn::Error "Navigator needs state!" when there is no root
// navigator.
void closeLoadingDialog(const QPointer<Route> &spinner, std::any result = {});

// "[tag]>> cant find context"
void logNoContext(const char *tag);

// How long a default snackbar of `seconds` stays: seconds × 1000 milliseconds, cut to a whole
// number.
std::chrono::milliseconds snackbarDuration(double seconds);

// A plain snackbar (dark grey, white text) on the root host; nothing without a host.
void showPlainSnackBar(const QString &text, std::chrono::milliseconds duration);

// The generic confirmation dialog. Yields the confirm result, or nothing for cancel, Escape, the
// close icon or a click outside; nothing at once when there is no root navigator. Escape closes
// every dialog that shows a cancel action or a close icon.
template<typename T = bool>
QCoro::Task<std::optional<T>> kShowConfirmationDialogWithReturn(
    QString title, vn::ConfirmationDialogOptions<T> options = {})
{
    vn::Route *route = vn::openConfirmationDialog(
        vn::confirmationSetup(title, std::move(options)), "kShowConfirmationDialogWithReturn");
    if (!route)
        co_return std::nullopt;
    co_return co_await vn::Navigator::resultOf<T>(route);
}

// The modal spinner. Yields, once it is closed, what its closer passed. Callers do not wait for it:
// open it with vn::openLoadingDialog() to keep the route and close that route.
QCoro::Task<std::optional<std::any>> kShowLoadingDialog();

// The manager-password dialog for the release of a guarded routine. Yields the typed text
// (possibly empty) on confirm, nothing on cancel.
QCoro::Task<std::optional<QString>> kShowPasswordDialog(QString label);

// Asks for confirmation, then runs the action under the spinner. Yields the action's result, or
// nothing when the user declined or the action failed (the failure is not shown).
template<typename T>
QCoro::Task<std::optional<T>> kShowAppAsyncConfirmation(
    std::function<QCoro::Task<T>()> action, QString message, QString title, qreal widthRatio)
{
    if (!kGlobalKeyNavigator()) {
        vn::logNoContext("kShowAppAsyncConfirmation");
        co_return std::nullopt;
    }
    vn::ConfirmationDialogOptions<bool> options;
    options.message = message;
    options.widthRatio = widthRatio;
    options.onConfirm = [] {
        return vn::ConfirmResult<bool>(true);
    };
    const std::optional<bool> confirmed
        = co_await kShowConfirmationDialogWithReturn<bool>(title, std::move(options));
    if (!confirmed.value_or(false))
        co_return std::nullopt;
    QPointer<vn::Route> spinner = vn::openLoadingDialog();
    std::optional<T> result;
    try {
        result = co_await action();
    } catch (...) {
        result.reset();
    }
    if (spinner && spinner->navigator())
        spinner->navigator()->remove(spinner, result ? std::any(*result) : std::any());
    co_return result;
}

// A default snackbar of the kind on the root snackbar host, for `seconds` (cut to whole
// milliseconds). Returns at once; nothing happens without a host.
void kDefaultSnackBar(
    vn::SnackbarKind kind, const QString &title, const QString &message = {}, double seconds = 4);

// A short message over everything, 50 pixels above the bottom of the window, 80 % of its width,
// in `color` (the theme's overlay message colour, red accent #FF5252, by default). Completes when
// it has gone, 2 seconds later. It goes earlier with `context`.
QCoro::Task<void> kShowOverlaySnackBar(
    QWidget *context, QString message, QColor color = currentTheme().colors.overlayMessage);

} // namespace vn
