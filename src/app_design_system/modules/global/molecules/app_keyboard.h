#pragma once

#include "app_design_system/modules/global/atoms/app_rounded_container.h"
#include "app_design_system/modules/global/atoms/text_editing.h"

#include <QPointer>

#include <functional>

namespace vn {

class AppNumberButtonAtom;

// The on-screen numeric keypad: a box with corners of radius 12 (#1A1A1A when dark, white when
// light) holding four rows of equal height, 7 8 9 / 4 5 6 / 1 2 3 / "←" 0, then "00" and "↵" when
// asked for, in three columns of equal width (a last row of four keys shares the width). Digits are
// always added at the end of the text (or replace the selected characters), "00" adds two zeros one
// at a time, "←" removes the last character, "↵" does nothing. With `mask`, each change goes
// through the mask's formatter. `onChanged` is called with the text after each change. The keypad
// writes only into the controller it was built with.
class AppKeyboard : public AppRoundedContainer
{
    Q_OBJECT
public:
    struct Params
    {
        vn::TextEditingController *controller = nullptr; // required
        vn::TextInputFormatterPtr mask {};
        bool showDoubleZeroKey = false;
        bool showEnterKey = false;
        std::function<void(const QString &)> onChanged {};
    };

    explicit AppKeyboard(Params params, QWidget *parent = nullptr);

    // The key with this caption, or null.
    AppNumberButtonAtom *key(const QString &caption) const;
    QList<AppNumberButtonAtom *> keys() const { return m_keys; }

    QSize sizeHint() const override { return QSize(300, 240); }

private:
    void input(const QString &s);
    void backspace();

    Params m_params;
    QPointer<vn::TextEditingController> m_controller;
    QList<AppNumberButtonAtom *> m_keys;
};

} // namespace vn
