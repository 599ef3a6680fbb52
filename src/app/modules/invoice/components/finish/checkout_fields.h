#pragma once

#include "app_design_system/modules/global/atoms/text_editing.h"

#include <QPointer>
#include <QWidget>

#include <array>

namespace vn {

// One checkout's entry fields, owned by its content and handed to its sections: the payment
// value's text, and where the keyboard focus goes (the payment value field and the four discount
// fields, in their order on screen). `discountSelected` is true while one of the discount fields
// has the focus; `keypadTarget` is the field last tapped or focused.
struct CheckoutFields
{
    TextEditingController paymentValueController;
    QPointer<QWidget> paymentValueField;
    std::array<QPointer<QWidget>, 4> discountFields;
    bool discountSelected = false;
    QPointer<TextEditingController> keypadTarget;
};

} // namespace vn
