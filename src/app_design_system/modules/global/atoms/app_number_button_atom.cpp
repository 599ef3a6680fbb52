/*
 * Builds a keypad key whose caption fills it: the label is laid out edge to edge and scales its
 * own glyphs, while the key paints only the ink beneath it. Style and colours are pushed into the
 * label and the ink at construction and again at each theme change.
 */
#include "app_design_system/modules/global/atoms/app_number_button_atom.h"

#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vn {

AppNumberButtonAtom::AppNumberButtonAtom(Params params, QWidget *parent)
    : vn::Tappable(parent),
      m_caption(new AppTextAtom({ .text = params.text, .fit = vn::BoxFit::Contain }, this))
{
    setInkRadius(12);
    setOnTap(std::move(params.onTap));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_caption);
    applyTheme();
    vn::onThemeChanged(this, [this] { applyTheme(); });
}

QString AppNumberButtonAtom::text() const
{
    return m_caption->text();
}

QSize AppNumberButtonAtom::sizeHint() const
{
    // The caption's unscaled size; the layout has no margins to add. The expanding size policy
    // lets the key grow beyond it.
    return m_caption->sizeHint();
}

void AppNumberButtonAtom::applyTheme()
{
    const vn::AppTheme &theme = vn::currentTheme();
    m_caption->setStyle(theme.textTheme.displaySmall);
    m_caption->setColor(theme.colors.text);
    setInkColor(theme.colors.text);
}

void AppNumberButtonAtom::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintInk(painter);
}

} // namespace vn
