/*
 * Puts an optional icon, a label and a switch in a row and forwards the switch's toggle requests
 * to the caller. A request changes nothing here: the position moves when the caller answers with
 * setValue.
 */
#include "app_design_system/modules/global/molecules/app_switcher_atom.h"

#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"
#include "app_design_system/modules/global/molecules/slide_switch.h"

#include <QHBoxLayout>

namespace vn {

AppSwitcherAtom::AppSwitcherAtom(Params params, QWidget *parent)
    : QWidget(parent),
      m_params(std::move(params)),
      m_label(new AppTextAtom(m_params.label, this)),
      m_switch(new vn::SlideSwitch(m_params.value, this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (m_params.icon) {
        m_icon = new vn::SvgIconView(*m_params.icon, 15, 15, this);
        row->addWidget(m_icon);
        row->addSpacing(4);
    }
    row->addWidget(m_label);
    row->addSpacing(12);
    row->addWidget(m_switch);
    // `value` is the position asked for, not the one shown. If onChanged is absent or does not
    // call setValue, this class leaves the switch where it was.
    connect(m_switch, &vn::SlideSwitch::toggleRequested, this, [this](bool value) {
        if (m_params.onChanged)
            m_params.onChanged(value);
    });
    applyTheme();
    vn::onThemeChanged(this, [this] { applyTheme(); });
}

bool AppSwitcherAtom::value() const
{
    // Read from the switch itself, which holds the position on show.
    return m_switch->value();
}

void AppSwitcherAtom::setValue(bool value)
{
    m_params.value = value;
    m_switch->setValue(value);
}

void AppSwitcherAtom::setIcon(SvgGenImage icon)
{
    // Without an icon at construction there is no view to fill, so the call has no effect.
    if (m_icon)
        m_icon->setImage(icon);
}

void AppSwitcherAtom::applyTheme()
{
    if (m_icon)
        m_icon->setTint(vn::currentTheme().colors.text);
}

} // namespace vn
