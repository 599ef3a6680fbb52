/*
 * Uses a refused call as a barrier: only a HubError counts as the refusal, and another exception
 * reaches the caller.
 */
#include "support/hub_round_trip.h"

#include "app/core/hub/hub_connection.h"
#include "support/sync_wait.h"

namespace vn::test {

bool hubRoundTrip(HubConnection &hub)
{
    try {
        syncWait(hub.invoke(QStringLiteral("Sincronizar")));
    } catch (const HubError &) {
        return true;
    }
    return false;
}

} // namespace vn::test
