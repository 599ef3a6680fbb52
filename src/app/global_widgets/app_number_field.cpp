/*
 * Wires a BoundLineEdit with the amount mask to a caller's controller. Construction does all the
 * work: it takes the controller over, passes focus on to the editor, and turns the editor's tap
 * and focus signals into selectAll() and onFocus.
 */
#include "app/global_widgets/app_number_field.h"

#include "app/core/text/masked_input.h"
#include "app/global_widgets/bound_line_edit.h"

#include <QVBoxLayout>

namespace vn {

AppNumberField::AppNumberField(Params params, QWidget *parent)
    : QWidget(parent),
      m_params(std::move(params)),
      m_controller(m_params.controller),
      m_editor(
          new vn::BoundLineEdit(m_params.controller, { vn::amountMask(m_params.decimal) }, this))
{
    // The controller must not be null: it is used here unchecked, and as a child it dies with the
    // field.
    m_params.controller->setParent(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    setFocusProxy(m_editor);
    m_editor->setAlignment(Qt::AlignCenter);
    m_editor->setInputMethodHints(
        m_params.decimal ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    connect(m_editor, &vn::BoundLineEdit::tapped, this, [this] {
        if (m_controller)
            m_controller->selectAll();
    });
    connect(m_editor, &vn::BoundLineEdit::focusIn, this, [this] {
        if (m_params.onFocus && m_controller)
            m_params.onFocus(m_controller);
    });
}

} // namespace vn
