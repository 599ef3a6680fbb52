#pragma once

#include "app_design_system/modules/global/atoms/focus_holder.h"
#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

namespace vn {

class AppTextAtom;

// The content of the key dialog: names the action being changed and takes one function key, F1 to
// F12. Enter closes the dialog with the key pressed (nothing when none was), Escape with nothing.
// Shift only marks the line shown ("Shift+F7"); the key returned is the function key alone.
// Presses, repeats and releases all count, except the release of a key pressed before the dialog
// opened.
class KeyboardEditDialogContent : public FocusHolder
{
    Q_OBJECT
public:
    explicit KeyboardEditDialogContent(QString text, QWidget *parent = nullptr);

    std::optional<Qt::Key> chosenKey() const { return m_key; }
    bool shift() const { return m_shift; }
    // "Nova Tecla: " followed by what was pressed.
    QString newKeyLine() const;

    // Closes the dialog the content is in, with the key chosen or with nothing.
    void confirm();
    void cancel();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void handle(QKeyEvent *event);
    void close(std::optional<Qt::Key> key);

    QSet<int> m_pressed; // keys pressed while the dialog is open, not released yet
    std::optional<Qt::Key> m_key;
    bool m_shift = false;
    AppTextAtom *m_line;
};

// The dialog "Alterar tecla" for the action named by `text`: the key chosen, or nothing.
QCoro::Task<std::optional<Qt::Key>> showKeyboardEditDialog(QString text);

} // namespace vn
