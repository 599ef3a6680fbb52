/*
 * Loads open and closed tables from the server as slots, and reopens, closes or joins them. Reads
 * go through EndPoint, and the orders they return become slots with the help of the slot number
 * functions. Writes build a JSON body and go through post(). Failures reach the caller as
 * exceptions; closeTable() alone inspects them and replaces one kind with its own error.
 */
#include "app/modules/tables/repository/tables_respository.h"

#include "app/core/storage/memory.h"
#include "app/core/utils/end_point.h"
#include "app/core/utils/error_map.h"
#include "app/core/utils/query_value.h"
#include "app/data/slot/order_module.h"
#include "app/modules/tables/repository/slot_numbers.h"
#include "shared/store/box_json.h"

#include <QDebug>
#include <QHash>
#include <QSet>

namespace vn {

namespace {

// Request options are named objects: a braced temporary passed to a coroutine inside co_await is
// destroyed twice by GCC 12.
const VRequestOptions<Orcamento> kOrders { .fromJson = &Orcamento::fromJson };

// Serves twice: it is searched for in the server's message, ignoring case, and repeated in the
// error that closeTable() throws.
const QString kClosingReport = QStringLiteral("relatorio de fechamento não configurado");

// Whether a failure of a close request is the server's word that the closing report is missing.
bool namesMissingClosingReport(std::exception_ptr failure)
{
    // Rethrowing is the way to learn the type behind an exception_ptr. Nothing escapes from here:
    // another type, or a map without a text message, gives false.
    try {
        std::rethrow_exception(failure);
    } catch (const ErrorMapError &error) {
        const auto message = error.map().find("message");
        return message != error.map().end() && message->is_string()
            && QString::fromStdString(message->get<std::string>())
                   .contains(kClosingReport, Qt::CaseInsensitive);
    } catch (...) {
        return false;
    }
}

// Path and body are taken by value because a coroutine keeps its parameters in its own frame,
// where they outlive the suspension; references could dangle.
QCoro::Task<void> post(QString path, vn::Json body)
{
    const VRequestOptions<vn::Json> options { .body = std::move(body) };
    co_await EndPoint(path).post(options);
}

} // namespace

QCoro::Task<QList<TableModel>> TablesRespository::getCurrentTables(int page, int count)
{
    // Skip is page times count, widened to 64 bits before multiplying: page 2 with a count of 50
    // skips 100.
    const QString path = QStringLiteral("/v2/vendas/venda?Situacao=1&TipoPedido=5&Sort=id:asc&Top=")
        + QString::number(count) + QStringLiteral("&Skip=") + QString::number(qint64(page) * count);
    const QList<Orcamento> orders = co_await EndPoint(path).get<Orcamento>(kOrders);
    // Later orders of a number replace earlier ones.
    QHash<qint64, qsizetype> byNumber;
    for (qsizetype i = 0; i < orders.size(); ++i) {
        // The query sorts by id, so among orders with the same number the one with the highest id
        // is kept. Orders with an unreadable number are passed over.
        if (const auto number = slotNumberOf(orders.at(i)))
            byNumber.insert(*number, i);
    }
    QList<TableModel> tables;
    tables.reserve(qMax(count, 0));
    // Each number from 1 to count yields exactly one slot. With a count of 3 and a single order on
    // "002", the result is free, occupied, free; orders numbered outside the range are dropped.
    for (qint64 number = 1; number <= count; ++number) {
        const auto held = byNumber.constFind(number);
        if (held == byNumber.cend()) {
            tables.append(TableModel::free(number, kTableType));
            continue;
        }
        const Orcamento &order = orders.at(*held);
        tables.append(TableModel { .invoice = order,
            .status = openOrderStatus(order),
            .number = number,
            .invoiceType = invoiceTypeOf(order),
            .total = orderTotal(order) });
    }
    co_return tables;
}

QCoro::Task<int> TablesRespository::getOpenTablesNumber()
{
    // The same count as the occupied slots of getCurrentTables(0, 99999), without building them.
    constexpr int kCount = 99999;
    const QString path = QStringLiteral("/v2/vendas/venda?Situacao=1&TipoPedido=5&Sort=id:asc&Top=")
        + QString::number(kCount) + QStringLiteral("&Skip=0");
    const QList<Orcamento> orders = co_await EndPoint(path).get<Orcamento>(kOrders);
    // A set, so that two orders on the same table count once, as they do in getCurrentTables().
    QSet<qint64> occupied;
    for (const Orcamento &order : orders) {
        const auto number = slotNumberOf(order);
        // The same range as the loop of getCurrentTables(), which keeps the two counts equal.
        if (number && *number >= 1 && *number <= kCount)
            occupied.insert(*number);
    }
    co_return int(occupied.size());
}

QCoro::Task<TableModel> TablesRespository::findTable(QString number)
{
    const QString path = QStringLiteral("/vendas/venda?NumeroMesa=") + vn::queryValue(number)
        + QStringLiteral("&Situacao=1&TipoPedido=5");
    const QList<Orcamento> orders = co_await EndPoint(path).get<Orcamento>(kOrders);
    // The query sends the text as given, while the slot needs a number; text that is not a whole
    // number becomes slot 0.
    const qint64 slotNumber = wholeNumber(number).value_or(0);
    if (orders.isEmpty())
        co_return TableModel::free(slotNumber, kTableType);
    const Orcamento &order = orders.first();
    co_return TableModel {
        .invoice = order, .status = openOrderStatus(order), .number = slotNumber
    };
}

QCoro::Task<void> TablesRespository::openTable(TableModel slot)
{
    vn::Json body = vn::Json::object();
    // The body carries the padded number and the path the plain one: for slot 7 they are "007" and
    // "/mobile/7/solicitarReabertura".
    body["numeroMesa"] = padSlotNumber(slot.number).toStdString();
    body["tipoPedido"] = slot.invoiceType ? vn::Json(*slot.invoiceType) : vn::Json();
    co_await post(QStringLiteral("/mobile/") + QString::number(slot.number)
            + QStringLiteral("/solicitarReabertura"),
        std::move(body));
}

// A counter sale is confirmed by its order's id, any other slot is closed by its number. When the
// close fails only for want of the closing report, the error thrown starts with "ignore-", by
// which a caller can tell it from real failures.
QCoro::Task<void> TablesRespository::closeTable(TableModel slot)
{
    if (slot.isCounterSale()) {
        if (!slot.invoice) {
            qDebug().noquote() << QStringLiteral("[closeTable]>> cant confirm null invoice");
            // Ends normally without sending anything, so the caller sees no failure.
            co_return;
        }
        const vn::BoxValue employee = co_await Memory1::read(Keys::employeeId);
        const vn::BoxValue company = co_await Memory1::read(Keys::companyId);
        const vn::Json id = slot.invoice->id ? vn::Json(*slot.invoice->id) : vn::Json();
        vn::Json body = vn::Json::object();
        body["orcamentoId"] = id;
        body["vendedorId"] = vn::boxValueToJson(employee);
        body["empresaId"] = vn::boxValueToJson(company);
        body["planoPagamentoId"] = 1;
        body["tituloId"] = 1;
        const QString orderId
            = slot.invoice->id ? QString::number(*slot.invoice->id) : QStringLiteral("null");
        co_await post(QStringLiteral("/vendas/venda/") + orderId + QStringLiteral("/confirmar"),
            std::move(body));
        co_return;
    }
    const vn::BoxValue company = co_await Memory1::read(Keys::companyId);
    vn::Json body = vn::Json::object();
    body["incluirTaxaServico"] = true;
    body["tipoPedido"] = slot.invoiceType ? vn::Json(*slot.invoiceType) : vn::Json();
    body["numeroMesa"] = padSlotNumber(slot.number).toStdString();
    // Falls back to 1 when no company is stored; the counter sale above has no such fallback and
    // sends the stored value as it is.
    body["empresaId"] = company.isNull() ? vn::Json(1) : vn::boxValueToJson(company);
    // Carries the failure out of the handler, so that it can be examined first and then either
    // replaced or passed on.
    std::exception_ptr failure;
    try {
        co_await post(QStringLiteral("/mobile/") + QString::number(slot.number)
                + QStringLiteral("/solicitarFechamento"),
            std::move(body));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // Only the missing closing report lets the close count as done; any other failure is the
    // caller's to show, and the slot keeps its status.
    if (namesMissingClosingReport(failure))
        throw vn::Error(QStringLiteral("ignore-") + kClosingReport);
    // Throws the stored exception itself, so the caller still gets its original type and details.
    std::rethrow_exception(failure);
}

QCoro::Task<void> TablesRespository::joinTables(TableModel destination, QList<TableModel> sources)
{
    // A free destination has no order to receive the others, so one is created first.
    if (destination.status == TableStatus::open) {
        if (!orderModule().createOrder)
            throw vn::Error(QStringLiteral("the order module is not registered"));
        // Awaited before the join is sent; if the creation throws, no join request goes out.
        co_await orderModule().createOrder(destination);
    }
    const vn::BoxValue company = co_await Memory1::read(Keys::companyId);
    const vn::BoxValue employee = co_await Memory1::read(Keys::employeeId);
    vn::Json origins = vn::Json::array();
    // Sources go out as plain numbers, unpadded. The const view keeps the loop from detaching the
    // list.
    for (const TableModel &source : std::as_const(sources))
        origins.push_back(source.number);
    vn::Json body = vn::Json::object();
    body["tipoPedido"] = destination.invoiceType ? vn::Json(*destination.invoiceType) : vn::Json();
    body["mesaDestino"] = destination.number;
    body["mesasOrigem"] = std::move(origins);
    body["empresaId"] = vn::boxValueToJson(company);
    body["usuarioId"] = vn::boxValueToJson(employee);
    co_await post(QStringLiteral("/vendas/venda/juncaoPedido"), std::move(body));
}

QString TablesRespository::closedQuery(
    int tipoPedido, const std::optional<HistoryFilters> &filters, const HistoryPage &named)
{
    const auto date = [](const std::optional<QDateTime> &moment) -> std::optional<QString> {
        if (!moment || !moment->isValid())
            return std::nullopt;
        // Converted to local time before the day is taken, so a moment close to midnight in
        // another zone yields the user's day.
        return moment->toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    };
    // The number typed into the filter takes precedence over the one that came with the page
    // request.
    const std::optional<QString> number = filters && filters->id ? filters->id : named.tableNumber;
    // The parameters in the order they are sent. Page 2 with a size of 20 gives Top=20 and
    // Skip=40; without a size Top is left out and Skip is 0.
    const QList<std::pair<QString, std::optional<QString>>> entries {
        { QStringLiteral("Situacao"), QStringLiteral("2") },
        { QStringLiteral("TipoPedido"), QString::number(tipoPedido) },
        { QStringLiteral("Sort"), QStringLiteral("id:asc") },
        { QStringLiteral("Top"),
            named.pageSize ? std::optional(QString::number(*named.pageSize)) : std::nullopt },
        { QStringLiteral("Skip"),
            QString::number(qint64(named.page.value_or(0)) * named.pageSize.value_or(0)) },
        { QStringLiteral("NumeroMesa"),
            number ? std::optional(vn::queryValue(*number)) : std::nullopt },
        { QStringLiteral("DataInicial"), date(filters ? filters->dataInicial : std::nullopt) },
        { QStringLiteral("DataFinal"), date(filters ? filters->dataFinal : std::nullopt) },
    };
    QStringList parts;
    // Entries without a value vanish together with their key. With no filter and no page, type 5
    // gives "Situacao=2&TipoPedido=5&Sort=id:asc&Skip=0".
    for (const auto &[key, value] : entries) {
        if (value)
            parts.append(key + QLatin1Char('=') + *value);
    }
    return parts.join(QLatin1Char('&'));
}

QCoro::Task<QList<TableModel>> TablesRespository::getClosedSlots(
    int tipoPedido, std::optional<HistoryFilters> filters, HistoryPage named)
{
    const QString path
        = QStringLiteral("/v2/vendas/venda?") + closedQuery(tipoPedido, filters, named);
    const QList<Orcamento> orders = co_await EndPoint(path).get<Orcamento>(kOrders);
    QList<TableModel> closed;
    closed.reserve(orders.size());
    for (const Orcamento &order : orders) {
        // Status and kind come from what the query asked for, not from the order. The number is
        // read strictly, so a single order with an unreadable numeroMesa fails the whole page.
        closed.append(TableModel { .invoice = order,
            .status = TableStatus::closed,
            .number = strictSlotNumberOf(order),
            .invoiceType = tipoPedido,
            .total = orderTotal(order) });
    }
    co_return closed;
}

QCoro::Task<QList<TableModel>> TablesRespository::getClosedTables(
    std::optional<HistoryFilters> filters, HistoryPage named)
{
    // Not a coroutine itself: it returns the inner task, whose by-value parameters take over the
    // moved filters and page.
    return getClosedSlots(kTableType, std::move(filters), std::move(named));
}

} // namespace vn
