#pragma once

#include "app_design_system/tokens/gen/svg_gen_image.h"

#include <QWidget>

#include <optional>

namespace vn {

// A vector icon at a fixed size, optionally tinted in one colour (source-in). A missing dimension
// follows the picture's proportions; with both missing the icon takes the picture's own size.
// Mouse events pass through to the widget below.
class SvgIconView : public QWidget
{
    Q_OBJECT
public:
    SvgIconView(SvgGenImage image, std::optional<qreal> width, std::optional<qreal> height,
        QWidget *parent = nullptr);

    void setImage(SvgGenImage image);
    SvgGenImage image() const { return m_image; }
    void setTint(std::optional<QColor> tint);
    std::optional<QColor> tint() const { return m_tint; }
    QSizeF iconSize() const { return m_size; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void resize();

    SvgGenImage m_image;
    std::optional<qreal> m_width;
    std::optional<qreal> m_height;
    QSizeF m_size;
    std::optional<QColor> m_tint;
};

} // namespace vn
