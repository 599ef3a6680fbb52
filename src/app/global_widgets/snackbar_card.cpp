/*
 * Draws two kinds of snackbar content, a coloured card with icon, title and message and a plain
 * one with a single text. Labels show the texts, while the backgrounds and the icon are painted by
 * hand with colours taken from the current theme at each paint. A mouse release inside either
 * widget clears the root snackbar host, so a click dismisses what that host shows.
 */
#include "app/global_widgets/snackbar_card.h"

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/snackbar_host.h"
#include "app_design_system/tokens/app_palette.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vn {

namespace {

constexpr int kIconSide = 32;
constexpr int kBubbleSide = 48;
constexpr int kBubbleLeft = 14;
constexpr QMargins kCardPadding(18, 14, 18, 14);
constexpr qreal kCardRadius = 16;

QLabel *whiteLabel(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(style.font());
    label->setWordWrap(true);
    // Plain text keeps Qt from reading markup in a message, so angle brackets show as typed.
    label->setTextFormat(Qt::PlainText);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
    // Mouse events pass through the label to the widget below it, whose release handler dismisses
    // the snackbar.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void clearRootSnackbars()
{
    if (SnackbarHost *host = kSnackbarKey())
        host->clear();
}

} // namespace

QColor snackbarColor(SnackbarKind kind)
{
    const ThemeColors &colors = currentTheme().colors;
    switch (kind) {
    case SnackbarKind::Failure:
        return colors.snackbarFailure;
    case SnackbarKind::Warning:
        return colors.snackbarWarning;
    case SnackbarKind::Success:
        return colors.snackbarSuccess;
    case SnackbarKind::Help:
        return colors.snackbarHelp;
    }
    // Reached only by a value outside the enumerators, which then gets the failure colour.
    return colors.snackbarFailure;
}

void paintSnackbarIcon(QPainter &painter, const QRectF &box, SnackbarKind kind)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(box.width(), box.height());
    // The stroke grows with the icon but is at least 2: a side of 32 gives about 2.67, a side of
    // 12 gives 2. The circle is smaller by one stroke, as half of the pen falls outside its path
    // on each side.
    const qreal stroke = std::max(2.0, side / 12);
    QRectF circle(0, 0, side - stroke, side - stroke);
    circle.moveCenter(box.center());
    QPen pen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF c = circle.center();
    const qreal r = circle.width() / 2;
    if (kind == SnackbarKind::Warning) {
        // A triangle with an exclamation mark.
        QPainterPath triangle;
        triangle.moveTo(c.x(), c.y() - r);
        triangle.lineTo(c.x() + r, c.y() + r * 0.8);
        triangle.lineTo(c.x() - r, c.y() + r * 0.8);
        triangle.closeSubpath();
        painter.drawPath(triangle);
        painter.drawLine(QPointF(c.x(), c.y() - r * 0.35), QPointF(c.x(), c.y() + r * 0.2));
        // With the round cap a single point becomes a dot as wide as the stroke.
        painter.drawPoint(QPointF(c.x(), c.y() + r * 0.5));
    } else {
        painter.drawEllipse(circle);
        const qreal a = r * 0.4;
        switch (kind) {
        case SnackbarKind::Failure:
            painter.drawLine(c + QPointF(-a, -a), c + QPointF(a, a));
            painter.drawLine(c + QPointF(a, -a), c + QPointF(-a, a));
            break;
        case SnackbarKind::Success: {
            QPainterPath tick;
            tick.moveTo(c + QPointF(-a, 0));
            tick.lineTo(c + QPointF(-a * 0.2, a * 0.75));
            tick.lineTo(c + QPointF(a, -a * 0.6));
            painter.drawPath(tick);
            break;
        }
        case SnackbarKind::Help: {
            QPainterPath hook;
            hook.moveTo(c + QPointF(-a * 0.7, -a * 0.4));
            // The arc starts at the left (180) and sweeps 270 degrees clockwise over the top and
            // the right side to the bottom of its rectangle, which lies exactly at the centre of
            // the circle. The stem goes down from there.
            hook.arcTo(QRectF(c.x() - a * 0.7, c.y() - a * 1.1, a * 1.4, a * 1.1), 180, -270);
            hook.lineTo(c + QPointF(0, a * 0.3));
            painter.drawPath(hook);
            painter.drawPoint(c + QPointF(0, a * 0.85));
            break;
        }
        // Drawn in the branch above; the empty case keeps the switch complete.
        case SnackbarKind::Warning:
            break;
        }
    }
    painter.restore();
}

SnackbarCard::SnackbarCard(SnackbarKind kind, const QString &title, const QString &message,
    QMargins insets, QWidget *parent)
    : QWidget(parent),
      m_kind(kind),
      m_title(whiteLabel(title, { kPoppins, 16, QFont::DemiBold }, this)),
      m_message(whiteLabel(message, { kPoppins, 13, QFont::Normal }, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets + kCardPadding);
    row->setSpacing(16);
    // The texts have to clear the bubble, which is painted and unknown to the layout: the left
    // padding of 18 plus this 14 + 48 - 18 = 44 reaches 62, the bubble's right edge.
    row->addSpacing(kBubbleLeft + kBubbleSide - kCardPadding.left());
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_message);
    // A hidden label takes no room in the layout, so a title without a message is centred alone.
    m_message->setVisible(!message.isEmpty());
    row->addLayout(texts, 1);
    // The card itself is at least 72 high and the insets come on top: insets of 10 above and below
    // give 92.
    setMinimumHeight(insets.top() + insets.bottom() + 72);
    setCursor(Qt::PointingHandCursor);
}

QString SnackbarCard::title() const
{
    return m_title->text();
}

QString SnackbarCard::message() const
{
    return m_message->text();
}

QRect SnackbarCard::cardRect() const
{
    // The constructor set the margins to insets plus padding, so taking the padding off gives the
    // insets back. Changing one place without the other would shift the painted card against its
    // texts.
    const QMargins m = layout()->contentsMargins() - kCardPadding;
    return rect().marginsRemoved(m);
}

void SnackbarCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(snackbarColor(m_kind));
    painter.drawRoundedRect(card, kCardRadius, kCardRadius);
    // A lighter bubble behind the icon.
    painter.setBrush(currentTheme().colors.snackbarBubble);
    // The bubble is centred on the card's height, so it stays in the middle when a wrapped message
    // makes the card taller.
    const QRectF bubble(
        card.left() + kBubbleLeft, card.center().y() - kBubbleSide / 2.0, kBubbleSide, kBubbleSide);
    painter.drawEllipse(bubble);
    paintSnackbarIcon(painter,
        QRectF(0, 0, kIconSide, kIconSide)
            .translated(bubble.center() - QPointF(kIconSide / 2.0, kIconSide / 2.0)),
        m_kind);
}

void SnackbarCard::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A release after dragging off the widget does not dismiss. The test uses the whole widget, so
    // the insets around the card count as well.
    if (rect().contains(event->position().toPoint()))
        clearRootSnackbars();
}

PlainSnackbar::PlainSnackbar(const QString &text, QWidget *parent)
    : QWidget(parent), m_text(whiteLabel(text, { kPoppins, 14, QFont::Normal }, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->addWidget(m_text);
}

QString PlainSnackbar::text() const
{
    return m_text->text();
}

void PlainSnackbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentTheme().colors.snackbarPlain);
    // There are no insets here, so the background fills the whole widget.
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
}

void PlainSnackbar::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (rect().contains(event->position().toPoint()))
        clearRootSnackbars();
}

} // namespace vn
