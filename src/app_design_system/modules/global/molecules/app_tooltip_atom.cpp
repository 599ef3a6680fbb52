/*
 * Hover events caught on the child create a bubble, hand it to the floating host of the anchor and
 * record it in a list; leaving the child starts a debounced removal that empties the list. The
 * bubble lays out its text and paints the box and shadow behind it. A host may delete a bubble by
 * itself, so the tooltip holds bubbles through QPointer and checks them before use.
 */
#include "app_design_system/modules/global/molecules/app_tooltip_atom.h"

#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/box_shadow.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"
#include "app_design_system/modules/global/molecules/floating_host.h"
#include "app_design_system/modules/global/molecules/v_debouncer_system.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtMath>

namespace vn {

namespace {
constexpr qreal kBubbleRadius = 12;
constexpr qreal kShadowBlur = 10;
constexpr qreal kShadowSpread = 2;
constexpr int kBubblePadding = 8;
constexpr int kLeftOfCentre = 80;
constexpr int kAboveTop = 40;
constexpr int kRemovalDelayMs = 1000;
} // namespace

TooltipBubble::TooltipBubble(const QString &message, QWidget *parent)
    : QWidget(parent), m_text(new AppTextAtom(message, this))
{
    // Without this a bubble overlapping the child would take the pointer from it and cause a
    // Leave.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    // The shadow's margin comes on top of the padding, so the text sits 8 inside the painted box,
    // not 8 inside the widget.
    const int m = margin() + kBubblePadding;
    layout->setContentsMargins(m, m, m, m);
    layout->addWidget(m_text);
    onThemeChanged(this, [this] { update(); });
}

int TooltipBubble::margin()
{
    return qCeil(shadowExtent(kShadowBlur, kShadowSpread));
}

QString TooltipBubble::message() const
{
    return m_text->text();
}

QRect TooltipBubble::box() const
{
    const int m = margin();
    return rect().adjusted(m, m, -m, -m);
}

void TooltipBubble::paintEvent(QPaintEvent *)
{
    const ThemeColors &colors = currentTheme().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(box());
    paintBoxShadow(painter, shape, kBubbleRadius, colors.tooltipShadow, kShadowBlur, kShadowSpread);
    QPainterPath path;
    path.addRoundedRect(shape, kBubbleRadius, kBubbleRadius);
    painter.fillPath(path, colors.tooltipBubble);
}

AppTooltipAtom::AppTooltipAtom(Params params, QWidget *parent)
    : QWidget(parent),
      m_params(std::move(params)),
      m_debouncer(new VDebouncerSystem(kRemovalDelayMs, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_params.child) {
        layout->addWidget(m_params.child, 0, Qt::AlignCenter);
        // Enter and Leave go to the child itself, so they have to be filtered there.
        m_params.child->installEventFilter(this);
    }
}

AppTooltipAtom::~AppTooltipAtom()
{
    // Bubbles live in the floating host, not under this widget: take them along.
    for (const QPointer<vn::TooltipBubble> &bubble : std::as_const(m_bubbles))
        delete bubble.data();
}

QList<vn::TooltipBubble *> AppTooltipAtom::bubbles() const
{
    QList<vn::TooltipBubble *> shown;
    for (const QPointer<vn::TooltipBubble> &bubble : m_bubbles) {
        if (bubble)
            shown.append(bubble);
    }
    return shown;
}

QWidget *AppTooltipAtom::anchor() const
{
    return m_params.anchor ? m_params.anchor : m_params.child;
}

std::optional<QRect> AppTooltipAtom::globalPaintBounds(const QWidget *anchor)
{
    if (!anchor || !anchor->isVisible() || anchor->size().isEmpty())
        return std::nullopt;
    return QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
}

bool AppTooltipAtom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_params.child) {
        if (event->type() == QEvent::Enter)
            onHover();
        else if (event->type() == QEvent::Leave)
            onExit();
    }
    return QWidget::eventFilter(watched, event);
}

void AppTooltipAtom::onHover()
{
    QWidget *target = anchor();
    // Tested before the bubble is allocated, so an anchor that is hidden or empty leaves nothing
    // to free.
    if (!globalPaintBounds(target))
        return;
    auto *bubble = new vn::TooltipBubble(m_params.message);
    // add() owns the bubble and may delete it at once, so the guard is set up before the call and
    // tested after it. The placement holds the guard too, for a host that calls it once the bubble
    // is gone.
    const QPointer<vn::TooltipBubble> placed(bubble);
    const auto placement = [placed](const QRect &anchorRect, const QRect &) {
        const int m = vn::TooltipBubble::margin();
        const QSize size = placed ? placed->sizeHint() : QSize();
        // An anchor at x 200, 100 wide, has its centre at 250, so the box starts at 170. The
        // margin is then taken off as well, since the widget begins where the shadow does.
        const int left = qRound(anchorRect.x() + anchorRect.width() / 2.0) - kLeftOfCentre;
        return QRect(QPoint(left - m, anchorRect.top() - kAboveTop - m), size);
    };
    vn::FloatingHost::of(target)->add(bubble, placement, target, this);
    if (!placed)
        return;
    m_current = bubble;
    m_bubbles.append(bubble);
}

void AppTooltipAtom::onExit()
{
    // Each exit restarts the wait, while onHover() leaves it running: exit at 0 ms and entry at
    // 500 ms still clear both bubbles at 1000 ms.
    m_debouncer->run([this] { removeBubbles(); });
}

void AppTooltipAtom::removeBubbles()
{
    vn::FloatingHost *host = vn::FloatingHost::of(anchor());
    if (m_current) {
        // Dropped from the list first, so that the loop below does not remove it a second time.
        m_bubbles.removeAll(m_current);
        host->remove(m_current);
    }
    // The member is emptied before the loop, which walks the list it held until then.
    for (const QPointer<vn::TooltipBubble> &bubble : std::exchange(m_bubbles, {})) {
        if (bubble)
            host->remove(bubble);
    }
    m_current = nullptr;
}

} // namespace vn
