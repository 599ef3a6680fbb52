// The checkout's screens: no payment yet, a split over two titles, change due, the discount
// fields in use, and a billed order's checkout at half width; each over the order page of its
// table, as the close of the table opens it.
#include "screens.h"

#include "app/bootstrap/main_window.h"
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/storage/memory.h"
#include "app/core/utils/end_point.h"
#include "app/data/global_notifier.h"
#include "app/modules/invoice/components/finish/finish_invoice_content.h"
#include "app/modules/invoice/components/finish/finish_invoice_notifier.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/repository/invoice_repository.h"
#include "shared/core/detach.h"

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;

namespace screenshots {

namespace {

enum class CheckoutScreen { Empty, Split, Change, Discount, Closed };

QCoro::Task<void> openCheckout(CheckoutScreen which)
{
    // Seed data again, so that each picture starts from the same orders.
    const vn::VRequestOptions<vn::Json> reset;
    co_await vn::EndPoint(QStringLiteral("/__test/reset")).post(reset);
    co_await employeeSession(4);
    vn::globalNotifier().casasDecimaisValor = 2;

    // Table 3's order (1001, nothing paid yet), or the billed order of table 5 (1004).
    const bool closed = which == CheckoutScreen::Closed;
    vn::TableModel slot = vn::TableModel::free(closed ? 5 : 3, vn::kTableType);
    slot.status = closed ? vn::TableStatus::closed : vn::TableStatus::busy;
    slot.invoice = vn::Orcamento {
        .id = closed ? 1004 : 1001, .situacao = closed ? 2 : 1, .tipoPedido = vn::kTableType
    };
    const vn::Titulo cash { .id = 1 };
    const vn::Titulo card { .id = 2 };
    if (which == CheckoutScreen::Split) {
        co_await vn::InvoiceRepository::addPayment(1001, cash, vn::Decimal(5));
        co_await vn::InvoiceRepository::addPayment(1001, card, *vn::Decimal::parse(u"4,50"));
    } else if (which == CheckoutScreen::Change) {
        // More paid than the order's net: change due.
        co_await vn::InvoiceRepository::addPayment(1001, card, vn::Decimal(10));
        co_await vn::InvoiceRepository::addPayment(1001, cash, vn::Decimal(5));
    }
    vn::kGlobalKeyNavigator()->openPage(new vn::InvoicePage(slot, true), QStringLiteral("invoice"));
    co_await QCoro::sleepFor(1000ms);
    vn::detach(vn::InvoiceController::onFinish(slot));
    co_await QCoro::sleepFor(1200ms);
    if (which == CheckoutScreen::Split) {
        vn::finishInvoiceNotifier().updateCurrentTitle(vn::Titulo { .id = 4 });
        vn::selectedTitle().setValue(vn::Titulo { .id = 4 });
    }
    if (which == CheckoutScreen::Discount) {
        const vn::Route *top = vn::kGlobalKeyNavigator()->top();
        auto *content = top && top->widget()
            ? top->widget()->findChild<vn::FinishInvoiceContent *>()
            : nullptr;
        if (QWidget *percent = content ? content->fields().discountFields[0] : nullptr)
            percent->setFocus();
    }
    co_await QCoro::sleepFor(300ms);
}

} // namespace

QList<Screen> checkoutScreens(bool dark)
{
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    const Installation installation { .configured = true, .dark = dark };
    const std::pair<const char *, CheckoutScreen> shots[] = {
        { "checkout-empty-", CheckoutScreen::Empty },
        { "checkout-split-", CheckoutScreen::Split },
        { "checkout-change-", CheckoutScreen::Change },
        { "checkout-discount-", CheckoutScreen::Discount },
        { "checkout-closed-", CheckoutScreen::Closed },
    };
    QList<Screen> list;
    for (const auto &[name, which] : shots) {
        const CheckoutScreen screen = which;
        list.append({ QString::fromLatin1(name) + theme, installation, [screen](vn::MainWindow *) {
                         return openCheckout(screen);
                     } });
    }
    return list;
}

} // namespace screenshots
