/*
 * Keeps a line edit and a TextEditingController in step in both directions. Typing passes through
 * edited(), which filters it into the controller and shows the outcome; caret moves pass through
 * selectionMoved(); writes from elsewhere arrive by changed() and go to show(). m_syncing marks a
 * write in progress, so that the signals it sets off do not start another round.
 */
#include "app/global_widgets/bound_line_edit.h"

#include <QMouseEvent>

namespace vn {

BoundLineEdit::BoundLineEdit(
    TextEditingController *controller, QList<TextInputFormatterPtr> formatters, QWidget *parent)
    : QLineEdit(parent), m_controller(controller), m_formatters(std::move(formatters))
{
    Q_ASSERT(controller);
    connect(this, &QLineEdit::textEdited, this, &BoundLineEdit::edited);
    connect(this, &QLineEdit::cursorPositionChanged, this, &BoundLineEdit::selectionMoved);
    connect(this, &QLineEdit::selectionChanged, this, &BoundLineEdit::selectionMoved);
    connect(controller, &TextEditingController::changed, this, [this] {
        if (!m_syncing && m_controller)
            show(m_controller->value());
    });
    show(controller->value());
}

TextEditingValue BoundLineEdit::editorValue() const
{
    if (hasSelectedText()) {
        // selectionStart() is the left end whatever the direction, so the caret decides: with 1 to
        // 3 selected and the caret at 1, the result is base 3, extent 1.
        const int start = selectionStart();
        const int end = start + int(selectedText().size());
        // The caret is the moving end.
        return { text(),
            cursorPosition() == start ? TextSelection { end, start }
                                      : TextSelection { start, end } };
    }
    return { text(), TextSelection::collapsed(cursorPosition()) };
}

void BoundLineEdit::show(const TextEditingValue &value)
{
    m_syncing = true;
    if (text() != value.text)
        setText(value.text);
    if (value.selection.isValid()) {
        // Both ends are held within the text. Base 3 and extent 1 give setSelection(3, -2), which
        // leaves the caret at 1.
        const int length = int(value.text.size());
        const int base = std::clamp(value.selection.base, 0, length);
        const int extent = std::clamp(value.selection.extent, 0, length);
        if (base == extent)
            setCursorPosition(extent);
        else
            setSelection(base, extent - base);
    } else {
        setCursorPosition(int(value.text.size()));
    }
    m_syncing = false;
}

void BoundLineEdit::edited()
{
    if (m_syncing || !m_controller)
        return;
    const TextEditingValue before = m_controller->value();
    const TextEditingValue after = applyFormatters(m_formatters, before, editorValue());
    m_syncing = true;
    m_controller->setValue(after);
    m_syncing = false;
    // Formatters may have altered or refused the typing, so the editor is set to what they
    // returned.
    show(after);
}

void BoundLineEdit::selectionMoved()
{
    // While the texts differ, an editor position need not fit the controller's text.
    if (m_syncing || !m_controller || text() != m_controller->text())
        return;
    m_syncing = true;
    m_controller->setSelection(editorValue().selection);
    m_syncing = false;
}

void BoundLineEdit::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLineEdit::mousePressEvent(event);
}

void BoundLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class goes first, so its release handling cannot undo a selection made by a
    // tapped() handler.
    QLineEdit::mouseReleaseEvent(event);
    const bool tap = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tap)
        emit tapped();
}

void BoundLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    emit focusIn();
}

} // namespace vn
