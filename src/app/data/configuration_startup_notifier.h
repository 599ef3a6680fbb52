#pragma once

#include <QObject>

namespace vn {

// The notifier of the settings' start-up section: no state of its own; notifying it makes that
// section redraw.
class ConfigurationStartupNotifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    void notify() { emit changed(); }

signals:
    void changed();
};

// The one instance, created on first use.
ConfigurationStartupNotifier &startupNotifier();

} // namespace vn
