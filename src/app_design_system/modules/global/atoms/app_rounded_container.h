#pragma once

#include <QColor>
#include <QMargins>
#include <QRegion>
#include <QWidget>

#include <optional>

class QPainter;

namespace vn {

// Fills box with colour, its corners rounded by radius, within region: the pixels of
// QPainter::drawRoundedRect with antialiasing and no pen. A rounded outline is rasterised along its
// whole height; where a plain fill gives the same pixels (an opaque colour, whole device pixels to
// a logical one, room for the corners) only the corners are, each as the corner of a small rounded
// square with the same radius.
void fillRoundedBox(
    QPainter &painter, const QRect &box, qreal radius, const QColor &color, const QRegion &region);
// All of box but its four corner squares of radius (rounded up).
QRegion allButCorners(const QRect &box, qreal radius);

// A box with rounded corners around one child. `width` and `height` (when given) fix the box's size
// including its padding; `margin` lies outside the box, `padding` inside it. With `alignment` the
// box takes the room its parent offers and places the child in it; without, the child fills the
// box. Fill: `color`, or white when absent, and none at all when `filled` is false; a 1-wide border
// in `borderColor` when given.
class AppRoundedContainer : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        std::optional<Qt::Alignment> alignment {};
        std::optional<QColor> borderColor {};
        std::optional<QColor> color {};
        bool filled = true;
        std::optional<int> height {};
        QMargins margin {};
        QMargins padding {};
        qreal radius = 12;
        std::optional<int> width {};
    };

    // The container takes `child` over (it may be null: an empty box).
    explicit AppRoundedContainer(QWidget *child, Params params, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    const Params &params() const { return m_params; }
    void setColor(std::optional<QColor> color);
    void setBorderColor(std::optional<QColor> color);
    void setFilled(bool filled);
    void setPadding(const QMargins &padding);

    // The fill painted now (absent: none).
    std::optional<QColor> fill() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applySize();

    QWidget *m_child;
    Params m_params;
};

} // namespace vn
