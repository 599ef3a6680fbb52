#include "support/widget_probe.h"

#include "app_design_system/tokens/app_theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace vn::test {

void useTheme(const AppTheme &theme)
{
    applyTheme(*qobject_cast<QApplication *>(QCoreApplication::instance()), theme);
}

QImage paint(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(currentTheme().colors.pageBackground);
    QPainter painter(&image);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QColor pixel(QWidget *widget, QPoint at)
{
    return paint(widget).pixelColor(at);
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

int count(const QImage &image, const QColor &colour, int tolerance)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (near(image.pixelColor(x, y), colour, tolerance))
                ++n;
        }
    }
    return n;
}

void KeyRecorder::keyPressEvent(QKeyEvent *event)
{
    keys.append(event->key());
}

} // namespace vn::test
