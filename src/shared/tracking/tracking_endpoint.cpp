/*
 * Checks a connection string piece by piece and builds the address that reports are posted to,
 * giving nothing at the first piece that does not fit.
 */
#include "shared/tracking/tracking_endpoint.h"

namespace vn {

std::optional<TrackingEndpoint> TrackingEndpoint::parse(const QString &connectionString)
{
    const QString text = connectionString.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;
    const QString key = url.userName(QUrl::FullyDecoded);
    if (key.isEmpty() || url.host().isEmpty())
        return std::nullopt;

    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    // A path /base/7/ arrives here as /base/7: project 7, prefix /base, and the store path becomes
    // /base/api/7/store/.
    const qsizetype cut = path.lastIndexOf(u'/');
    const QString project = path.mid(cut + 1);
    if (cut < 0 || project.isEmpty())
        return std::nullopt;
    const QString prefix = path.left(cut);

    // Built anew, so the key in the user name does not travel in the address.
    QUrl store;
    store.setScheme(scheme);
    store.setHost(url.host());
    store.setPort(url.port());
    store.setPath(
        prefix + QStringLiteral("/api/") + project + QStringLiteral("/store/"), QUrl::StrictMode);
    if (!store.isValid())
        return std::nullopt;
    return TrackingEndpoint { store, key.toUtf8() };
}

} // namespace vn
