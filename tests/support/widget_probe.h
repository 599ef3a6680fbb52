#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

namespace vn {
struct AppTheme;
}

namespace vn::test {

// An opaque colour written 0xRRGGBB.
inline QColor hex(unsigned rgb)
{
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// Puts `theme` in force on the running application (the widgets recompute their colours).
void useTheme(const AppTheme &theme);

// The widget as painted now (on the theme's page background, as on a page).
QImage paint(QWidget *widget);

// What the widget alone paints of `region` over magenta, at `ratio` device pixels to a logical one.
QImage drawnOverMagenta(QWidget &widget, const QRegion &region, qreal ratio = 1);

// A widget that paints with the given function.
class PaintedBy : public QWidget
{
public:
    explicit PaintedBy(std::function<void(QPainter &)> paint) : m_paint(std::move(paint)) { }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::function<void(QPainter &)> m_paint;
};

// The colour painted at `at` (widget coordinates).
QColor pixel(QWidget *widget, QPoint at);

// True when every channel is within `tolerance` of the other colour's.
bool near(const QColor &a, const QColor &b, int tolerance = 8);

// How many pixels of `image` are within `tolerance` of `colour`.
int count(const QImage &image, const QColor &colour, int tolerance = 8);

// A text as a widget painted it: the text item's text, where its baseline starts (widget
// coordinates), the pen's colour, the font, and whether it was struck through.
struct DrawnText
{
    QString text;
    QPointF at;
    QColor colour;
    QFont font;
    bool struck = false;
};

// The texts the widget and its children paint now, in the order they are painted.
QList<DrawnText> drawnTexts(QWidget *widget);

// The first of `texts` that reads `text`, or null.
const DrawnText *findDrawn(const QList<DrawnText> &texts, const QString &text);

// A parent that records the keys its children pass on, as a screen's hot keys would see them.
class KeyRecorder : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace vn::test
