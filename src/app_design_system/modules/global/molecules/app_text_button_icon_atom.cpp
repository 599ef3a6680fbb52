/*
 * Lays out a caption with optional icons and paints a filled or outlined box behind them. The
 * parameters are the state: setters change them and then refresh the caption or call applyTheme,
 * and the resolved... methods derive each colour from them and the theme in force. An explicit
 * colour therefore survives a theme change, while an absent one follows the theme.
 */
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"

#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"

#include <QHBoxLayout>
#include <QPainter>

namespace vn {

namespace {
constexpr qreal kRadius = 8;
constexpr qreal kBorderWidth = 1.5;
} // namespace

// caption() is called while members are still being initialised. It reads only m_params, which is
// declared before m_caption and so is already filled; keep that order.
AppTextButtonIconAtom::AppTextButtonIconAtom(Params params, QWidget *parent)
    : vn::Tappable(parent),
      m_params(std::move(params)),
      m_caption(new AppTextAtom(
          { .text = caption(),
              .maxLines = 1,
              .fit = m_params.expand ? std::optional(vn::BoxFit::ScaleDown) : std::nullopt },
          this))
{
    setInkRadius(kRadius);
    vn::Tappable::setOnTap(m_params.onTap);
    setSizePolicy(
        m_params.expand ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(m_params.padding.value_or(QMargins(8, 8, 10, 8)));
    row->setSpacing(0);
    // Paired with the stretch after the last item, this centres the content. With `expand` both
    // are left out, as the caption takes the spare width through its stretch factor of 1.
    if (!m_params.expand)
        row->addStretch();
    if (m_params.leadingIcon) {
        m_leading = new vn::SvgIconView(*m_params.leadingIcon, 15, 15, this);
        row->addWidget(m_leading);
        row->addSpacing(10);
    }
    row->addWidget(m_caption, m_params.expand ? 1 : 0);
    if (m_params.trailingIcon) {
        row->addSpacing(5);
        m_trailing = new vn::SvgIconView(*m_params.trailingIcon, std::nullopt, 13, this);
        row->addWidget(m_trailing);
    }
    if (!m_params.expand)
        row->addStretch();
    applyTheme();
    vn::onThemeChanged(this, [this] { applyTheme(); });
}

QString AppTextButtonIconAtom::caption() const
{
    // The test is for presence, not for content: label "A" with sublabel "B" gives "A - B", and
    // with an empty sublabel "A - ".
    if (m_params.sublabel)
        return m_params.label + QStringLiteral(" - ") + *m_params.sublabel;
    return m_params.label;
}

void AppTextButtonIconAtom::setLabel(const QString &label)
{
    m_params.label = label;
    m_caption->setText(caption());
}

void AppTextButtonIconAtom::setSublabel(std::optional<QString> sublabel)
{
    // Passing nullopt removes the separator along with the sublabel.
    m_params.sublabel = std::move(sublabel);
    m_caption->setText(caption());
}

void AppTextButtonIconAtom::setLook(
    bool filled, std::optional<QColor> color, std::optional<QColor> textColor)
{
    // Repeating the current look costs no restyling or repaint.
    if (m_params.filled == filled && m_params.color == color && m_params.textColor == textColor)
        return;
    m_params.filled = filled;
    // An absent colour replaces one set earlier and so brings back the theme's default.
    // borderColor is not touched and applies again once the button is outlined.
    m_params.color = color;
    m_params.textColor = textColor;
    applyTheme();
}

QColor AppTextButtonIconAtom::resolvedBackground() const
{
    if (!m_params.filled)
        return Qt::transparent;
    return m_params.color.value_or(vn::currentTheme().colors.primary);
}

std::optional<QColor> AppTextButtonIconAtom::resolvedBorder() const
{
    if (m_params.filled)
        return std::nullopt;
    return m_params.borderColor.value_or(vn::currentTheme().colors.outlinedBorder);
}

QColor AppTextButtonIconAtom::resolvedTextColor() const
{
    if (m_params.textColor)
        return *m_params.textColor;
    const vn::ThemeColors &colors = vn::currentTheme().colors;
    return m_params.filled ? colors.onPrimary : colors.text;
}

void AppTextButtonIconAtom::applyTheme()
{
    const vn::AppTheme &theme = vn::currentTheme();
    const QColor text = resolvedTextColor();
    m_caption->setStyle(theme.textTheme.bodyMedium);
    m_caption->setFontWeight(QFont::Normal);
    m_caption->setColor(text);
    // Either view is null when its icon was not given.
    for (vn::SvgIconView *icon : { m_leading, m_trailing }) {
        if (icon)
            icon->setTint(text);
    }
    setInkColor(text);
    update();
}

void AppTextButtonIconAtom::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // When filled there is no border, so an invalid colour and width 0 are passed.
    paintSurface(painter, resolvedBackground(), resolvedBorder().value_or(QColor()),
        resolvedBorder() ? kBorderWidth : 0);
}

} // namespace vn
