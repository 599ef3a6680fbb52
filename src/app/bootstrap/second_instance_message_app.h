#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace vn {

// A page shown at start-up in place of the terminal: a dark page with an orange information icon,
// the message in white, centred, an optional detail under it in smaller grey text, and "OK".
// "OK", Enter and closing the window all accept it; what follows is the owner's.
class StartupMessagePage : public QWidget
{
    Q_OBJECT
public:
    explicit StartupMessagePage(
        const QString &message, const QString &detail = {}, QWidget *parent = nullptr);

    QLabel *messageLabel() const { return m_message; }
    // Hidden when there is no detail.
    QLabel *detailLabel() const { return m_detail; }
    QPushButton *okButton() const { return m_ok; }

    // Shows the page and logs what it says. With VN_TEST_MESSAGE_OK set, "OK" is pressed once the
    // page is up, so that tests can drive a real process past it.
    void showMessage();

signals:
    void accepted();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_message = nullptr;
    QLabel *m_detail = nullptr;
    QPushButton *m_ok = nullptr;
};

// The whole interface of a second start of the terminal: "O Vatro Nesto já está em execução." and
// "Feche a outra janela para continuar."; accepting it ends the process with exit code 0.
class SecondInstanceMessageApp : public StartupMessagePage
{
    Q_OBJECT
public:
    explicit SecondInstanceMessageApp(QWidget *parent = nullptr);
};

} // namespace vn
