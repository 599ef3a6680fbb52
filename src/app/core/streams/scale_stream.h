#pragma once

#include <QObject>

namespace vn {

// The scale stream: one event after each weight the scale hub delivered (the weight itself is in
// the order screen's amount text by then).
class ScaleStream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void notify() { emit stream(); }

signals:
    void stream();
};

// The one scale stream, created on first use, never closed.
ScaleStream &scaleStream();

} // namespace vn
