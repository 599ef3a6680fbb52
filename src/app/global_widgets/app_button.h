#pragma once

#include "app/core/hotkeys/keyboard.h"
#include "app_design_system/modules/global/atoms/tappable.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/app_typography.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace vn {

// The label style of an AppButton: a text style and its colour.
struct AppButtonStyle
{
    vn::TextStyle font { vn::kPoppins, 16, QFont::Light };
    QColor color = vn::currentTheme().colors.buttonText;
};

// A filled button with corners of radius 8 whose label can carry a hot key: with `keyboard`, the
// action's configured key name cut to three upper-case characters, " - " and the text
// ("ESC - FECHAR"); the text alone while no hot keys are loaded. Without `text` it shows `child`,
// or the text "Botão". A tap runs `onTap` with an ink ripple; the button takes no focus and has no
// key binding of its own.
class AppButton : public vn::Tappable
{
    Q_OBJECT
public:
    struct Params
    {
        std::function<void()> onTap {};
        std::optional<Keyboard> keyboard {}; // names its key in the label
        std::optional<QString> text {};
        QWidget *child = nullptr; // taken over
        QColor color = vn::currentTheme().colors.buttonFill;
        QWidget *icon = nullptr; // taken over; shown before the label
        std::optional<AppButtonStyle> style {};
        std::optional<int> width {};
        int height = 38;
        std::optional<int> gap {};
    };

    explicit AppButton(Params params, QWidget *parent = nullptr);

    // The label as shown now.
    QString label() const;
    QColor color() const { return m_params.color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QFont labelFont() const;
    void relabel();

    Params m_params;
    QHBoxLayout *m_row;
    QWidget *m_label = nullptr;
};

} // namespace vn
