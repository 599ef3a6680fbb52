/*
 * Creates the shared scale stream on first use, parented to the application object.
 */
#include "app/core/streams/scale_stream.h"

#include <QCoreApplication>

namespace vn {

ScaleStream &scaleStream()
{
    static auto *stream = new ScaleStream(QCoreApplication::instance());
    return *stream;
}

} // namespace vn
