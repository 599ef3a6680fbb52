#pragma once

#include "app_design_system/modules/global/atoms/tappable.h"
#include "app_design_system/tokens/gen/svg_gen_image.h"

#include <QPointer>

#include <optional>

namespace vn {

class AppTextAtom;
class BadgeListenable;
class SvgIconView;

// The count badge of a navigation toggle: nothing (no size) while the badge text is absent,
// otherwise a circle of radius 11 in #F34D4D holding the text in the label medium in white, scaled
// down to fit. Follows every change the badge notifies.
class BadgeView : public QWidget
{
    Q_OBJECT
public:
    explicit BadgeView(BadgeListenable *badge, QWidget *parent = nullptr);

    std::optional<QString> text() const { return m_text; }
    AppTextAtom *textAtom() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QPointer<BadgeListenable> m_badge;
    std::optional<QString> m_text;
    AppTextAtom *m_caption;
};

// A navigation toggle: a box with corners of radius 8 and padding 16 left, 8 top, 10 right,
// 8 bottom, filled with the theme's primary colour when `selected`. A row: `icon` at its own size,
// 10 of space, `label` in the label large, 10 of space and, when `badge` is given, its badge. Text
// and icon: not selected, black when light and white when dark; selected, white when light and
// black when dark. A tap runs `onTap`.
class ToggleButtonAtom : public vn::Tappable
{
    Q_OBJECT
public:
    struct Params
    {
        bool selected = false;
        QString label {};
        std::optional<SvgGenImage> icon {};
        std::function<void()> onTap {};
        BadgeListenable *badge = nullptr; // not owned
    };

    explicit ToggleButtonAtom(Params params, QWidget *parent = nullptr);

    bool isSelected() const { return m_params.selected; }
    void setSelected(bool selected);

    QColor resolvedBackground() const;
    QColor resolvedTextColor() const;
    AppTextAtom *labelAtom() const { return m_label; }
    vn::BadgeView *badgeView() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    Params m_params;
    vn::SvgIconView *m_icon = nullptr;
    AppTextAtom *m_label;
    vn::BadgeView *m_badge = nullptr;
};

} // namespace vn
