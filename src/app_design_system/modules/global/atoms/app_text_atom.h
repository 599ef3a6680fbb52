#pragma once

#include "app_design_system/tokens/app_typography.h"
#include "app_design_system/tokens/gen/asset_gen_image.h"

#include <QColor>
#include <QImage>
#include <QStaticText>
#include <QWidget>

#include <optional>
#include <utility>

class QPainter;

namespace vn {

// A single text. Its font is `style` (the theme's body medium when absent) with `fontWeight`,
// `fontSize` and `decoration` put over it; its colour `color`, or the theme's text colour (white
// when dark, black when light), recomputed when the theme changes.
//
// The text wraps at word boundaries, over at most `maxLines` lines when given. Text that does not
// fit the widget (in lines or in height) is cut after the last line that fits; with the ellipsis
// overflow that line ends in "…". With `fit`, the text is laid out on its own lines without
// wrapping and scaled into the widget instead (Contain: up or down, ScaleDown: only down), centred.
// Mouse events pass to the parent.
class AppTextAtom : public QWidget
{
    Q_OBJECT
public:
    enum class Overflow { Ellipsis, Clip };
    enum class Decoration { None, Underline, Overline, LineThrough };

    struct Params
    {
        QString text;
        std::optional<vn::TextStyle> style {};
        std::optional<QColor> color {};
        std::optional<QFont::Weight> fontWeight {};
        std::optional<int> fontSize {}; // logical pixels
        std::optional<Decoration> decoration {};
        std::optional<Qt::AlignmentFlag> textAlign {}; // Qt::AlignLeft, AlignHCenter, AlignRight
        std::optional<Overflow> overflow {};
        std::optional<int> maxLines {};
        std::optional<vn::BoxFit> fit {}; // Contain or ScaleDown
    };

    explicit AppTextAtom(Params params, QWidget *parent = nullptr);
    explicit AppTextAtom(const QString &text, QWidget *parent = nullptr);

    const Params &params() const { return m_params; }
    void setParams(Params params);

    QString text() const { return m_params.text; }
    void setText(const QString &text);
    void setColor(std::optional<QColor> color);
    void setStyle(std::optional<vn::TextStyle> style);
    void setFontWeight(std::optional<QFont::Weight> weight);

    // What is painted, after defaults and the theme in force.
    QFont resolvedFont() const;
    QColor resolvedColor() const;
    Qt::AlignmentFlag resolvedAlignment() const;
    Overflow resolvedOverflow() const;

    // The lines shown in a box of `size`, after wrapping, line limits and the ellipsis.
    QStringList visibleLines(const QSizeF &size) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The lines shown in a box, their advances and their glyphs, kept until the text, its font
    // or the box changes: a paint only draws the glyphs shaped at the first paint. A text scaled
    // past the glyphs the raster engine keeps is kept drawn, in its colour, as a picture.
    struct Shaped
    {
        QSizeF box { -1, -1 };
        QStringList lines;
        QList<qreal> advances;
        QList<QStaticText> glyphs;
        qreal blockWidth = 0;
        QImage picture;
        QColor pictureColor;
    };

    QFont computedFont() const;
    const Shaped &shapedFor(const QSizeF &box) const;
    qreal blockHeightOf(const Shaped &shaped) const;
    void drawLines(QPainter &painter, const Shaped &shaped, const QRectF &area) const;
    QStringList naturalLines() const;
    QStringList wrappedLines(qreal width, int limit, bool *cut) const;
    // The text's width on one line, when it has no line break; nothing otherwise.
    std::optional<qreal> oneLineWidth() const;
    void changed();

    Params m_params;
    mutable std::optional<QFont> m_font;
    mutable Shaped m_shaped;
    // The text's own size (sizeHint) and its height at the last width asked, without margins.
    mutable std::optional<QSize> m_textSize;
    mutable std::pair<int, int> m_heightForWidth { -1, 0 };
    mutable std::optional<std::optional<qreal>> m_oneLineWidth;
};

} // namespace vn
