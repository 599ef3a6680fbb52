/*
 * Puts a list on the window's floating layer, tied to a child control, and animates its visible
 * height. eventFilter turns a tap on the control into toggleDropdown, which either builds an
 * OverlayEntry with a ListPanel inside and adds it to the layer, or plays the animation backwards
 * and takes the entry out. Each change of the animation's value places the panel again. A tap
 * beside the rows comes back from the entry through the same toggleDropdown, with close set.
 */
#include "app/global_widgets/overlay_with_widget.h"

#include "app/core/navigation/floating_layer.h"
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app_design_system/tokens/app_palette.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/core/detach.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vn {

namespace {
constexpr int kGap = 10; // between the control and the list
constexpr int kRoomBelow = 5; // added to the list's greatest height in the direction test
constexpr int kShadow = 8; // room for the panel's shadow
constexpr qreal kOuterRadius = 12;
} // namespace

// The floating list: a rounded panel with a soft shadow whose visible height follows the
// animation; the rows scroll inside it at their full height.
class ListPanel : public QWidget
{
public:
    ListPanel(QList<QWidget *> rows, int width, int maxHeight, QWidget *parent)
        : QWidget(parent), m_scroll(new QScrollArea(this))
    {
        auto *column = new QWidget;
        column->setAutoFillBackground(false);
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (QWidget *row : rows)
            layout->addWidget(row);
        layout->addStretch();
        m_scroll->setWidget(column);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        column->adjustSize();
        m_width = width;
        // The list is as high as its rows up to maxHeight and scrolls beyond that: with 192
        // allowed, rows totalling 120 give 120 and rows totalling 240 give 192.
        m_listHeight = std::min(layout->sizeHint().height(), maxHeight);
        if (rows.isEmpty())
            m_listHeight = 0;
        connect(
            &CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    }

    QScrollArea *scroll() const { return m_scroll; }
    int listHeight() const { return m_listHeight; }

    // Places the panel for the anchor's rectangle and the animation's progress.
    void place(const QRect &anchor, bool upward, qreal progress)
    {
        // For an anchor at (100, 300), 180 by 50, and a list of 180 by 192 that is half open, 96
        // is visible. Upward, the box runs from 194 to 290, 10 above the control; downward it
        // starts at 360. Qt rounds the centre down to 189, so the added 1 gives 190 - 90 = 100,
        // the control's own left edge.
        const int visible = int(std::round(m_listHeight * progress));
        const int left = anchor.center().x() + 1 - m_width / 2;
        const int top = upward ? anchor.top() - kGap - visible : anchor.bottom() + 1 + kGap;
        setGeometry(
            QRect(left - kShadow, top - kShadow, m_width + 2 * kShadow, visible + 2 * kShadow));
        // The rows keep their full height: the panel shows the part that has grown open, from
        // the side of the control.
        const int y = upward ? kShadow + visible - m_listHeight : kShadow;
        // Upward in the same example, y is 8 + 96 - 192 = -88, which brings the lower half of the
        // rows into the box. The mask is in the scroll area's own coordinates, so it starts at 8 +
        // 88 = 96 and cuts off the upper half.
        m_scroll->setGeometry(kShadow, y, m_width, m_listHeight);
        m_scroll->setVisible(visible > 0);
        if (visible > 0)
            m_scroll->setMask(QRegion(0, kShadow - y, m_width, visible));
        m_box = QRect(kShadow, kShadow, m_width, visible);
    }

    // pos() turns the panel's coordinates into those of the entry, which tests taps against this
    // box. The shadow margin is not part of it.
    QRect box() const { return m_box.translated(pos()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_box.height() <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const ThemeColors &colors = currentTheme().colors;
        // Drawn from the outermost layer inwards, so that the layers overlap more towards the box.
        // All are shifted down by 1: the largest reaches 3 above and 5 below, within the margin of
        // 8.
        for (int i = 4; i >= 1; --i) {
            p.setBrush(colors.dropdownShadow);
            p.drawRoundedRect(
                QRectF(m_box).adjusted(-i, -i + 1, i, i + 1), kOuterRadius + i, kOuterRadius + i);
        }
        p.setBrush(colors.dropdownList);
        p.drawRoundedRect(QRectF(m_box), kOuterRadius, kOuterRadius);
    }

private:
    QScrollArea *m_scroll;
    int m_width = 180;
    int m_listHeight = 0;
    QRect m_box;
};

// The floating entry: covers the whole layer so that a tap anywhere outside the list shuts it.
class OverlayEntry : public QWidget
{
public:
    OverlayEntry(OverlayWithWidget *host, ListPanel *panel) : m_host(host), m_panel(panel)
    {
        panel->setParent(this);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    ListPanel *panel() const { return m_panel; }
    // Does not place the panel by itself, so it has to be called before setAnchor.
    void setDirection(bool upward) { m_upward = upward; }
    void setAnchor(const QRect &anchor)
    {
        m_anchor = anchor;
        relayout();
    }
    void relayout()
    {
        if (m_host)
            m_panel->place(m_anchor, m_upward, m_host->controller()->curved());
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        if (m_host && !m_panel->box().contains(event->position().toPoint()))
            detach(m_host->toggleDropdown(true));
    }
    void wheelEvent(QWheelEvent *event) override { event->accept(); }

private:
    QPointer<OverlayWithWidget> m_host;
    ListPanel *m_panel;
    QRect m_anchor;
    bool m_upward = false;
};

OverlayWithWidget::OverlayWithWidget(Params params, QWidget *parent)
    : QWidget(parent),
      m_params(std::move(params)),
      m_controller(new AnimationController(
          std::chrono::milliseconds(500), AnimationController::easeInOut(), this))
{
    Q_ASSERT(m_params.child);
    m_params.child->setParent(this);
    m_params.child->installEventFilter(this);
    setSizePolicy(m_params.child->sizePolicy());
    onStart();
    connect(m_controller, &AnimationController::statusChanged, this,
        [this](AnimationController::Status status) {
            // Every status but Dismissed counts as open, so the list is still open while it
            // shrinks.
            m_isOpen = status != AnimationController::Status::Dismissed;
            onStart();
        });
    connect(m_controller, &AnimationController::valueChanged, this, [this] {
        if (m_entry) {
            m_entry->relayout();
            if (m_layer)
                m_layer->relayout(m_entry);
        }
    });
}

OverlayWithWidget::~OverlayWithWidget() = default;

QWidget *OverlayWithWidget::overlayEntry() const
{
    return m_entry;
}

QWidget *OverlayWithWidget::listPanel() const
{
    return m_entry ? m_entry->panel() : nullptr;
}

QScrollArea *OverlayWithWidget::scrollArea() const
{
    return m_entry ? m_entry->panel()->scroll() : nullptr;
}

QSize OverlayWithWidget::sizeHint() const
{
    return m_params.child->sizeHint();
}

QSize OverlayWithWidget::minimumSizeHint() const
{
    return m_params.child->minimumSizeHint();
}

void OverlayWithWidget::resizeEvent(QResizeEvent *)
{
    m_params.child->setGeometry(rect());
}

bool OverlayWithWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_params.child) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressed = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            // A tap needs the left button to go down on the child and the pointer to be over it at
            // the release; dragging off before letting go cancels it.
            const bool tap = m_pressed
                && m_params.child->rect().contains(
                    static_cast<QMouseEvent *>(event)->position().toPoint());
            m_pressed = false;
            if (tap)
                detach(toggleDropdown());
            return true;
        }
        // This host has no layout of its own, so a change in the child's size hint has to be
        // passed on by hand for the layout around it to react.
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

void OverlayWithWidget::onStart()
{
    if (m_params.onStateChanged)
        m_params.onStateChanged(m_controller, m_entry, m_isOpen);
}

OverlayEntry *OverlayWithWidget::createOverlayEntry()
{
    QWidget *control = m_params.child;
    const int top = control->mapTo(control->window(), QPoint(0, 0)).y();
    const Navigator *navigator = kGlobalKeyNavigator();
    const int windowHeight = navigator ? navigator->height() : control->window()->height();
    // Tests the greatest height, not that of the actual rows. In a window 768 high, a control 50
    // high at 520 gives 520 + 50 + 5 + 192 = 767 and opens downward; at 522 it gives 769 and opens
    // upward.
    m_upward = top + control->height() + kRoomBelow + m_params.maxHeight > windowHeight;

    auto *panel = new ListPanel(m_params.content ? m_params.content() : QList<QWidget *>(),
        m_params.width, m_params.maxHeight, nullptr);
    auto *entry = new OverlayEntry(this, panel);
    entry->setDirection(m_upward);
    return entry;
}

QCoro::Task<void> OverlayWithWidget::toggleDropdown(bool close)
{
    QPointer<OverlayWithWidget> self(this);
    if (m_isOpen || close) {
        // The host can be destroyed while the list shrinks, so no member may be touched after this
        // wait until self has been checked.
        co_await m_controller->reverse();
        if (!self || !m_controller->isDismissed())
            co_return; // gone, or opened again meanwhile
        if (m_entry && m_layer)
            m_layer->remove(m_entry);
        m_entry = nullptr;
        m_isOpen = false;
        onStart();
        co_return;
    }
    m_layer = FloatingLayer::of(this);
    if (!m_layer)
        co_return;
    OverlayEntry *entry = createOverlayEntry();
    m_entry = entry;
    m_layer->add(
        entry,
        [entry](const QRect &anchor, const QRect &layer) {
            // The entry fills the whole layer to catch taps everywhere; the anchor only decides
            // where the panel stands inside it.
            entry->setAnchor(anchor);
            return layer;
        },
        m_params.child, this);
    // Set before the animation starts, so a second tap during the opening takes the closing branch
    // and no second entry is made.
    m_isOpen = true;
    onStart();
    QScrollBar *bar = entry->panel()->scroll()->verticalScrollBar();
    bar->setValue(std::min(m_params.initialScrollOffset, bar->maximum()));
    // No member is used after this wait, so self needs no check here.
    co_await m_controller->forward();
}

} // namespace vn
