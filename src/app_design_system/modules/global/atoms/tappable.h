#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace vn {

// A surface that runs an action when tapped: a left press and release inside it, or, while it
// holds keyboard focus, the main Enter key (Qt::Key_Return; the keypad's Enter passes on). An Enter
// press runs the action once; its auto-repeats and its release are consumed without running it
// again, so no enclosing hot key sees them. Every other key passes on. Without an action taps do
// nothing and show no ink, while Enter is still consumed.
//
// The surface paints its ink when the subclass calls paintInk() after its background: a light tint
// while hovered or focused and a ripple that spreads from the pressed point and fades on release.
// It takes focus from the Tab key only, never from a click, so tapping it leaves the keyboard focus
// where it was (a text field keeps it while its keypad is used).
class Tappable : public QWidget
{
    Q_OBJECT
public:
    explicit Tappable(QWidget *parent = nullptr);
    ~Tappable() override;

    void setOnTap(std::function<void()> action);
    bool hasAction() const { return bool(m_action); }

    // Runs the action now, as a tap does. The action may delete this widget.
    void tap();

    // The ink is clipped to the widget's rectangle rounded by `radius`.
    void setInkRadius(qreal radius);
    // The ink's base colour (the content colour of the surface, for example its text colour).
    void setInkColor(const QColor &color);
    // A surface without ink reacts to taps alike but paints no tint or ripple.
    void setInkEnabled(bool enabled);

signals:
    // After each tap, before the action runs.
    void tapped();

protected:
    // Paints the hover or focus tint and the ripple over `box` (the widget's rectangle when null).
    void paintInk(QPainter &painter, const QRectF &box = {}) const;
    // Paints the whole surface: the widget's rectangle rounded by the ink radius, filled with
    // `fill`, outlined `borderWidth` wide in `border` (inside the rectangle) when that is positive,
    // then the ink.
    void paintSurface(QPainter &painter, const QColor &fill, const QColor &border = {},
        qreal borderWidth = 0) const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void release();
    void makeRipple();

    std::function<void()> m_action;
    qreal m_inkRadius = 0;
    QColor m_inkColor = Qt::black;
    bool m_inkEnabled = true;
    bool m_pressed = false;
    QPointF m_rippleCentre;
    // The ink's ripple, made at the first press.
    QVariantAnimation *m_spread = nullptr;
    QVariantAnimation *m_fade = nullptr;
};

} // namespace vn
