#pragma once

#include <QWidget>

namespace vn {

// A container that takes the focus only to hear keys or to hand it on, and draws nothing for it.
// QWidget repaints a focusable widget whole, its children with it, each time the focus enters or
// leaves it; a page or a dialog would be drawn again at every such move.
class FocusHolder : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void focusInEvent(QFocusEvent *) override { }
    void focusOutEvent(QFocusEvent *) override { }
};

} // namespace vn
