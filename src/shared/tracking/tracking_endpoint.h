#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace vn {

// Where reports go, derived from a connection string "scheme://key@host[:port][/prefix]/project":
// POST scheme://host[:port][/prefix]/api/<project>/store/ with the key in a request header.
struct TrackingEndpoint
{
    QUrl storeUrl;
    QByteArray key;

    static constexpr char kKeyHeader[] = "X-Tracking-Key";

    // Empty or malformed strings (other scheme than http/https, no key, host or project, a query
    // or fragment) give nothing: such an installation reports nothing.
    static std::optional<TrackingEndpoint> parse(const QString &connectionString);
};

} // namespace vn
