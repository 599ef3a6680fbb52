#pragma once

namespace vn {
class InvoicePage;
class OrderScreenInputs;
} // namespace vn

namespace vn::test {

// The order page a test drives: the one invoiceContext() belongs to (the last one opened), else
// the first order page alive (the home page's counter tab); null without one.
InvoicePage *shownOrderPage();

// The inputs of shownOrderPage(); without a page, a set attached to nothing (its focus nodes
// answer false).
OrderScreenInputs &shownOrderInputs();

} // namespace vn::test
