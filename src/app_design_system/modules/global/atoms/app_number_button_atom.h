#pragma once

#include "app_design_system/modules/global/atoms/tappable.h"

namespace vn {

class AppTextAtom;

// A key of the on-screen keypad: a transparent box with corners of radius 12 whose caption, in the
// theme's display small in the text colour, is scaled to fill the box keeping its proportions.
// A tap shows a ripple and runs `onTap`.
class AppNumberButtonAtom : public vn::Tappable
{
    Q_OBJECT
public:
    struct Params
    {
        QString text {};
        std::function<void()> onTap {};
    };

    explicit AppNumberButtonAtom(Params params, QWidget *parent = nullptr);

    QString text() const;
    AppTextAtom *captionAtom() const { return m_caption; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    AppTextAtom *m_caption;
};

} // namespace vn
