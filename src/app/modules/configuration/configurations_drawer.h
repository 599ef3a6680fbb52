#pragma once

#include "app_design_system/modules/global/atoms/focus_holder.h"
#include <QCoro/QCoroTask>
#include <QWidget>

class QScrollArea;

namespace vn {

class AppElevatedButtonAtom;
class AppSwitcherAtom;
class AppTextAtom;
class ConfigurationController;
class ConfigurationGeneralSection;
class ConfigurationHotKeysSection;
class ConfigurationStartupSection;
class ReportsSection;
class Tappable;

// The settings as the home page's end drawer: as large as the host it is put on, a panel over the
// right 70 % with every section on one controller, made anew at each opening, and a transparent
// rest. A tap on that rest, "Cancelar" and Escape close it, asking first when there are unsaved
// edits; the host removes it when it asks to be closed. While it is open the keys pressed in it
// stay in it.
class ConfigurationsDrawer : public FocusHolder
{
    Q_OBJECT
public:
    explicit ConfigurationsDrawer(QWidget *parent = nullptr);
    ~ConfigurationsDrawer() override;

    ConfigurationController *controller() const { return m_controller; }
    QWidget *panel() const { return m_panel; }
    Tappable *outside() const { return m_outside; }
    AppTextAtom *unsavedText() const { return m_unsaved; }
    AppSwitcherAtom *themeSwitch() const { return m_theme; }
    QWidget *body() const { return m_body; }
    QScrollArea *bodyScroll() const { return m_scroll; }
    ConfigurationGeneralSection *generalSection() const { return m_general; }
    ConfigurationStartupSection *startupSection() const { return m_startup; }
    ReportsSection *reportsSection() const { return m_reports; }
    ConfigurationHotKeysSection *hotKeysSection() const { return m_hotKeys; }
    QWidget *balanceSection() const { return m_balance; }
    AppElevatedButtonAtom *saveButton() const { return m_save; }
    AppElevatedButtonAtom *cancelButton() const { return m_cancel; }
    AppElevatedButtonAtom *disconnectButton() const { return m_disconnect; }

    // Closes the drawer, asking first when there are unsaved edits.
    QCoro::Task<void> onClose();
    // "Salvar": saves and, when the save went through, closes.
    QCoro::Task<void> onSave();
    // "Tema": switches between the light and the dark theme and stores the choice.
    void onToggleTheme();
    // "Desconectar": back to the login page.
    void onDisconnect();

    // The host's size: the drawer lies over the whole of it.
    QSize sizeHint() const override;

signals:
    // Once, when the drawer is to go: a save went through, or the edits were left.
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void close();
    void refreshHeader();

    ConfigurationController *m_controller;
    Tappable *m_outside;
    QWidget *m_panel;
    AppTextAtom *m_unsaved;
    AppSwitcherAtom *m_theme;
    QWidget *m_body;
    QScrollArea *m_scroll;
    ConfigurationGeneralSection *m_general;
    ConfigurationStartupSection *m_startup;
    ReportsSection *m_reports;
    ConfigurationHotKeysSection *m_hotKeys;
    QWidget *m_balance;
    AppElevatedButtonAtom *m_save;
    AppElevatedButtonAtom *m_cancel;
    AppElevatedButtonAtom *m_disconnect;
    bool m_closing = false;
};

// Opens the settings drawer over the window; completes when it has closed.
QCoro::Task<void> showConfigurationsDrawer();

} // namespace vn
