#pragma once

namespace vn {
class HubConnection;
}

namespace vn::test {

// Invokes a target the scale hub does not know and waits for its refusal: everything the hub sent
// on that link before has been handled by then. False when no refusal came.
bool hubRoundTrip(HubConnection &hub);

} // namespace vn::test
