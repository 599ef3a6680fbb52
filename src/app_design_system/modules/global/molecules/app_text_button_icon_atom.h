#pragma once

#include "app_design_system/modules/global/atoms/tappable.h"
#include "app_design_system/tokens/gen/svg_gen_image.h"

#include <QMargins>

#include <optional>

namespace vn {

class AppTextAtom;
class SvgIconView;

// A button with a caption and optional icons: a box with corners of radius 8 and padding `padding`
// (8 left, 8 top, 10 right, 8 bottom when absent). Filled: background `color` or the theme's
// primary colour, no border. Outlined: transparent, a border 1.5 wide in `borderColor` (#7F7F7F
// when dark, #D9D9D9 when light). Text and icon colour `textColor`, or: filled, white when light
// and black when dark; outlined, black when light and white when dark. Content, centred:
// `leadingIcon` 15 by 15 and 10 of space; `label` followed by " - " and `sublabel` when given, in
// the body medium at weight 400 (with `expand` the caption takes the rest of the row and is scaled
// down to fit it, never up; the button then takes the width it is offered); 5 of space and
// `trailingIcon` 13 high. A tap, or Enter while focused, runs `onTap` (see vn::Tappable).
class AppTextButtonIconAtom : public vn::Tappable
{
    Q_OBJECT
public:
    struct Params
    {
        QString label;
        std::optional<QString> sublabel {};
        bool filled = false;
        std::optional<QColor> color {};
        std::optional<QColor> textColor {};
        std::optional<QColor> borderColor {};
        std::optional<SvgGenImage> leadingIcon {};
        std::optional<SvgGenImage> trailingIcon {};
        bool expand = false;
        std::optional<QMargins> padding {};
        std::function<void()> onTap {};
    };

    explicit AppTextButtonIconAtom(Params params, QWidget *parent = nullptr);

    QString caption() const;
    void setLabel(const QString &label);
    void setSublabel(std::optional<QString> sublabel);
    void setOnTap(std::function<void()> action) { vn::Tappable::setOnTap(std::move(action)); }
    // Filled or outlined, with the colours given (absent: the defaults above).
    void setLook(bool filled, std::optional<QColor> color = std::nullopt,
        std::optional<QColor> textColor = std::nullopt);
    bool isFilled() const { return m_params.filled; }

    QColor resolvedBackground() const; // transparent when outlined
    std::optional<QColor> resolvedBorder() const; // absent when filled
    QColor resolvedTextColor() const;
    AppTextAtom *captionAtom() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    Params m_params;
    vn::SvgIconView *m_leading = nullptr;
    vn::SvgIconView *m_trailing = nullptr;
    AppTextAtom *m_caption;
};

} // namespace vn
