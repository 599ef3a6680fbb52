/*
 * Finds the order page and its inputs for tests, looking them up afresh on each call because pages
 * come and go.
 */
#include "support/order_screen_probe.h"

#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"

#include <QApplication>

namespace vn::test {

InvoicePage *shownOrderPage()
{
    if (QWidget *body = invoiceContext()) {
        // The context counts only when its direct parent is the page; otherwise the search below
        // decides.
        if (auto *page = qobject_cast<InvoicePage *>(body->parentWidget()))
            return page;
    }
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (auto *page = qobject_cast<InvoicePage *>(widget))
            return page;
    }
    return nullptr;
}

OrderScreenInputs &shownOrderInputs()
{
    if (InvoicePage *page = shownOrderPage())
        return page->inputs();
    // Made at the first miss and shared by later ones, so the returned reference does not dangle.
    static auto *none = new OrderScreenInputs(qApp);
    return *none;
}

} // namespace vn::test
