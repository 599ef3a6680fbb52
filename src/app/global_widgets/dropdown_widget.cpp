/*
 * Paints the closed control and the list rows of a drop-down and ties them to the overlay host
 * that floats the list. The host asks buildRows() for its content, and a tapped row goes back by
 * index to rowTapped() of the typed subclass. The host reports opening and shutting to
 * onStateChanged(), which updates m_isOpen and turns the arrow one event-loop turn later. The
 * subclass must call refresh() after its items or choice change, so that sizes, label and scroll
 * offset follow.
 */
#include "app/global_widgets/dropdown_widget.h"

#include "app_design_system/modules/global/atoms/tappable.h"

#include "app_design_system/tokens/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

namespace vn {

namespace {

constexpr int kMinClosedWidth = 180;
constexpr qreal kClosedRadius = 12;
constexpr int kLabelLeft = 12;
constexpr int kArrowGap = 8;
constexpr int kArrowSide = 20;
constexpr int kArrowRight = 8;
constexpr int kRowPadding = 12;

QFont labelFont()
{
    return currentTheme().textTheme.bodyMedium.font();
}

// One row of the open list: the item's label, left-aligned and vertically centred.
class DropDownRow : public Tappable
{
public:
    // The index is captured by value and also names the row, so the first is "contentDropDown0".
    // The ink colour is read once here, while paintEvent() reads the text colour at each paint.
    DropDownRow(int index, QString label, int width, std::function<void(int)> tapped)
        : m_label(std::move(label))
    {
        setObjectName(QStringLiteral("contentDropDown") + QString::number(index));
        setAccessibleName(m_label);
        setFixedSize(width, DropDownBase::kRowHeight);
        setCursor(Qt::PointingHandCursor);
        setInkColor(currentTheme().colors.text);
        setOnTap([index, tapped = std::move(tapped)] { tapped(index); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintInk(p);
        p.setFont(labelFont());
        p.setPen(currentTheme().colors.text);
        // Padding on both sides leaves 156 pixels of a 180-pixel row; a longer label ends in an
        // ellipsis.
        const QRect text = rect().adjusted(kRowPadding, 0, -kRowPadding, 0);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(p.font()).elidedText(m_label, Qt::ElideRight, text.width()));
    }

private:
    QString m_label;
};

} // namespace

// The closed control: a rounded box with the label, a gap and the turning arrow.
class ClosedControl : public QWidget
{
public:
    // Runs inside the initialiser list of DropDownBase, when m_arrow is not yet set and
    // selectedLabel() is still pure virtual. It may store the owner but must not ask it for a
    // label.
    ClosedControl(DropDownBase *owner, int height) : m_owner(owner)
    {
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        // A 100-pixel label needs 12 + 100 + 8 + 20 + 8 = 148 and gets the minimum of 180; a
        // 200-pixel label gets 248. The sum must match the positions used in paintEvent(), or
        // labels would be cut at their preferred width.
        const int text = QFontMetrics(labelFont()).horizontalAdvance(m_owner->shownLabel());
        return { std::max(
                     kMinClosedWidth, kLabelLeft + text + kArrowGap + kArrowSide + kArrowRight),
            height() };
    }
    // Independent of the label: a layout may squeeze the control to this width, and the text is
    // then elided.
    QSize minimumSizeHint() const override { return { kMinClosedWidth, height() }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_owner->m_color);
        p.drawRoundedRect(QRectF(rect()), kClosedRadius, kClosedRadius);

        // In a control of 180 by 32 the box starts at 152, 6, and the label runs from 12 to 144,
        // which keeps the gap of 8 before the arrow.
        const QRectF arrowBox(width() - kArrowRight - kArrowSide, (height() - kArrowSide) / 2.0,
            kArrowSide, kArrowSide);
        const QRect text(kLabelLeft, 0, int(arrowBox.left()) - kArrowGap - kLabelLeft, height());
        p.setFont(labelFont());
        p.setPen(theme.colors.text);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(p.font()).elidedText(m_owner->shownLabel(), Qt::ElideRight, text.width()));

        // A rounded drop-down arrow, turned by half a turn while the list is open.
        p.save();
        // The arrow is drawn around the origin, so moving the origin to the centre of the box
        // first makes it turn in place.
        p.translate(arrowBox.center());
        // arrowTurn() counts whole turns: 0.5 becomes 180 degrees and the arrow points up.
        p.rotate(m_owner->arrowTurn() * 360);
        QPainterPath arrow;
        arrow.moveTo(-5, -2.5);
        arrow.lineTo(5, -2.5);
        arrow.lineTo(0, 3);
        arrow.closeSubpath();
        QPen pen(theme.colors.primary, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(theme.colors.primary);
        p.drawPath(arrow);
        p.restore();
    }

private:
    DropDownBase *m_owner;
};

DropDownBase::DropDownBase(QString hint, QColor color, int height, int width, QWidget *parent)
    : QWidget(parent),
      m_hint(std::move(hint)),
      m_color(color),
      m_width(width),
      m_closed(new ClosedControl(this, height)),
      m_arrow(new QVariantAnimation(this))
{
    // The callbacks capture `this` and the host is a child of this widget. Within the 192-pixel
    // limit four rows take 176 pixels, while five would take 220.
    m_host = new OverlayWithWidget({ .child = m_closed,
                                       .content = [this] { return buildRows(); },
                                       .width = width,
                                       .maxHeight = 192,
                                       .initialScrollOffset = 0,
                                       .onStateChanged =
                                           [this](AnimationController *c, QWidget *e, bool open) {
                                               onStateChanged(c, e, open);
                                           } },
        this);
    m_host->setGeometry(rect());
    m_arrow->setDuration(300);
    m_arrow->setStartValue(0.0);
    m_arrow->setEndValue(0.5);
    // Each animation step only asks for a repaint; the control then reads the angle through
    // arrowTurn().
    connect(m_arrow, &QVariantAnimation::valueChanged, m_closed, qOverload<>(&QWidget::update));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(
        &CurrentTheme::instance(), &CurrentTheme::changed, m_closed, qOverload<>(&QWidget::update));
}

DropDownBase::~DropDownBase() = default;

QSize DropDownBase::sizeHint() const
{
    return m_host->sizeHint();
}

QSize DropDownBase::minimumSizeHint() const
{
    return m_host->minimumSizeHint();
}

void DropDownBase::resizeEvent(QResizeEvent *)
{
    m_host->setGeometry(rect());
}

QString DropDownBase::shownLabel() const
{
    return selectedLabel().value_or(m_hint);
}

qreal DropDownBase::arrowTurn() const
{
    // At rest the angle comes from m_isOpen and not from the animation, so it is right even before
    // the first run.
    return m_arrow->state() == QAbstractAnimation::Running ? m_arrow->currentValue().toReal()
                                                           : (m_isOpen ? 0.5 : 0.0);
}

// Calls scrollPosition(), pure virtual in this class, so it must not run from the base
// constructor; AppDropDownWidget calls it from its own. With the third item chosen the offset is 2
// × 44 = 88. A new label can change the preferred width, so the control, the host and this widget
// each announce new geometry.
void DropDownBase::refresh()
{
    m_host->setInitialScrollOffset(scrollPosition());
    m_closed->updateGeometry();
    m_closed->update();
    m_host->updateGeometry();
    updateGeometry();
}

// Rows keep copies of their labels, so a later change of items does not reach rows already built.
// A tap carries only the index, which AppDropDownWidget checks against the items it holds at that
// moment.
QList<QWidget *> DropDownBase::buildRows()
{
    QList<QWidget *> rows;
    const QStringList labels = rowLabels();
    // The rows are created without a parent and handed to the host; the guarded pointer makes a
    // tap harmless once the drop-down is gone.
    QPointer<DropDownBase> self(this);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        rows << new DropDownRow(int(i), labels.at(i), m_width, [self](int index) {
            if (self)
                self->rowTapped(index);
        });
    }
    return rows;
}

void DropDownBase::onStateChanged(AnimationController *controller, QWidget *entry, bool open)
{
    m_control = controller;
    m_overlayEntry = entry;
    QPointer<DropDownBase> self(this);
    // The state changes after the current event is done. A repeated report of the same state stops
    // at the comparison and does not restart the arrow.
    QTimer::singleShot(0, this, [self, open] {
        if (!self || self->m_isOpen == open)
            return;
        self->m_isOpen = open;
        // If the arrow is still turning, changing the direction reverses it from its present
        // angle, and start() does nothing to a running animation. From rest, start() plays the
        // full half turn.
        self->m_arrow->setDirection(
            open ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        self->m_arrow->start();
        self->m_closed->update();
    });
}

} // namespace vn
