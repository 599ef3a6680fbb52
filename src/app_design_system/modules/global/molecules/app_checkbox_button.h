#pragma once

#include "app_design_system/modules/global/atoms/tappable.h"
#include "app_design_system/tokens/app_typography.h"
#include "app_design_system/tokens/gen/svg_gen_image.h"

#include <QMargins>

#include <optional>
class QHBoxLayout;

namespace vn {

class AppTextAtom;
class SvgIconView;
enum class MainAxisAlignment { Start, SpaceBetween };

// A check-box button: a box with corners of radius 12 (background `backgroundColor`, or #292929
// when dark and #ECECEC when light; padding `padding`, or 20 across and 12 down) holding a row: the
// icon at `iconWidth` by `iconHeight` in the text colour and 10 of space, the label (`textStyle` or
// the title medium, #ECECEC when dark and #292929 when light), 8 of space and, unless `hideCheck`,
// a disc 17 across in #D9D9D9 that holds a dot 11 across when `isSelected` (#1A1A1A when dark,
// #2373C5 when light). A tap runs `onTap`; the caller sets the new selection.
class AppCheckboxButton : public vn::Tappable
{
    Q_OBJECT
public:
    struct Params
    {
        QString label {};
        bool isSelected = false;
        std::function<void()> onTap {};
        bool hideCheck = false;
        std::optional<SvgGenImage> icon {};
        std::optional<qreal> iconHeight {};
        std::optional<qreal> iconWidth {};
        std::optional<QColor> backgroundColor {};
        std::optional<vn::TextStyle> textStyle {};
        vn::MainAxisAlignment mainAxisAlignment = vn::MainAxisAlignment::Start;
        std::optional<QMargins> padding {};
    };

    explicit AppCheckboxButton(Params params, QWidget *parent = nullptr);

    bool isSelected() const { return m_params.isSelected; }
    void setSelected(bool selected);
    void setLabel(const QString &label);

    QColor resolvedBackground() const;
    QColor resolvedTextColor() const;
    AppTextAtom *labelAtom() const { return m_label; }
    // The check mark, or null when hidden.
    QWidget *checkMark() const { return m_check; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    Params m_params;
    vn::SvgIconView *m_icon = nullptr;
    AppTextAtom *m_label;
    QWidget *m_check = nullptr;
};

} // namespace vn
