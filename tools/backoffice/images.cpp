/*
 * Draws a product's picture in memory and returns it as an encoded image: a plain background, a
 * pale translucent ellipse and, when fonts are available, a centred caption.
 */
#include "backoffice/images.h"

#include "backoffice/state.h"

#include <QBuffer>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace backoffice {

QByteArray drawProductImage(const Json &picture, QByteArray *contentType)
{
    const QColor color(textOf(picture, "cor"));
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(color.isValid() ? color : QColor(Qt::darkGray));
    {
        // The block destroys the painter, which finishes the drawing, before save() reads the
        // image.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 70));
        painter.drawEllipse(QPointF(160, 120), 100, 80);
        // Text needs fonts, which need a GUI application.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QFont font;
            font.setPixelSize(34);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(image.rect(), Qt::AlignCenter, textOf(picture, "texto"));
        }
    }
    // Text other than exactly "png" selects JPEG. Quality -1 asks Qt for its default, while 85
    // applies to JPEG alone.
    const bool png = textOf(picture, "formato") == u"png";
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, png ? "PNG" : "JPEG", png ? -1 : 85);
    *contentType = png ? "image/png" : "image/jpeg";
    return bytes;
}

} // namespace backoffice
