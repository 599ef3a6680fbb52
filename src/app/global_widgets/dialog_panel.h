#pragma once

#include "app/core/navigation/route.h"
#include "app_design_system/modules/global/atoms/tappable.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

namespace vn {

// The rounded panel of an in-window dialog: its background with corners of `radius`. The colour
// is given, or picked from the theme in force by `themeColor` (repainted when the theme changes).
class DialogPanel : public QWidget, public CoveringPanel
{
    Q_OBJECT
public:
    explicit DialogPanel(qreal radius, QWidget *parent = nullptr);

    void setBackground(std::optional<QColor> color) { m_color = color, changed(); }
    void setThemeColor(std::function<QColor()> themeColor)
    {
        m_themeColor = std::move(themeColor), changed();
    }
    QColor background() const;
    qreal radius() const { return m_radius; }
    // All but the corners, when the colour is opaque and logical pixels are whole device pixels.
    QRegion coveredRegion() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void changed(); // repaints and tells what it covers

    qreal m_radius;
    std::optional<QColor> m_color;
    std::function<QColor()> m_themeColor;
};

// The ground of a dialog that is given no colour (the error dialog, the window confirmations): the
// theme's surface, and in the dark theme #424242, which stands out from the barrier where the
// surface (#1A1A1A) would not.
QColor plainDialogGround();

// A round icon button without hover, focus or press colours: an outlined circle with a cross. It
// runs its action on a tap and takes no keyboard focus (Escape closes its dialog).
class CloseIconButton : public Tappable
{
    Q_OBJECT
public:
    explicit CloseIconButton(QWidget *parent = nullptr);

    void setColor(std::optional<QColor> color) { m_color = color, update(); }
    QColor color() const; // the given colour, or the theme's primary colour

    QSize sizeHint() const override { return { 32, 32 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> m_color;
};

} // namespace vn
