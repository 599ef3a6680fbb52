/*
 * Builds a label and value pair in the constructor, in one of two layouts. The shared part picks
 * the value's text and style; the inlined branch then builds a row and returns early, and the rest
 * builds the stacked column. This class itself re-tints just the icon when the theme changes.
 */
#include "app/global_widgets/app_text_with_label.h"

#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"
#include "app_design_system/tokens/app_theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vn {

namespace {

vn::TextStyle withSize(vn::TextStyle style, int size)
{
    style.pixelSize = size;
    return style;
}

} // namespace

AppTextWithLabel::AppTextWithLabel(Params params, QWidget *parent)
    : QWidget(parent), m_params(std::move(params))
{
    const vn::TextTheme &text = vn::currentTheme().textTheme;
    const vn::TextStyle base = text.bodyMedium;
    // An absent value becomes "N/A"; an empty string counts as present and stays empty.
    const QString value = m_params.data.second.value_or(QStringLiteral("N/A"));
    // A given valueStyle wins outright, and valueFontSize then has no effect.
    const vn::TextStyle valueStyle
        = m_params.valueStyle.value_or(withSize(base, m_params.valueFontSize.value_or(14)));

    if (m_params.inlined) {
        vn::TextStyle labelStyle = withSize(base, m_params.labelFontSize.value_or(12));
        labelStyle.weight = QFont::Bold;
        m_label = new AppTextAtom({ .text = m_params.data.first,
                                      .style = m_params.labelStyle.value_or(labelStyle),
                                      .color = m_params.labelColor },
            this);
        m_value = new AppTextAtom({ .text = value,
                                      .style = valueStyle,
                                      .color = m_params.valueColor,
                                      .textAlign = Qt::AlignLeft,
                                      .overflow = m_params.valueOverflow,
                                      .maxLines = 1 },
            this);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        row->addWidget(m_label);
        row->addWidget(m_value, m_params.expandValue ? 1 : 0);
        // Without an expanding value the trailing stretch takes the spare width, keeping label and
        // value together at the left.
        if (!m_params.expandValue)
            row->addStretch();
        return;
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_params.spacing.value_or(5));
    auto *labelRow = new QHBoxLayout;
    // Left unset, this spacing would come from the column and add to the 10 pixels put after the
    // icon.
    labelRow->setSpacing(0);
    if (m_params.icon) {
        auto *icon = new vn::SvgIconView(*m_params.icon, std::nullopt, 13, this);
        // The lambda looks the colour up when it runs, so the same one serves for the first tint
        // and for later themes.
        const auto tint = [icon] {
            icon->setTint(vn::currentTheme().colors.text);
        };
        tint();
        vn::onThemeChanged(icon, tint);
        labelRow->addWidget(icon);
        labelRow->addSpacing(10);
    }
    m_label = new AppTextAtom({ .text = m_params.data.first,
                                  .style = m_params.labelStyle.value_or(text.labelMedium),
                                  .color = m_params.labelColor,
                                  .textAlign = Qt::AlignLeft },
        this);
    labelRow->addWidget(m_label);
    labelRow->addStretch();
    column->addLayout(labelRow);
    m_value = new AppTextAtom({ .text = value,
                                  .style = valueStyle,
                                  .color = m_params.valueColor,
                                  .textAlign = Qt::AlignLeft },
        this);
    column->addWidget(m_value);
}

} // namespace vn
