/*
 * Keeps a text and its selection as one value and reports changes to it. After construction every
 * write ends in setValue, the one place that emits changed().
 */
#include "app_design_system/modules/global/atoms/text_editing.h"

namespace vn {

TextEditingController::TextEditingController(QObject *parent) : QObject(parent) { }

TextEditingController::TextEditingController(const QString &text, QObject *parent)
    : QObject(parent), m_value { text, {} }
{ }

void TextEditingController::setValue(const TextEditingValue &value)
{
    // An equal value emits nothing, so a listener that writes back what it has just read does not
    // start a loop.
    if (m_value == value)
        return;
    m_value = value;
    emit changed();
}

void TextEditingController::setText(const QString &text)
{
    setValue({ text, TextSelection::none() });
}

void TextEditingController::setSelection(const TextSelection &selection)
{
    setValue({ m_value.text, selection });
}

void TextEditingController::selectAll()
{
    setSelection(TextSelection::all(m_value.text));
}

void TextEditingController::clear()
{
    setText({});
}

TextEditingValue applyFormatters(const QList<TextInputFormatterPtr> &formatters,
    const TextEditingValue &oldValue, TextEditingValue newValue)
{
    for (const TextInputFormatterPtr &formatter : formatters) {
        // Null entries are skipped. Each formatter gets the same oldValue; only newValue moves
        // along the chain.
        if (formatter)
            newValue = formatter->formatEditUpdate(oldValue, newValue);
    }
    return newValue;
}

} // namespace vn
