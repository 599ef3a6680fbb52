// The scale connection: the hub of the scale service, the weight request and the weights it sends.
#include "app/core/storage/memory.h"
#include "app/core/streams/scale_stream.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/invoice/invoice_controller.h"
#include "shared/core/detach.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QDebug>

#include <cmath>

namespace vn {

namespace {

const QString kHubPath = QStringLiteral("/balancaHub");
const QString kWeightTarget = QStringLiteral("CapturaPeso");

QPointer<HubConnection> g_connection;
HubOptions g_options;
// The sale that asked for the weights the scale sends now: the price converter that is weighing.
QPointer<QObject> g_weighingSale;

void logWeight(const QString &text)
{
    qDebug().noquote() << QStringLiteral("[handleReceivedMessage]>> ") + text;
}

// The weight of a "CapturaPeso" call, when it is one the amount text may take.
std::optional<double> weightOf(const Json &arguments)
{
    if (!arguments.is_array()) {
        logWeight(QStringLiteral("arguments are not a list"));
        return std::nullopt;
    }
    if (arguments.empty())
        return 0.0;
    const Json &first = arguments.front();
    if (!first.is_object()) {
        logWeight(QStringLiteral("first argument is not an object"));
        return std::nullopt;
    }
    const auto peso = first.find("peso");
    if (peso == first.end() || peso->is_null())
        return 0.0;
    if (!peso->is_number()) {
        logWeight(QStringLiteral("peso is not a number"));
        return std::nullopt;
    }
    const double value = peso->get<double>();
    if (!std::isfinite(value) || value < 0) {
        logWeight(QStringLiteral("peso is not a finite weight of at least 0"));
        return std::nullopt;
    }
    return value;
}

QCoro::Task<void> requestWeight(QPointer<HubConnection> hub)
{
    try {
        co_await hub->invoke(kWeightTarget);
    } catch (const Error &e) {
        qDebug().noquote() << QStringLiteral("[onGetWeight]>> ") + e.text();
    }
}

// The connection for the stored address, built anew when the address changed, with the weight
// handler registered once. (A plain pointer: g++ 12 may destroy the discarded result of an awaited
// call twice.)
QCoro::Task<HubConnection *> preparedConnection()
{
    const BoxValue stored = co_await Memory1::read(Keys::balanceConnectionUrl);
    const QString address = stored.as<QString>().value_or(InvoiceController::defaultScaleAddress());
    const QUrl url(address + kHubPath);
    if (!g_connection || g_connection->url() != url) {
        if (g_connection) {
            g_connection->stop();
            g_connection->deleteLater();
        }
        g_connection = new HubConnection(url, g_options, QCoreApplication::instance());
    }
    if (!g_connection->hasHandlers(kWeightTarget))
        g_connection->on(kWeightTarget, &InvoiceController::handleReceivedMessage);
    co_return g_connection.data();
}

} // namespace

QString InvoiceController::defaultScaleAddress()
{
    return QStringLiteral("http://127.0.0.1:5050");
}

HubConnection *InvoiceController::scaleConnection()
{
    return g_connection;
}

void InvoiceController::setScaleHubOptions(HubOptions options)
{
    g_options = std::move(options);
}

QCoro::Task<void> InvoiceController::setupConnection()
{
    co_await preparedConnection();
    detach(startHubConnection());
}

QCoro::Task<bool> InvoiceController::connectScale()
{
    HubConnection *const prepared = co_await preparedConnection();
    const QPointer<HubConnection> hub(prepared);
    // A link between reconnection tries is tried now rather than at its next try.
    if (hub && hub->state() == HubConnectionState::Reconnecting)
        hub->stop();
    if (hub && hub->state() == HubConnectionState::Disconnected)
        co_await startHubConnection();
    // Another start is under way (the order page's): its end is the answer.
    while (hub && hub->state() == HubConnectionState::Connecting) {
        const auto changed = co_await qCoro(hub.data(), &HubConnection::stateChanged,
            hub->options().startTimeout + std::chrono::seconds(1));
        if (!changed)
            break;
    }
    co_return hub && hub->isConnected();
}

QCoro::Task<void> InvoiceController::startHubConnection()
{
    QPointer<HubConnection> hub = g_connection;
    if (!hub)
        co_return;
    try {
        co_await hub->start();
    } catch (const Error &e) {
        qDebug().noquote() << QStringLiteral(
                                  "[_startHubConnection]>>Error starting SignalR connection: ")
                + e.text();
    }
}

void InvoiceController::stopHubConnection()
{
    if (g_connection)
        g_connection->stop();
}

bool InvoiceController::onGetWeight(QPointer<QWidget> context, QPointer<QObject> sale)
{
    if (!g_connection || !g_connection->isConnected()) {
        detach(kShowOverlaySnackBar(context, QStringLiteral("Nenhuma balanca conectada")));
        return false;
    }
    g_weighingSale = sale;
    detach(requestWeight(g_connection));
    return true;
}

void InvoiceController::endWeighing(const QObject *sale)
{
    if (g_weighingSale == sale)
        g_weighingSale = nullptr;
}

void InvoiceController::handleReceivedMessage(const Json &arguments)
{
    const std::optional<double> weight = weightOf(arguments);
    if (!weight)
        return;
    if (!g_weighingSale) {
        logWeight(QStringLiteral("no sale asked for this weight: dropped"));
        return;
    }
    // The weight as the scale gave it, to the quantity decimals: 0.735 reads 0,73 with two.
    amountController().setText(
        QString::number(*weight, 'f', globalNotifier().casasDecimaisQuantidade)
            .replace(u'.', u','));
    scaleStream().notify();
}

} // namespace vn
