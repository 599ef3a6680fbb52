/*
 * Shows two captions side by side and paints a highlight behind the chosen one. The state changes
 * from two sides, a tap and the tab controller, and both go through setCurrentState, which
 * recolours the captions and repaints. Only a tap calls onChanged; following the tabs does not.
 * The first state comes from `value`, as the tab index is not read until the tabs first change.
 */
#include "app_design_system/modules/global/molecules/app_text_switcher_atom.h"

#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"
#include "app_design_system/modules/global/molecules/tab_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace vn {

namespace {
constexpr int kConfirmDelayMs = 100;
}

AppTextSwitcherAtom::AppTextSwitcherAtom(Params params, QWidget *parent)
    : vn::Tappable(parent),
      m_params(std::move(params)),
      m_currentState(m_params.value),
      m_left(new AppTextAtom(
          { .text = m_params.leftLabel, .fontWeight = QFont::Light, .maxLines = 1 }, this)),
      m_right(new AppTextAtom(
          { .text = m_params.rightLabel, .fontWeight = QFont::Light, .maxLines = 1 }, this))
{
    setInkEnabled(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    for (AppTextAtom *caption : { m_left, m_right }) {
        // The padding lies inside the caption widgets, so their geometry, which highlightRect
        // returns, covers the whole segment and not just the letters.
        caption->setContentsMargins(16, 4, 16, 4);
        row->addWidget(caption);
    }
    setOnTap([this] {
        // The state flips before the callback, so currentState() already gives the new value
        // inside onChanged.
        setCurrentState(!m_currentState);
        if (m_params.onChanged)
            m_params.onChanged(m_currentState);
    });
    m_tabs = m_params.tabController;
    if (m_tabs) {
        connect(m_tabs, &vn::TabController::changed, this, [this] {
            // The index is read when the timer fires, not when the signal arrives: after two quick
            // changes both timers apply the latest index.
            QTimer::singleShot(kConfirmDelayMs, this, [this] {
                // The tab controller may have been destroyed during the delay, which leaves m_tabs
                // null.
                if (m_tabs)
                    setCurrentState(m_tabs->index() != 0);
            });
        });
    }
    applyTheme();
    vn::onThemeChanged(this, [this] { applyTheme(); });
}

void AppTextSwitcherAtom::setCurrentState(bool state)
{
    m_currentState = state;
    applyTheme();
}

QRect AppTextSwitcherAtom::highlightRect() const
{
    return (m_currentState ? m_right : m_left)->geometry();
}

void AppTextSwitcherAtom::applyTheme()
{
    const vn::ThemeColors &colors = vn::currentTheme().colors;
    m_left->setColor(m_currentState ? colors.segmentText : colors.segmentHighlightText);
    m_right->setColor(m_currentState ? colors.segmentHighlightText : colors.segmentText);
    // Both segments take the width of the wider caption.
    const int width = qMax(m_left->sizeHint().width(), m_right->sizeHint().width());
    // With width hints of 70 and 90 both captions are fixed at 90, so the highlight keeps its size
    // when it changes sides.
    m_left->setFixedWidth(width);
    m_right->setFixedWidth(width);
    update();
}

void AppTextSwitcherAtom::paintEvent(QPaintEvent *)
{
    const vn::ThemeColors &colors = vn::currentTheme().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(track, colors.switchTrack);
    QPainterPath segment;
    segment.addRoundedRect(QRectF(highlightRect()), 8, 8);
    painter.fillPath(segment, colors.segmentHighlight);
    if (hasFocus()) {
        painter.setPen(QPen(colors.primary, 1));
        // Half a pixel of inset keeps the 1-wide outline inside the widget; on the bare edge its
        // outer half would be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
}

} // namespace vn
