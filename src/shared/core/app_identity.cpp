/*
 * Stores the names and the build's VN_VERSION in QCoreApplication, where Qt's standard paths look
 * them up.
 */
#include "shared/core/app_identity.h"

#include <QCoreApplication>

namespace vn {

void setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("vatro-nesto"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VN_VERSION));
}

} // namespace vn
