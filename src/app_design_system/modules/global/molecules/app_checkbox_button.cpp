/*
 * Lays out a tappable row of icon, label and round mark, and paints the box behind it. The
 * constructor fixes the row's structure; later changes go through setSelected, setLabel and
 * applyTheme, which pass them on to the child widgets. A tap only runs the caller's action, so the
 * mark stays as it is until setSelected is called.
 */
#include "app_design_system/modules/global/molecules/app_checkbox_button.h"

#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"

#include <QHBoxLayout>
#include <QPainter>

namespace vn {

namespace {

constexpr qreal kRadius = 12;
constexpr qreal kRingWidth = 2;

// Paints itself from `selected` and the theme in force. Writing `selected` does not repaint, so
// the writer must call update() afterwards, as setSelected does.
class CheckMark : public QWidget
{
public:
    explicit CheckMark(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(17, 17);
        // Lets presses on the mark reach the button beneath, so the whole row is one tap target.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    bool selected = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const vn::AppTheme &theme = vn::currentTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        if (selected) {
            painter.setBrush(theme.colors.checkDisc);
            painter.drawEllipse(QRectF(0, 0, 17, 17));
            painter.setBrush(theme.colors.checkboxDot);
            painter.drawEllipse(QRectF(3, 3, 11, 11));
            return;
        }
        painter.setBrush(theme.colors.uncheckedDisc);
        if (theme.colors.uncheckedRing.alpha() > 0)
            painter.setPen(QPen(theme.colors.uncheckedRing, kRingWidth));
        // The pen straddles the outline, so the ellipse is inset by half the ring: 2 / 2 = 1 on
        // each side gives a path from 1 to 16, and the stroke then ends exactly at 0 and 17.
        const qreal in = kRingWidth / 2.0;
        painter.drawEllipse(QRectF(0, 0, 17, 17).adjusted(in, in, -in, -in));
    }
};

} // namespace

AppCheckboxButton::AppCheckboxButton(Params params, QWidget *parent)
    : vn::Tappable(parent),
      m_params(std::move(params)),
      m_label(new AppTextAtom(m_params.label, this))
{
    setInkRadius(kRadius);
    setOnTap(m_params.onTap);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const bool between = m_params.mainAxisAlignment == vn::MainAxisAlignment::SpaceBetween;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(m_params.padding.value_or(QMargins(20, 12, 20, 12)));
    row->setSpacing(0);
    // Spread alike between every child of the row, the spaces included.
    const auto gap = [row, between](int size) {
        // With an icon and a mark the row becomes icon, stretch, 10, stretch, label, stretch, 8,
        // stretch, mark. The fixed sizes remain as minimum gaps when there is no width to spare.
        if (between)
            row->addStretch();
        row->addSpacing(size);
        if (between)
            row->addStretch();
    };
    if (m_params.icon) {
        m_icon = new vn::SvgIconView(*m_params.icon, m_params.iconWidth, m_params.iconHeight, this);
        row->addWidget(m_icon);
        gap(10);
    }
    row->addWidget(m_label);
    if (!m_params.hideCheck) {
        gap(8);
        auto *check = new CheckMark(this);
        check->selected = m_params.isSelected;
        m_check = check;
        row->addWidget(check);
    }
    // Takes the spare width after the last child, which keeps the content at the start of the row.
    if (!between)
        row->addStretch();
    applyTheme();
    vn::onThemeChanged(this, [this] { applyTheme(); });
}

void AppCheckboxButton::setSelected(bool selected)
{
    m_params.isSelected = selected;
    // The cast holds because the constructor stores nothing but a CheckMark in m_check. It is null
    // with hideCheck, yet isSelected() still reports the new state.
    if (auto *check = static_cast<CheckMark *>(m_check)) {
        check->selected = selected;
        check->update();
    }
}

void AppCheckboxButton::setLabel(const QString &label)
{
    m_params.label = label;
    m_label->setText(label);
}

QColor AppCheckboxButton::resolvedBackground() const
{
    return m_params.backgroundColor.value_or(vn::currentTheme().colors.settingsBox);
}

QColor AppCheckboxButton::resolvedTextColor() const
{
    return vn::currentTheme().colors.checkboxText;
}

void AppCheckboxButton::applyTheme()
{
    const vn::AppTheme &theme = vn::currentTheme();
    const QColor text = resolvedTextColor();
    m_label->setStyle(m_params.textStyle.value_or(theme.textTheme.titleMedium));
    m_label->setColor(text);
    if (m_icon)
        m_icon->setTint(text);
    setInkColor(text);
    // The mark reads its colours while painting, so a repaint is enough; the label and icon have
    // to be given theirs.
    if (m_check)
        m_check->update();
    update();
}

void AppCheckboxButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintSurface(painter, resolvedBackground());
}

} // namespace vn
