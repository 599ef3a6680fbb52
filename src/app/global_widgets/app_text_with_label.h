#pragma once

#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/tokens/gen/svg_gen_image.h"

#include <QWidget>

#include <optional>
#include <utility>

namespace vn {

// A label with its value, inline ("Troco: 5,00") or stacked (the label above the value). An absent
// value shows "N/A".
class AppTextWithLabel : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        std::pair<QString, std::optional<QString>> data; // label, value
        bool inlined = false; // label and value on one line ("inline" is a keyword)
        bool expandValue = false; // inline only: the value takes the rest of the line
        std::optional<vn::TextStyle> labelStyle {};
        std::optional<vn::TextStyle> valueStyle {};
        std::optional<int> labelFontSize {}; // inline default style only; 12
        std::optional<int> valueFontSize {}; // default style only; 14
        std::optional<QColor> labelColor {};
        std::optional<QColor> valueColor {};
        std::optional<AppTextAtom::Overflow> valueOverflow {}; // inline only
        std::optional<int> spacing {}; // stacked: 5
        std::optional<SvgGenImage> icon {}; // stacked: before the label
    };

    explicit AppTextWithLabel(Params params, QWidget *parent = nullptr);

    AppTextAtom *labelAtom() const { return m_label; }
    AppTextAtom *valueAtom() const { return m_value; }

private:
    Params m_params;
    AppTextAtom *m_label;
    AppTextAtom *m_value;
};

} // namespace vn
