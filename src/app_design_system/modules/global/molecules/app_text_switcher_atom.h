#pragma once

#include "app_design_system/modules/global/atoms/tappable.h"

#include <QPointer>

namespace vn {

class AppTextAtom;
class TabController;

// A two-segment switch: a box with corners of radius 12, padding 4 and background #D9D9D9 when
// light and #363636 when dark, holding `leftLabel` and `rightLabel` in two segments of equal width.
// The segment `currentState` names (false: left, true: right) is highlighted (white when light,
// #1A1A1A when dark, corners of radius 8) with its caption #1A1A1A when light and white when dark;
// the other caption is #7F7F7F. A tap anywhere flips `currentState` at once and then calls
// `onChanged` with it. Each change of `tabController` sets `currentState` to "index is not 0" 100
// ms later (nothing once the switch is gone).
class AppTextSwitcherAtom : public vn::Tappable
{
    Q_OBJECT
public:
    struct Params
    {
        QString leftLabel {};
        QString rightLabel {};
        bool value = false;
        std::function<void(bool)> onChanged {};
        vn::TabController *tabController = nullptr;
    };

    explicit AppTextSwitcherAtom(Params params, QWidget *parent = nullptr);

    bool currentState() const { return m_currentState; }
    // The highlighted segment in widget coordinates.
    QRect highlightRect() const;
    AppTextAtom *leftCaption() const { return m_left; }
    AppTextAtom *rightCaption() const { return m_right; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();
    void setCurrentState(bool state);

    Params m_params;
    bool m_currentState;
    QPointer<vn::TabController> m_tabs;
    AppTextAtom *m_left;
    AppTextAtom *m_right;
};

} // namespace vn
