#pragma once

#include "app/core/navigation/route.h"
#include "app/modules/initial/components/configuration_dialog.h"

#include <QPointer>
#include <QWidget>

namespace vn {

// The first-start page: empty itself; once it is first shown it opens the dialog "Configurações"
// (half the window wide, no close mark, no confirm or cancel action, not dismissed by a click
// outside) holding ConfigurationDialog, which leaves only by a successful confirmation.
class InitialPage : public QWidget
{
    Q_OBJECT
public:
    explicit InitialPage(QWidget *parent = nullptr);

    // The dialog's route and content while it is open.
    Route *dialogRoute() const { return m_route; }
    ConfigurationDialog *dialog() const { return m_dialog; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openDialog();

    bool m_opened = false;
    QPointer<Route> m_route;
    QPointer<ConfigurationDialog> m_dialog;
};

} // namespace vn
