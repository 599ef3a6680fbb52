/*
 * Wraps QApplication's construction and event delivery: one step runs before the base is built,
 * and a catch-all keeps exceptions from unwinding through Qt's event loop.
 */
#include "app/bootstrap/tracked_application.h"

#include "app_design_system/tokens/app_fonts.h"
#include "shared/tracking/error_tracker.h"

#include <QDebug>

namespace vn {

namespace {

// Runs before the application object is made: the font configuration is read beside its making.
int &withFontConfigurationAside(int &argc)
{
    readFontConfigurationAside();
    return argc;
}

} // namespace

// The base initialiser runs before the constructor body; argc passes by reference because
// QApplication keeps referring to it.
TrackedApplication::TrackedApplication(int &argc, char **argv)
    : QApplication(withFontConfigurationAside(argc), argv)
{ }

bool TrackedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const ExceptionDescription d = describeException(error);
        qWarning().noquote() << QStringLiteral(
                                    "[ErrorTracker]>> unhandled exception in an event handler: ")
                + d.type;
        captureException(error, QStringLiteral("event-handler"));
        // The event counts as not handled.
        return false;
    }
}

} // namespace vn
