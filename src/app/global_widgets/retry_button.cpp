/*
 * A latch lets the first press through and drops later ones until it is released, and showing the
 * button claims the keyboard focus.
 */
#include "app/global_widgets/retry_button.h"

#include "app/core/navigation/route.h"

namespace vn {

RetryButton::RetryButton(std::function<void(QWidget *button)> onRetry)
    : AppElevatedButtonAtom({ .text = QStringLiteral("ENTER - REPETIR") })
{
    setAccessibleName(caption());
    setOnPressed([this, onRetry = std::move(onRetry)] {
        // The exchange returns the old flag, so a second press sees true and stops here.
        if (std::exchange(m_pressed, true))
            return;
        onRetry(this);
    });
}

void RetryButton::rearm(QWidget *button)
{
    if (auto *retry = dynamic_cast<RetryButton *>(button))
        retry->m_pressed = false;
}

void RetryButton::showEvent(QShowEvent *event)
{
    AppElevatedButtonAtom::showEvent(event);
    if (Route *route = Route::of(this))
        route->setInitialFocus(this);
    setFocus(Qt::OtherFocusReason);
}

} // namespace vn
