#pragma once

#include "app_design_system/tokens/gen/svg_gen_image.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace vn {

class AppTextAtom;
class SlideSwitch;
class SvgIconView;

// A labelled on/off switch: `icon` at 15 by 15 in the text colour, 4 of space, `label` (a text in
// its default style), 12 of space and an iOS-style switch showing `value`. Toggling the switch
// calls `onChanged` with the new position; the switch moves only when the caller sets the new
// value.
class AppSwitcherAtom : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        QString label {};
        std::optional<SvgGenImage> icon {};
        bool value = false;
        std::function<void(bool)> onChanged {};
    };

    explicit AppSwitcherAtom(Params params, QWidget *parent = nullptr);

    bool value() const;
    void setValue(bool value);
    void setIcon(SvgGenImage icon);
    vn::SlideSwitch *switchControl() const { return m_switch; }

private:
    void applyTheme();

    Params m_params;
    vn::SvgIconView *m_icon = nullptr;
    AppTextAtom *m_label;
    vn::SlideSwitch *m_switch;
};

} // namespace vn
