/*
 * Puts the focus in a dialog's text editor after a delay, and splits Enter in a note between the
 * dialog and a line break by means of an event filter.
 */
#include "app/modules/invoice/components/dialog_editor.h"

#include "app/core/navigation/route.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

namespace vn {

namespace {

class NoteKeys : public QObject
{
public:
    // The editor is the parent, so the filter lives as long as the editor it points to and needs
    // no other owner.
    explicit NoteKeys(QPlainTextEdit *editor) : QObject(editor), m_editor(editor)
    {
        editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return)
            return false;
        if (key->modifiers() & Qt::ShiftModifier) {
            m_editor->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        // Not taken here: the press goes on to the dialog.
        key->ignore();
        // True keeps the editor from breaking the line itself; since the event is ignored, Qt then
        // offers the press to the parent widgets.
        return true;
    }

private:
    QPlainTextEdit *m_editor;
};

} // namespace

void focusEditorLater(QWidget *editor, std::chrono::milliseconds delay, bool selectAll, bool keep)
{
    // The editor is also the timer's context, so no call comes once it is destroyed.
    QTimer::singleShot(delay, editor, [editor = QPointer<QWidget>(editor), selectAll, keep] {
        if (!editor)
            return;
        editor->setFocus(Qt::OtherFocusReason);
        if (auto *line = qobject_cast<QLineEdit *>(editor.data()); line && selectAll)
            line->selectAll();
        // The dialog's route takes the focus of clicks that no control takes: hand it on.
        if (Route *route = Route::of(editor); keep && route && route->view())
            route->view()->setFocusProxy(editor);
    });
}

void enterConfirmsNote(AppTextfieldAtom *field)
{
    if (auto *editor = qobject_cast<QPlainTextEdit *>(field->editor()))
        new NoteKeys(editor);
}

} // namespace vn
