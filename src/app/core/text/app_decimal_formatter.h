#pragma once

#include "app_design_system/modules/global/atoms/text_editing.h"

#include <QString>

namespace vn {

// Whether a decimal field accepts the text: digits 0 to 9 with at most one separator, a point or a
// comma, anywhere ("12,5", ",5", "12.", ""), and nothing else.
bool isDecimalInput(const QString &text);

// The decimal input filter: a change is kept only when the whole new text passes isDecimalInput;
// otherwise the text and selection stay as they were.
class AppDecimalInputFormatter : public vn::TextInputFormatter
{
public:
    vn::TextEditingValue formatEditUpdate(
        const vn::TextEditingValue &oldValue, const vn::TextEditingValue &newValue) const override
    {
        return vn::isDecimalInput(newValue.text) ? newValue : oldValue;
    }
};

} // namespace vn
