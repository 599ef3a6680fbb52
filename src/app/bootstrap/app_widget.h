#pragma once

#include <QPointer>
#include <QWidget>

namespace vn {

class FloatingLayer;
class Navigator;
class SnackbarHost;

// The application root (built with the configured flag that AppBinds::initialize yields at
// start-up): the root navigator with the page table, the floating layer above it, the
// snackbar host and the theme. Opens "/login/" when the terminal is configured, else "/initial/".
// While it exists, kGlobalKeyNavigator() and kSnackbarKey() give its navigator and snackbar host.
class AppWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AppWidget(bool configured, QWidget *parent = nullptr);
    ~AppWidget() override;

    bool configured() const { return m_configured; }
    vn::Navigator *navigator() const { return m_navigator; }
    vn::FloatingLayer *floatingLayer() const { return m_layer; }
    vn::SnackbarHost *snackbarHost() const { return m_snackbars; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool forwardKey(QKeyEvent *event);
    void watchWindow();

    bool m_configured;
    vn::Navigator *m_navigator;
    vn::FloatingLayer *m_layer;
    vn::SnackbarHost *m_snackbars;
    QPointer<QWidget> m_watchedWindow;
};

} // namespace vn
