// The customer of an order: a registered one from the customer search, or the name, phone and
// address of one without registration; cached before the order exists, sent once it does.
#include "app/modules/invoice/invoice_controller.h"

#include "app/core/utils/loading_wrapper.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/select_customer_dialog.h"
#include "app/modules/invoice/components/customer_select_dialog.h"
#include "app/modules/invoice/components/finish/paid_notifier.h"
#include "app/modules/invoice/repository/invoice_repository.h"
#include "shared/core/loop_waits.h"

#include <QDebug>

namespace vn {

namespace {

void nameMissing()
{
    // Shared by both unregistered paths of onSelectCustomer, which stop right after it and so
    // neither cache nor send a nameless customer.
    kDefaultSnackBar(SnackbarKind::Failure, QStringLiteral("Informe um nome"));
}

// The customer typed before the order exists: the name in capitals, the rest as typed; the chosen
// city before the form's city id.
Pessoa unregisteredCustomer(const CustomerForm &form)
{
    // The city falls back when the chosen one has no id: a city with id 5 and a form id of 9 gives
    // 5, no chosen city gives 9. No customer id is set, since this person is not registered.
    return Pessoa { .razaoSocial = form.name.value_or(QString()).toUpper(),
        .logradouro = form.logradouro,
        .numero = form.numero,
        .bairro = form.bairro,
        .uf = form.uf,
        .cidadeId = form.cidade && form.cidade->id ? form.cidade->id : form.cidadeId,
        .telefone = form.phone };
}

QCoro::Task<void> changeRegisteredCustomer(TableModel table, Pessoa person)
{
    // A slot can be busy while its copy holds no order yet. The order is then loaded by table and
    // stored in the slot first, so that the customer update further down finds it there.
    std::optional<Orcamento> order = table.invoice;
    if (!order) {
        order = co_await InvoiceRepository::getInvoiceByTable(table);
        if (order)
            generalInvoiceNotifier().updateTable(table.copyWith({ .invoice = order }));
    }
    if (!order)
        throw Error(QStringLiteral("show-Orçamento não encontrado"));
    co_await InvoiceRepository::updateCustomer(person, order->id.value_or(0));
    // The shown customer follows once the server took it; the paid list reloads.
    co_await generalInvoiceNotifier().updateTableCustomer(person);
}

QCoro::Task<void> changeUnregisteredCustomer(CustomerForm form, std::optional<Orcamento> order)
{
    // The server gets the form as it was filled in. The name and phone for the screen are put in
    // capitals afterwards, and a failed request throws before the shown customer changes.
    co_await InvoiceRepository::updateCustomerName(form, order);
    const CustomerAddress address { .bairro = form.bairro,
        .cidadeId = form.cidadeId,
        .cidade = form.cidade,
        .logradouro = form.logradouro,
        .numero = form.numero,
        .uf = form.uf };
    co_await generalInvoiceNotifier().updateTableCustomerName(
        form.name.value_or(QString()).toUpper(), form.phone.value_or(QString()).toUpper(), address);
}

} // namespace

QCoro::Task<void> InvoiceController::onSelectCustomer(TableModel table, QPointer<QWidget> context)
{
    GeneralInvoiceNotifier &state = generalInvoiceNotifier();
    // The status picks the path: an open slot has no order, so the customer is cached; a busy one
    // sends the change to the server; any other state refuses the edit.
    switch (table.status) {
    case TableStatus::open:
        // With no order yet, the notifier's cached switch tells which dialog to show. The busy
        // case asks the order's own flag instead. An unset flag means a registered customer in
        // both.
        if (!state.clienteSemCadastro().value_or(false)) {
            if (std::optional<Pessoa> person = co_await customerSelectionDialog(context, 1.0 / 3.0))
                generalInvoiceNotifier().updateCachedCustomer(*person);
            co_return;
        } else {
            const std::optional<CustomerForm> form = co_await customerSelectDialog(table.invoice);
            if (!form)
                co_return;
            if (form->name.value_or(QString()).isEmpty()) {
                nameMissing();
                co_return;
            }
            generalInvoiceNotifier().updateCachedCustomer(unregisteredCustomer(*form));
        }
        co_return;
    case TableStatus::busy:
        if (!(table.invoice && table.invoice->clienteSemCadastro.value_or(false))) {
            const std::optional<Pessoa> person
                = co_await customerSelectionDialog(context, 1.0 / 3.0);
            if (!person)
                co_return;
            // The lambda is no coroutine itself: it calls one that takes its arguments by value,
            // so the task owns its copies and the function can be moved into the wrapper.
            std::function<QCoro::Task<void>()> change = [table, person = *person] {
                return changeRegisteredCustomer(table, person);
            };
            // The paid list is reloaded only when the change went through; a failure has already
            // been shown by the wrapper.
            if (co_await loadingWrapper(std::move(change)))
                paidNotifier().notify();
        } else {
            const std::optional<CustomerForm> form = co_await customerSelectDialog(table.invoice);
            if (!form)
                co_return;
            if (form->name.value_or(QString()).isEmpty()) {
                nameMissing();
                co_return;
            }
            std::function<QCoro::Task<void>()> change = [form = *form, order = table.invoice] {
                return changeUnregisteredCustomer(form, order);
            };
            co_await loadingWrapper(std::move(change));
            paidNotifier().notify();
        }
        co_return;
    default:
        kDefaultSnackBar(SnackbarKind::Warning, QStringLiteral("Edição bloqueada"),
            QStringLiteral("Este orçamento esta não esta em andamento."));
        co_return;
    }
}

QCoro::Task<void> InvoiceController::onToggleRegistredCustomer(TableModel slot)
{
    GeneralInvoiceNotifier &state = generalInvoiceNotifier();
    if (!slot.invoice) {
        // Before the order exists the switch lives in the notifier alone. An unset value counts as
        // false, so the first toggle gives true and no request is made.
        state.updateCachedNoRegistredCustomer(!state.clienteSemCadastro().value_or(false));
        co_return;
    }
    // A flag carries the failure out of the handler, so the log and the message run as ordinary
    // code after it and the slot is not updated.
    bool failed = false;
    try {
        co_await InvoiceRepository::toggleCustomerMode(slot.invoice);
    } catch (...) {
        failed = true;
    }
    if (failed) {
        // Nothing changes here; the switch shows what the server kept.
        qDebug().noquote() << QStringLiteral("[toggleRegistredCustomer]>> order ")
                + QString::number(slot.invoiceId().value_or(0)) + QStringLiteral(" not changed");
        kDefaultSnackBar(SnackbarKind::Failure, QStringLiteral("Cliente Sem Cadastro"),
            QStringLiteral("Não foi possível alterar o cliente do orçamento"));
        co_return;
    }
    co_await vn::sleepFor(std::chrono::milliseconds(0));
    // The request carries no target value, so the new state is worked out here from the same order
    // that was sent: unset or false becomes true, true becomes false. The copy is changed and put
    // back into the slot, leaving the argument as it was.
    Orcamento order = *slot.invoice;
    order.clienteSemCadastro = !order.clienteSemCadastro.value_or(false);
    state.updateTable(slot.copyWith({ .invoice = order }));
}

} // namespace vn
