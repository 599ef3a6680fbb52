/*
 * Shows an empty page that, on its first show, opens the server form in a dialog and keeps guarded
 * pointers to the route and the form.
 */
#include "app/modules/initial/initial_page.h"

#include "app/core/navigation/route.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/initial/components/configuration_dialog.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/tokens/app_theme.h"

#include <QTimer>

namespace vn {

InitialPage::InitialPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InitialPage"));
    setWindowTitle(QStringLiteral("InitialPage"));
    markAsPage(this);
}

void InitialPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_opened)
        return;
    // Set before the timer starts, so that a second show event cannot open a second dialog.
    m_opened = true;
    QPointer<InitialPage> self(this);
    // Opening waits for the event loop, so the dialog is pushed after the page's own show event
    // has finished.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->openDialog();
    });
}

void InitialPage::openDialog()
{
    auto *content = new ConfigurationDialog;
    ConfirmationSetup setup;
    setup.title = QStringLiteral("Configurações");
    setup.contentWidget = content;
    setup.widthRatio = 0.5;
    setup.hasCloseOnTitle = false;
    setup.hasConfirmAction = false;
    setup.hasCancelAction = false;
    setup.barrierDismissible = false;
    // Needs the built form, which is why the content is created first; the cursor starts in the
    // server address.
    setup.initialFocus = content->hostField()->field();
    m_dialog = content;
    m_route = openConfirmationDialog(std::move(setup), "ConfigurationDialog");
}

} // namespace vn
