/*
 * Renders widgets off screen so that tests can inspect the result as pixels or as text. The pixel
 * helpers build on paint(), which lays the widget over the current theme's page background, so a
 * theme has to be in force before colours are compared. drawnTexts() renders the same way, but
 * onto a paint device whose engine stores text items and discards shapes and images. Each call
 * renders the widget afresh, and nothing is cached between calls.
 */
#include "support/widget_probe.h"

#include "app_design_system/tokens/app_theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPaintDevice>
#include <QPaintEngine>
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
    // DrawChildren without DrawWindowBackground leaves the page colour filled in above visible
    // wherever the widget paints nothing.
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage drawnOverMagenta(QWidget &widget, const QRegion &region, qreal ratio)
{
    // The image is sized in device pixels: a 100x20 widget at ratio 1.5 gives 150x30.
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::magenta);
    // Empty flags leave out both the window background and the children, so magenta remains
    // wherever the widget itself did not paint.
    widget.render(&image, QPoint(), region, {});
    return image;
}

void PaintedBy::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_paint(painter);
}

QColor pixel(QWidget *widget, QPoint at)
{
    return paint(widget).pixelColor(at);
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    // Alpha is not compared. With tolerance 8, a red of 100 matches 92 to 108.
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

namespace {

// A device that keeps the texts painted on it and drops everything else.
class TextRecorder : public QPaintDevice
{
public:
    explicit TextRecorder(QSize size) : m_size(size) { }
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QList<DrawnText> texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this metric as the ratio times a fixed scale, so the bare scale means a
            // ratio of 1, in agreement with the case above.
            return int(devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Claiming every feature makes QPainter pass operations straight to this engine instead of
        // emulating some of them.
        Engine() : QPaintEngine(AllFeatures) { }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &changes) override
        {
            // Only the changed parts of the state are valid here, so the pen and transform are
            // kept for later text items.
            if (changes.state() & DirtyPen)
                m_pen = changes.pen();
            if (changes.state() & DirtyTransform)
                m_transform = changes.transform();
        }
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            // Mapping turns a child's local position into the rendered widget's coordinates: (2,
            // 12) under a shift of (10, 30) is stored as (12, 42).
            texts.append({ item.text(), m_transform.map(p), m_pen.color(), item.font(),
                item.renderFlags().testFlag(QTextItem::StrikeOut) });
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
        void drawImage(
            const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
        { }
        void drawPath(const QPainterPath &) override { }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
        void drawRects(const QRectF *, int) override { }
        void drawLines(const QLineF *, int) override { }
        void drawEllipse(const QRectF &) override { }
        void drawPoints(const QPointF *, int) override { }
        Type type() const override { return User; }

        QList<DrawnText> texts;

    private:
        QPen m_pen;
        QTransform m_transform;
    };

    // Mutable because paintEngine() is const but has to return a non-const pointer.
    mutable Engine m_engine;
    QSize m_size;
};

} // namespace

QList<DrawnText> drawnTexts(QWidget *widget)
{
    TextRecorder recorder(widget->size());
    widget->render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
    return recorder.texts();
}

// The result points into the caller's list, so that list must outlive it and stay unmodified.
const DrawnText *findDrawn(const QList<DrawnText> &texts, const QString &text)
{
    for (const DrawnText &t : texts) {
        if (t.text == text)
            return &t;
    }
    return nullptr;
}

void KeyRecorder::keyPressEvent(QKeyEvent *event)
{
    keys.append(event->key());
}

} // namespace vn::test
