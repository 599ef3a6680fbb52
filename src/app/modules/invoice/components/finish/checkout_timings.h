#pragma once

namespace vn {

// The checkout's delays, in milliseconds; tests shorten them.
struct CheckoutTimings
{
    int debounce = 300; // the Enter payment and the title keys
    int focusStart = 300; // the first focus after opening, and the payment field's
    int focusCheck = 400; // the focus keeper's period
    int refocusStep = 100; // the focus keeper's steps
    int removalReload = 300; // the paid list's reload after a removal
};

CheckoutTimings &checkoutTimings();

} // namespace vn
