#pragma once

#include <QApplication>

namespace vn {

// The application object of the terminal: an exception that escapes an event handler is logged,
// reported through the process-wide error tracker (when one runs) and stops there; the event
// loop goes on. Its making starts reading the system's font configuration beside it
// (readFontConfigurationAside).
class TrackedApplication : public QApplication
{
    Q_OBJECT
public:
    TrackedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace vn
