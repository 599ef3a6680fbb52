/*
 * Builds a selectable button from an icon, a label and a badge, and the badge view itself. Theme
 * changes and selection changes both lead to applyTheme(), which pushes the colours into the
 * children, while the background is resolved at paint time. The badge view copies its text on each
 * notification and derives its visibility and size from that copy.
 */
#include "app_design_system/modules/global/molecules/toggle_button_atom.h"

#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"
#include "app_design_system/modules/global/molecules/badge_listenable.h"

#include <QHBoxLayout>
#include <QPainter>

namespace vn {

namespace {
constexpr qreal kRadius = 8;
constexpr int kBadgeDiameter = 22;
} // namespace

BadgeView::BadgeView(BadgeListenable *badge, QWidget *parent)
    : QWidget(parent),
      m_badge(badge),
      m_caption(new AppTextAtom({ .text = {}, .maxLines = 1, .fit = BoxFit::ScaleDown }, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_caption);
    if (m_badge)
        connect(m_badge, &BadgeListenable::changed, this, [this] { refresh(); });
    // The caption is handed its style and colour as values, so a theme change has to hand them
    // over again.
    onThemeChanged(this, [this] { refresh(); });
    refresh();
}

void BadgeView::refresh()
{
    // The badge is not owned and may be gone by now; the guarded pointer is then null and the next
    // refresh shows no badge. An empty but present text still counts as a badge.
    m_text = m_badge ? m_badge->badgeText() : std::nullopt;
    const AppTheme &theme = currentTheme();
    // These parameters are built afresh, so the line limit and fit from the constructor are
    // repeated here.
    m_caption->setParams({ .text = m_text.value_or(QString()),
        .style = theme.textTheme.labelMedium,
        .color = theme.colors.badgeText,
        .maxLines = 1,
        .fit = BoxFit::ScaleDown });
    m_caption->setVisible(m_text.has_value());
    // Without text the fixed size drops to 0 by 0, so the view takes no width in the button's row.
    const int side = m_text ? kBadgeDiameter : 0;
    setFixedSize(side, side);
    update();
}

void BadgeView::paintEvent(QPaintEvent *)
{
    if (!m_text)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentTheme().colors.badgeBackground);
    painter.drawEllipse(QRectF(0, 0, kBadgeDiameter, kBadgeDiameter));
}

ToggleButtonAtom::ToggleButtonAtom(Params params, QWidget *parent)
    : vn::Tappable(parent),
      m_params(std::move(params)),
      m_label(new AppTextAtom({ .text = m_params.label, .maxLines = 1 }, this))
{
    setInkRadius(kRadius);
    setOnTap(m_params.onTap);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 10, 8);
    row->setSpacing(0);
    if (m_params.icon) {
        m_icon = new vn::SvgIconView(*m_params.icon, std::nullopt, std::nullopt, this);
        row->addWidget(m_icon);
    }
    // Added without an icon too, so the label then starts at 16 + 10 = 26 from the left edge.
    row->addSpacing(10);
    row->addWidget(m_label);
    row->addSpacing(10);
    if (m_params.badge) {
        m_badge = new vn::BadgeView(m_params.badge, this);
        row->addWidget(m_badge);
    }
    // Gives the children the colours of the initial selection; later calls come from setSelected()
    // and theme changes.
    applyTheme();
    vn::onThemeChanged(this, [this] { applyTheme(); });
}

void ToggleButtonAtom::setSelected(bool selected)
{
    if (m_params.selected == selected)
        return;
    m_params.selected = selected;
    applyTheme();
}

QColor ToggleButtonAtom::resolvedBackground() const
{
    // Unselected, the fill is transparent and the parent shows through, so the text colour has to
    // stand out against the parent's background.
    return m_params.selected ? vn::currentTheme().colors.primary : QColor(Qt::transparent);
}

QColor ToggleButtonAtom::resolvedTextColor() const
{
    const vn::ThemeColors &colors = vn::currentTheme().colors;
    return m_params.selected ? colors.onPrimary : colors.text;
}

void ToggleButtonAtom::applyTheme()
{
    const QColor text = resolvedTextColor();
    m_label->setStyle(vn::currentTheme().textTheme.labelLarge);
    m_label->setColor(text);
    if (m_icon)
        m_icon->setTint(text);
    // The ink takes the text colour, so it changes with the selection as well.
    setInkColor(text);
    update();
}

void ToggleButtonAtom::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintSurface(painter, resolvedBackground());
}

} // namespace vn
