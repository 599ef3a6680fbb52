/*
 * Stacks a label, an editor and an error line, and checks the text as the user edits it. An edit
 * goes through the editor's formatters into the shared controller, then to the validator, then to
 * onChanged.
 */
#include "app/global_widgets/app_text_field.h"

#include "app/global_widgets/bound_line_edit.h"
#include "app/global_widgets/dialog_parts.h"
#include "app_design_system/tokens/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vn {

AppTextField::AppTextField(Params params, QWidget *parent)
    : QWidget(parent),
      m_params(std::move(params)),
      m_editor(new vn::BoundLineEdit(m_params.controller, m_params.inputFormatters, this)),
      m_label(new QLabel(QStringLiteral("QTD"), this)),
      m_error(new QLabel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_label);
    column->addWidget(m_editor);
    column->addWidget(m_error);
    setFocusProxy(m_editor);
    m_label->setFont(vn::currentTheme().textTheme.bodySmall.font());
    m_error->setFont(vn::currentTheme().textTheme.bodySmall.font());
    vn::setDialogTextColor(m_error, vn::currentTheme().colors.fieldError);
    m_error->hide();
    m_editor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_editor->setFrame(false);
    m_editor->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; }"));
    // BoundLineEdit connected its own textEdited slot first, in its constructor, and slots run in
    // connection order. So the text read here is already formatted.
    connect(m_editor, &QLineEdit::textEdited, this, [this] {
        validate();
        if (m_params.onChanged)
            m_params.onChanged(m_editor->text());
    });
    connect(m_editor, &vn::BoundLineEdit::tapped, this, [this] {
        // The flag says that the next tap selects: tap one sets it, tap two selects and clears it.
        if (!m_selectAll) {
            m_selectAll = true;
            return;
        }
        m_params.controller->selectAll();
        m_selectAll = false;
    });
}

std::optional<QString> AppTextField::errorText() const
{
    // isHidden() reflects the explicit hide, whereas isVisible() would also be false while the
    // window is not shown.
    return !m_error->isHidden() ? std::optional<QString>(m_error->text()) : std::nullopt;
}

void AppTextField::validate()
{
    const std::optional<QString> message
        = m_params.validator ? m_params.validator(m_editor->text()) : std::nullopt;
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
}

} // namespace vn
