#pragma once

#include "app_design_system/modules/global/atoms/tappable.h"

#include <QMargins>

#include <optional>
class QHBoxLayout;

namespace vn {

class AppTextAtom;

// A flat button with corners of radius 8. Filled: background `color` (the theme's primary colour
// when absent), no outline. Outlined: transparent with a 1-wide outline in that colour. It shows
// `child` when given, else the caption `text`, followed by " - " and `suffix` when a suffix is
// given, in the theme's title medium in `textColor` (when absent: filled, white when light and
// #363636 when dark; outlined, the outline colour). Colours are alike with or without `onPressed`;
// without it taps do nothing. While it holds focus, Enter runs `onPressed` once (see vn::Tappable).
class AppElevatedButtonAtom : public vn::Tappable
{
    Q_OBJECT
public:
    struct Params
    {
        std::function<void()> onPressed {};
        QString text {};
        std::optional<QString> suffix {};
        QWidget *child = nullptr; // taken over by the button
        std::optional<QColor> color {};
        std::optional<QColor> textColor {};
        QMargins padding { 15, 15, 15, 15 };
        std::optional<bool> filled {}; // absent counts as true
    };

    explicit AppElevatedButtonAtom(Params params, QWidget *parent = nullptr);

    QString caption() const;
    void setText(const QString &text);
    void setSuffix(std::optional<QString> suffix);
    void setOnPressed(std::function<void()> onPressed);

    bool isFilled() const { return m_params.filled.value_or(true); }
    QColor resolvedColor() const; // background of a filled button, outline of an outlined one
    QColor resolvedTextColor() const;
    AppTextAtom *captionAtom() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    Params m_params;
    AppTextAtom *m_caption = nullptr;
};

} // namespace vn
