#pragma once

#include "app_design_system/modules/global/atoms/tappable.h"
#include "app_design_system/tokens/gen/svg_gen_image.h"

#include <QColor>

#include <optional>

namespace vn {

// A small round icon that runs an action when tapped: an asset icon, or a drawn glyph where the
// assets have none (the help mark, the crossed-out person).
class IconTapButton : public Tappable
{
    Q_OBJECT
public:
    enum class Glyph { None, Help, PersonOff };

    // What the button draws under its ink. A list of many items may draw it in their place until
    // the button is needed.
    struct Face
    {
        std::optional<SvgGenImage> icon;
        Glyph glyph = Glyph::None;
        QColor color;
        bool filled = false;

        void paint(QPainter &painter, const QRectF &rect) const;
    };

    IconTapButton(Face face, int size, QWidget *parent = nullptr);
    IconTapButton(SvgGenImage icon, QColor color, int size, QWidget *parent = nullptr);
    IconTapButton(Glyph glyph, QColor color, int size, QWidget *parent = nullptr);

    void setColor(QColor color);
    // A filled button: the glyph in the background colour on a disc of its colour.
    void setFilled(bool filled);
    bool isFilled() const { return m_face.filled; }

    QSize sizeHint() const override { return { m_size, m_size }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Face m_face;
    int m_size;
};

} // namespace vn
