#pragma once

#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/dialog_panel.h"

#include <QPointer>

class QVBoxLayout;

namespace vn {

class CloseIconButton;

// The panel of kShowConfirmationDialogWithReturn: the title row with its close icon, the content
// (or the message) and the row of the cancel and confirm actions.
class ConfirmationDialog : public DialogPanel
{
    Q_OBJECT
public:
    explicit ConfirmationDialog(ConfirmationSetup setup, QWidget *parent = nullptr);

    // Binds the keys of the setup on the route's dispatcher: `bindings` when given, otherwise Enter
    // (confirm) as the actions allow. Escape cancels whenever the dialog shows a cancel action or
    // a close icon, unless `bindings` bind Escape themselves.
    void bindKeys(Route *route);

    // Runs the confirm handler: closes the dialog with its result, unless it said "cancel".
    void confirm();
    // Closes the dialog with no result.
    void cancel();

    const ConfirmationSetup &setup() const { return m_setup; }
    QWidget *content() const { return m_content; }
    QWidget *titleRow() const { return m_titleRow; }
    QWidget *actionRow() const { return m_actionRow; }
    QWidget *cancelButton() const { return m_cancel; }
    QWidget *confirmButton() const { return m_confirm; }
    CloseIconButton *closeButton() const { return m_close; }

    static QColor defaultBackground();
    static QColor messageColor();

private:
    void close(std::any result);

    ConfirmationSetup m_setup;
    QWidget *m_titleRow = nullptr;
    CloseIconButton *m_close = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_actionRow = nullptr;
    QWidget *m_cancel = nullptr;
    QWidget *m_confirm = nullptr;
};

} // namespace vn
