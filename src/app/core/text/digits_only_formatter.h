#pragma once

#include "app_design_system/modules/global/atoms/text_editing.h"

#include <algorithm>

namespace vn {

// Keeps only the digits 0 to 9 of an edit: other characters typed or pasted are dropped, and the
// caret stays after the digits that were before it.
class DigitsOnlyFormatter : public vn::TextInputFormatter
{
public:
    vn::TextEditingValue formatEditUpdate(
        const vn::TextEditingValue &, const vn::TextEditingValue &newValue) const override
    {
        const auto isDigit = [](QChar c) {
            return c >= u'0' && c <= u'9';
        };
        if (std::all_of(newValue.text.cbegin(), newValue.text.cend(), isDigit))
            return newValue;
        vn::TextEditingValue out;
        int caret = -1;
        const int at = newValue.selection.isValid() ? newValue.selection.end() : -1;
        for (int i = 0; i < newValue.text.size(); ++i) {
            if (i == at)
                caret = int(out.text.size());
            const QChar c = newValue.text.at(i);
            if (isDigit(c))
                out.text.append(c);
        }
        if (at >= 0)
            out.selection = vn::TextSelection::collapsed(caret < 0 ? int(out.text.size()) : caret);
        return out;
    }
};

} // namespace vn
