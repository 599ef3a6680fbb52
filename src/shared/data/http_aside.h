#pragma once

#include "shared/data/http_client.h"

namespace vn {

// Requests sent from a thread of their own. The network layer takes a request's body from the
// thread that sent it, in turns of that thread's loop (as the request starts, and as it is written
// out): sent from a loop kept busy, as the start-up keeps it while the first page is built, shown
// and drawn, a request with a body waits that long before it leaves.
class HttpAside
{
public:
    // As HttpClient::send on a client without base address or interceptors; the caller goes on in
    // its own thread. Sent from the caller's own thread where that is not the application's, or
    // where the application is ending (it then fails as a request does then).
    static QCoro::Task<HttpReply> send(
        QByteArray method, QString url, std::optional<Json> body = {});
};

} // namespace vn
