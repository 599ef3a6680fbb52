/*
 * Provides the root widgets of routes: a page holder filled by its page, and a dialog barrier that
 * places a panel, paints the colour around it and closes the dialog on a click outside. The
 * barrier watches its panel through an event filter: a layout request places the panel again,
 * while a move, resize, show or hide updates the opaque area used by the cover widget and the
 * navigator's masks. A kept panel stays in its barrier until reopen() ties it to the next route.
 */
#include "app/core/navigation/route_views.h"

#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/navigator.h"
#include "app_design_system/tokens/app_theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace vn {

namespace {
constexpr QMargins kDefaultDialogInsets(40, 24, 40, 24);
}

RouteView::RouteView(Route *route, QWidget *parent) : FocusHolder(parent), m_route(route)
{
    setFocusPolicy(Qt::ClickFocus);
    new KeyDispatcher(this);
}

// Keeps Tab inside the route: walks the focus chain from the focused widget until one within this
// view accepts Tab focus.
bool RouteView::focusNextPrevChild(bool next)
{
    QWidget *start = QApplication::focusWidget();
    if (!start || (start != this && !isAncestorOf(start)))
        start = this;
    QWidget *w = start;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w != this && isAncestorOf(w) && w->isVisible() && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (w && w != start);
    // True even when no widget was found; otherwise Qt would go on to the parents and the focus
    // could leave the route.
    return true;
}

PageView::PageView(Route *route, QWidget *page, QWidget *parent) : RouteView(route, parent)
{
    markAsPage(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(page);
}

DialogBarrier::DialogBarrier(Route *route, QWidget *panel, DialogOptions options, QWidget *parent)
    : RouteView(route, parent),
      m_cover(new QWidget(this)),
      m_panel(panel),
      m_panelObject(panel),
      m_options(std::move(options))
{
    // Beneath the panel, where it covers: an opaque widget that paints nothing, so that the
    // window fills no background there for the panel to fill again.
    m_cover->setAttribute(Qt::WA_OpaquePaintEvent);
    m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_cover->hide();
    // Made a child after m_cover, so the panel lies above it.
    panel->setParent(this);
    panel->installEventFilter(this);
    panel->show();
}

DialogBarrier *DialogBarrier::keptFor(QWidget *panel, const QWidget *navigator)
{
    auto *barrier = qobject_cast<DialogBarrier *>(panel->parentWidget());
    return barrier && barrier->parentWidget() == navigator && barrier->keepsPanel()
            && barrier->isFree()
        ? barrier
        : nullptr;
}

void DialogBarrier::reopen(Route *route, DialogOptions options)
{
    setRoute(route);
    m_options = std::move(options);
    m_pressedOutside = false;
    // While off the stack the barrier missed the navigator's resizes. If its size is unchanged no
    // resize event comes, so placePanel() is called anyway to apply the new options.
    if (auto *parent = parentWidget())
        setGeometry(parent->rect());
    placePanel();
}

bool DialogBarrier::isFree() const
{
    return !route() || !route()->isActive();
}

void DialogBarrier::childEvent(QChildEvent *event)
{
    // A kept panel that leaves its barrier between dialogs (moved or deleted) leaves nothing to
    // keep.
    if (event->removed() && event->child() == m_panelObject && keepsPanel() && isFree())
        deleteLater();
    RouteView::childEvent(event);
}

QRect DialogBarrier::panelRect() const
{
    if (!m_panel)
        return {};
    const QMargins insets = m_options.insets ? m_options.insets(size()) : kDefaultDialogInsets;
    // With the default insets, an 800 x 600 barrier leaves 720 x 552 free at (40, 24). Without the
    // fill options a hint of 900 x 300 becomes 720 x 300, placed at (40, 150). Insets larger than
    // the barrier give a negative free size, hence the lower bound of 0 below.
    const QRect free = rect().marginsRemoved(insets);
    const QSize hint = m_panel->sizeHint().expandedTo(m_panel->minimumSize());
    const int width
        = std::max(0, m_options.fillWidth ? free.width() : std::min(hint.width(), free.width()));
    const int wanted
        = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(width) : hint.height();
    const int height
        = std::max(0, m_options.fillHeight ? free.height() : std::min(wanted, free.height()));
    QRect placed(0, 0, width, height);
    placed.moveCenter(free.center());
    return placed;
}

QRegion DialogBarrier::coveredRegion() const
{
    // A panel fading in lets through what lies beneath it.
    const auto *covering = dynamic_cast<const CoveringPanel *>(m_panel.data());
    if (!covering || !m_panel->isVisible() || m_panel->graphicsEffect())
        return {};
    return covering->coveredRegion().translated(m_panel->pos());
}

void DialogBarrier::placePanel()
{
    if (m_panel)
        m_panel->setGeometry(panelRect());
}

void DialogBarrier::paintEvent(QPaintEvent *event)
{
    // What the panel paints over whole needs no barrier colour beneath it.
    const QRegion scrim = event->region() - coveredRegion();
    // The raster engine hands a translucent fill of 96 rows or more to the thread pool and waits
    // for it: ten times slower than filling in place. Bands of fewer rows are filled in place.
    constexpr int kBand = 64;
    QPainter painter(this);
    for (const QRect &part : scrim) {
        // A part of 150 rows from 0 is filled in bands at 0, 64 and 128, the last one 22 rows
        // high.
        for (int top = part.top(); top <= part.bottom(); top += kBand)
            painter.fillRect(
                QRect(part.left(), top, part.width(), std::min(kBand, part.bottom() - top + 1)),
                m_options.barrierColor);
    }
}

void DialogBarrier::resizeEvent(QResizeEvent *)
{
    m_cover->setGeometry(rect());
    placePanel();
}

bool DialogBarrier::isOutsidePanel(const QPoint &pos) const
{
    // Clicks the panel ignores reach the barrier too, so the position decides, not the receiver.
    return !m_panel || !m_panel->geometry().contains(pos);
}

void DialogBarrier::mousePressEvent(QMouseEvent *event)
{
    m_pressedOutside = isOutsidePanel(event->position().toPoint());
    event->accept();
}

void DialogBarrier::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Press and release must both be outside: a drag that starts in the panel and ends on the
    // barrier closes nothing.
    const bool tapOutside = m_pressedOutside && isOutsidePanel(event->position().toPoint());
    m_pressedOutside = false;
    if (tapOutside && m_options.barrierDismissible && route() && route()->isCurrent())
        route()->navigator()->remove(route());
}

bool DialogBarrier::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_panel)
        return false;
    switch (event->type()) {
    // The panel's size hint may have changed. If its geometry changes as a result, Move or Resize
    // follows and updates the cover.
    case QEvent::LayoutRequest:
        placePanel();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        coverChanged();
        break;
    default:
        // This type is registered at run time, so it cannot be a case label.
        if (event->type() == CoveringPanel::coverChangedEvent())
            coverChanged();
    }
    return false;
}

void DialogBarrier::coverChanged()
{
    const QRegion covered = coveredRegion();
    // An empty region set as a mask would mean no mask and stretch the cover over the whole
    // barrier, so the cover is hidden instead.
    if (covered.isEmpty()) {
        m_cover->hide();
    } else {
        if (covered != m_cover->mask())
            m_cover->setMask(covered);
        m_cover->show();
    }
    if (auto *navigator = qobject_cast<Navigator *>(parentWidget()))
        navigator->maskCovered();
}

} // namespace vn
