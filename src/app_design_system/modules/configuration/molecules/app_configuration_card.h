#pragma once

#include "app_design_system/modules/global/atoms/app_rounded_container.h"
#include "app_design_system/tokens/gen/svg_gen_image.h"

#include <QList>

#include <optional>

namespace vn {

class AppTextAtom;
class FlowLayout;
class SvgIconView;

// A card of the settings page: a box with corners of radius 12, padding 20 and background #ECECEC
// when light and #292929 when dark. Top to bottom: `icon` at its own size and, 10 to its right,
// `title` in the title medium (both black when light, white when dark); 10 of space; a dashed line
// in #D9D9D9; 10 of space; an inner box of the full width (padding 20, white when light, #1A1A1A
// when dark) in which `children` flow in rows, 5 apart, rows 10 apart, centred across each row.
class AppConfigurationCard : public AppRoundedContainer
{
    Q_OBJECT
public:
    struct Params
    {
        QString title {};
        std::optional<SvgGenImage> icon {};
        QList<QWidget *> children {}; // taken over
    };

    explicit AppConfigurationCard(Params params, QWidget *parent = nullptr);

    void addChild(QWidget *child);
    // A child on a row of its own, across the whole inner box (a heading between groups of items).
    void addFullRowChild(QWidget *child);
    AppTextAtom *titleAtom() const { return m_title; }
    AppRoundedContainer *innerBox() const { return m_inner; }

private:
    void applyTheme();

    vn::SvgIconView *m_icon = nullptr;
    AppTextAtom *m_title;
    AppRoundedContainer *m_inner;
    vn::FlowLayout *m_flow;
};

} // namespace vn
