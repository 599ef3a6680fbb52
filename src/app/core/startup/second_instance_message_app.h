#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace vn {

// The whole interface of a second start of the terminal: a dark page with an orange information
// icon, a two-line message and "OK", which ends the process with exit code 0.
class SecondInstanceMessageApp : public QWidget
{
    Q_OBJECT
public:
    explicit SecondInstanceMessageApp(QWidget *parent = nullptr);

    QLabel *messageLabel() const { return m_message; }
    QPushButton *okButton() const { return m_ok; }

private:
    QLabel *m_message = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace vn
