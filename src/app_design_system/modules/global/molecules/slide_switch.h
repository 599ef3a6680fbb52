#pragma once

#include "app_design_system/modules/global/atoms/tappable.h"

class QVariantAnimation;

namespace vn {

// An on/off switch in the iOS style: a pill-shaped track 51 by 31, green when on, with a white
// round thumb that slides to the on side. A tap (or Enter while focused) emits toggleRequested with
// the opposite position; the switch moves only when setValue() is called.
class SlideSwitch : public Tappable
{
    Q_OBJECT
public:
    explicit SlideSwitch(bool value = false, QWidget *parent = nullptr);

    bool value() const { return m_value; }
    // Moves the thumb there, sliding when the switch is shown.
    void setValue(bool value);
    // 0 off, 1 on, in between while sliding.
    qreal position() const { return m_position; }

    QSize sizeHint() const override { return QSize(51, 31); }

signals:
    void toggleRequested(bool value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_value;
    qreal m_position;
    QVariantAnimation *m_slide;
};

} // namespace vn
