// Loading the slot's order, sending the pending items, clearing them and leaving the order page;
// the inputs of one order screen.
#include "app/modules/invoice/invoice_controller.h"

#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/utils/error_map.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/repository/invoice_repository.h"
#include "shared/core/detach.h"

#include <QApplication>
#include <QDebug>

namespace vn {

namespace {

// Written with floating literals because 2 / 3 in integers would give 0 and collapse the width.
constexpr qreal kDialogWidthRatio = 2.0 / 3.0;

// Shared yes/no question behind clearing and leaving. The strings come by value so that the
// coroutine frame owns them while the dialog is open.
QCoro::Task<bool> confirm(QString title, QString message)
{
    ConfirmationDialogOptions<bool> options;
    options.message = std::move(message);
    options.widthRatio = kDialogWidthRatio;
    options.onConfirm = [] {
        return ConfirmResult<bool>(true);
    };
    // An empty answer means the dialog ended without its confirm button giving a value. It counts
    // as "no", so callers clear or leave only on an explicit yes.
    const std::optional<bool> answer
        = co_await kShowConfirmationDialogWithReturn<bool>(std::move(title), std::move(options));
    co_return answer.value_or(false);
}

// Reads an optional text from an error reply. A missing key and a value that is not a string both
// give nullopt, so callers can chain fallbacks with value_or instead of meeting a JSON type
// exception.
std::optional<QString> textMember(const nlohmann::ordered_json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The failure of an item post as the send reports it; `sent` of `total` items were accepted.
Error postFailure(const ErrorMapError &failure, int sent, int total)
{
    const auto &map = failure.map();
    // A failure without a status becomes 0 and so takes the general branch below, not the 401 one.
    const int status = failure.status().value_or(0);
    QString text;
    if (status == 401) {
        text = QStringLiteral("snack-")
            + textMember(map, "message")
                  .value_or(
                      QStringLiteral("Usuário sem permissão para adicionar itens modificados"));
    } else {
        // Falls back from "message" to "debugMessage" to empty text. With no "message", a
        // "debugMessage" of "x" and 2 of 5 items accepted, the result is "show-x (2 de 5 itens
        // enviados)"; with none accepted it stays "show-x".
        text = QStringLiteral("show-")
            + textMember(map, "message")
                  .value_or(textMember(map, "debugMessage").value_or(QString()));
    }
    if (sent > 0)
        text += QStringLiteral(" (%1 de %2 itens enviados)").arg(sent).arg(total);
    return Error(text);
}

// The route of the order page that holds `widget`, when it is a page of its own.
Route *pageRouteOf(QWidget *widget)
{
    // Gives null for a null widget and for one inside a dialog route, so callers that remove the
    // result never take away a dialog or a page that is already gone.
    Route *route = widget ? Route::of(widget) : nullptr;
    return route && !route->isDialog() ? route : nullptr;
}

} // namespace

// ---- one order screen's inputs ----

OrderScreenInputs::OrderScreenInputs(QObject *parent)
    : QObject(parent),
      m_search(new TextEditingController(this)),
      m_amount(new TextEditingController(QStringLiteral("1"), this)),
      m_searchFocus(new FocusNode(this)),
      m_productsFocus(new FocusNode(this)),
      m_screenFocus(new FocusNode(this))
{ }

// ---- loading a slot ----

QCoro::Task<void> InvoiceController::onStartTable(TableModel table, QPointer<QWidget> context)
{
    // Taken before the first suspension: afterwards a null `context` could mean either that no
    // page was given or that the page was destroyed during the load, and only the second must
    // block the update.
    const bool forPage = !context.isNull();
    QPointer<Route> spinner = openLoadingDialog();
    std::optional<Orcamento> order;
    std::exception_ptr failure;
    try {
        order = co_await InvoiceRepository::getInvoiceByTable(table);
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the exception is kept here and
        // reported after the block.
        failure = std::current_exception();
    }
    if (failure) {
        qDebug().noquote() << QStringLiteral("[onStartTable]>> slot ")
                + QString::number(table.number) + QStringLiteral(" not loaded");
        LoadingWrapperOptions options;
        options.titleMessage = QStringLiteral("Não foi possivel carregar o orçamento");
        // The failure is awaited before the spinner is closed, and the return that follows leaves
        // the shared slot state untouched.
        co_await routeFailure(failure, std::move(options));
        closeLoadingDialog(spinner);
        co_return;
    }
    TableModel::Changes changes;
    changes.invoice = order;
    changes.status = invoiceStatus(order);
    // A number of 1 or more is kept. Otherwise the slot takes its order's id: number 0 with order
    // 57 gives 57, and with no order there is no number to set.
    changes.number = table.number >= 1 ? std::optional<qint64>(table.number)
                                       : (order ? order->id : std::nullopt);
    if (order && order->valorLiquido)
        changes.total = *order->valorLiquido;
    // A page that went meanwhile has cleared the shared state: leave it so.
    if (!forPage || context)
        generalInvoiceNotifier().updateTable(table.copyWith(changes));
    // The spinner goes whatever became of the page: it is closed by identity.
    closeLoadingDialog(spinner);
}

// ---- sending ----

void InvoiceController::onConfirmProducts(TableModel table, bool closeOnDone)
{
    // Checked here, before the task is detached, so the user gets the warning at once.
    // confirmProducts repeats the check without a message for callers that await it directly.
    if (localProducts().productList().isEmpty()) {
        kDefaultSnackBar(SnackbarKind::Warning, QStringLiteral("O Pedido informado é invalido"),
            QStringLiteral("Nenhum produto selecionado"));
        return;
    }
    detach(confirmProducts(std::move(table), closeOnDone));
}

QCoro::Task<void> InvoiceController::confirmProducts(TableModel table, bool closeOnDone)
{
    if (localProducts().productList().isEmpty())
        co_return;
    // Shared with send(), which sets it to false when only the production step fails. It starts as
    // true so that a send that never reaches that step raises no warning.
    auto productionConfirmed = std::make_shared<bool>(true);
    // The lambda is not a coroutine itself: it only calls send(), whose by-value parameters live
    // in its own frame. The running task therefore does not depend on the lambda's captures
    // staying alive.
    std::function<QCoro::Task<std::optional<Orcamento>>()> action
        = [table, productionConfirmed]() -> QCoro::Task<std::optional<Orcamento>> {
        return send(table, productionConfirmed);
    };
    // The page to leave is the one on screen now.
    QPointer<QWidget> page = invoiceContext();
    // `page` is a QPointer, so if the page is destroyed during the send it reads as null here,
    // pageRouteOf gives null and no route is removed.
    std::function<void(const std::optional<Orcamento> &)> onDone
        = [table, closeOnDone, page](const std::optional<Orcamento> &order) {
              invoiceProductNotifier().changeProductListTab(false);
              TableModel::Changes changes;
              changes.invoice = order;
              changes.status = order ? TableStatus::busy : TableStatus::open;
              generalInvoiceNotifier().updateTable(table.copyWith(changes));
              localProducts().clearProductList();
              // A counter sale stays on its page even with closeOnDone; only other slots are left
              // after the send.
              if (!table.isCounterSale() && closeOnDone) {
                  if (Route *route = pageRouteOf(page))
                      route->navigator()->remove(route);
              }
          };
    LoadingWrapperOptions options;
    options.titleMessage = QStringLiteral("Não foi possivel enviar os itens");
    // Two levels of optional: the outer one tells whether the wrapper delivered a result, the
    // inner one is the order, which may be absent. The production warning depends on the outer
    // level only.
    const std::optional<std::optional<Orcamento>> done
        = co_await loadingWrapper<std::optional<Orcamento>>(
            std::move(action), std::move(options), std::move(onDone));
    if (done && !*productionConfirmed)
        kDefaultSnackBar(SnackbarKind::Warning,
            QStringLiteral("Itens enviados, mas a produção não foi confirmada"));
}

// Runs in three steps: find or create the order, post the items, confirm production. A failure in
// the first two reloads the server's order and is then rethrown; one in the last only clears the
// flag, since the items are already accepted.
QCoro::Task<std::optional<Orcamento>> InvoiceController::send(
    TableModel table, std::shared_ptr<bool> productionConfirmed)
{
    std::optional<Orcamento> order = table.invoice;
    std::exception_ptr failure;
    if (!order) {
        try {
            order = co_await InvoiceRepository::getInvoiceByTable(table, { .createOnNull = true });
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        // The order may have been created all the same (its reply lost on the way).
        co_await showServerOrder(table);
        std::rethrow_exception(failure);
    }

    // A copy of the list, because the callbacks below change the pending list while these items
    // are being posted.
    const QList<PendingItem> items = localProducts().productList();
    const int total = int(items.size());
    // Held by shared_ptr so that the callback and the failure text below read the same count.
    auto sent = std::make_shared<int>(0);
    // Each item leaves the pending list as soon as the server took it, so a retry after a
    // failure sends only the others.
    std::function<void(const PendingItem &)> accepted = [sent](const PendingItem &) {
        if (!localProducts().productList().isEmpty())
            localProducts().removeProduct(0);
        ++*sent;
    };
    // The item whose post got no reply stays pending (first in the list), marked so that the next
    // send does not post it again when the server took it after all.
    std::function<void(const PendingItem &, const QDateTime &)> unanswered
        = [](const PendingItem &, const QDateTime &at) {
              if (localProducts().productList().isEmpty())
                  return;
              PendingItem first = localProducts().productList().first();
              first.postedWithoutReply = at;
              localProducts().updateItemByIndex(0, std::move(first));
          };
    // Carries the order found or created above, so both the post and the reload after a failure
    // work with it even when `table` came without one.
    TableModel withOrder = table.copyWith({ .invoice = order });
    try {
        // The order the items went to (created there when none was found before).
        order = co_await InvoiceRepository::addItemList(items, withOrder, accepted, unanswered);
    } catch (const ErrorMapError &error) {
        // Only this error type is reworded with the accepted count, so its handler must stay ahead
        // of the catch-all, which passes other exceptions on unchanged.
        failure = std::make_exception_ptr(postFailure(error, *sent, total));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Reloaded before the rethrow so that items accepted before the failure show on screen by
        // the time the caller gets the error.
        co_await showServerOrder(withOrder);
        std::rethrow_exception(failure);
    }

    if (order) {
        try {
            co_await InvoiceRepository::confirmProduction(*order);
        } catch (const std::exception &error) {
            qDebug().noquote() << QStringLiteral("[_onConfirm]>> ")
                    + QString::fromUtf8(error.what())
                    + QStringLiteral(" error on confirm production");
            *productionConfirmed = false;
        }
    }
    co_return order;
}

QCoro::Task<void> InvoiceController::showServerOrder(TableModel table)
{
    std::optional<Orcamento> order;
    try {
        // A failed reload is logged and swallowed: send() calls this while holding its own
        // failure, and an exception from here would replace the one the user should see.
        order = co_await InvoiceRepository::getInvoiceByTable(table);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[_onConfirm]>> order of slot ")
                + QString::number(table.number) + QStringLiteral(" not reloaded");
        co_return;
    }
    // Read after the await, so the comparison is with the slot shown now, not the one shown when
    // the reload began.
    const std::optional<TableModel> &shown = generalInvoiceNotifier().table();
    // For a counter sale the type alone decides. Its number is no stable key, as onStartTable may
    // replace it with the order's id; other slots must match by number too.
    const bool sameSlot = shown && shown->invoiceType == table.invoiceType
        && (table.isCounterSale() || shown->number == table.number);
    if (!order || !sameSlot)
        co_return;
    TableModel::Changes changes;
    changes.invoice = order;
    changes.status = invoiceStatus(order);
    if (order->valorLiquido)
        changes.total = *order->valorLiquido;
    // Built from the slot on screen rather than from `table`, so changes made to it during the
    // reload are kept.
    generalInvoiceNotifier().updateTable(shown->copyWith(changes));
    // The sent list fetches its items again, whether or not the order record changed.
    invoiceProductNotifier().changeProductListTab(invoiceProductNotifier().pendingTab());
}

// ---- clearing and leaving ----

void InvoiceController::onClearProducts()
{
    detach(clearProducts());
}

// Returns the answer so that an awaiting caller can tell a cleared list from a declined question.
QCoro::Task<bool> InvoiceController::clearProducts()
{
    const bool confirmed = co_await confirm(
        QStringLiteral("Limpar Itens?"), QStringLiteral("Atenção todos os itens serão removidos"));
    if (confirmed)
        localProducts().clearProductList();
    co_return confirmed;
}

void InvoiceController::onExit(QPointer<QWidget> context)
{
    detach(exit(std::move(context)));
}

QCoro::Task<void> InvoiceController::exit(QPointer<QWidget> context)
{
    // With nothing pending the page is left without a question. Otherwise declining keeps both the
    // items and the page, and confirming empties the list before leaving.
    const qsizetype pending = localProducts().productList().size();
    if (pending > 0) {
        const bool confirmed = co_await confirm(QStringLiteral("Sair da Mesa?"),
            QStringLiteral("A mesa atual possui ") + QString::number(pending)
                + QStringLiteral(" produtos, ao sair os itens serão perdido."));
        if (!confirmed)
            co_return;
        localProducts().clearProductList();
    }
    // `context` is looked up only after the question, so a page that went away while the dialog
    // was open leads to no removal.
    if (Route *route = pageRouteOf(context))
        route->navigator()->remove(route);
}

// Without an order the note goes only into the shared state and nothing is sent. With one, the
// write is awaited and its exceptions pass to the caller.
QCoro::Task<void> InvoiceController::onStoreObservation(TableModel slot, QString text)
{
    if (!slot.invoice)
        generalInvoiceNotifier().updateObservacoes(text);
    else
        co_await InvoiceRepository::updateInvoiceObservation(slot.invoice, text);
}

} // namespace vn
