#pragma once

#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"

#include <functional>

namespace vn {

// "ENTER - REPETIR", the retry of an error dialog (the loading wrapper's custom action). It takes
// the focus of its dialog, so that Enter presses it, and runs its action once, given the button
// (its dialog is Route::of(button)) until rearm() lets a failed retry be pressed again.
class RetryButton : public AppElevatedButtonAtom
{
public:
    explicit RetryButton(std::function<void(QWidget *button)> onRetry);

    // A retry that failed before its dialog could close: the next press tries again.
    static void rearm(QWidget *button);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_pressed = false;
};

} // namespace vn
