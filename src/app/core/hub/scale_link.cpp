// The scale connection: the hub of the scale service, the weight request and the weights it sends.
#include "app/core/hub/scale_link.h"

#include "app/core/storage/memory.h"
#include "app/core/storage/runtime_settings.h"
#include "app/core/streams/scale_stream.h"
#include "shared/core/detach.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QDebug>

#include <cmath>

namespace vn {

namespace {

const QString kHubPath = QStringLiteral("/balancaHub");
const QString kWeightTarget = QStringLiteral("CapturaPeso");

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
    // An empty list, like a missing or null "peso" below, reads as a weight of 0; a value of the
    // wrong type yields none, and the call is dropped.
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
    // NaN < 0 is false, so the sign test alone would let NaN through.
    if (!std::isfinite(value) || value < 0) {
        logWeight(QStringLiteral("peso is not a finite weight of at least 0"));
        return std::nullopt;
    }
    return value;
}

// The invocation's result is discarded: the weight comes as a separate call from the server to the
// same target name, which ends in handleReceivedMessage(). A QCoro task runs at once up to its
// first suspension, so the hub requestWeight() has just checked is still there when invoke() is
// called.
QCoro::Task<void> askForWeight(QPointer<HubConnection> hub)
{
    try {
        co_await hub->invoke(kWeightTarget);
    } catch (const Error &e) {
        qDebug().noquote() << QStringLiteral("[onGetWeight]>> ") + e.text();
    }
}

} // namespace

QString ScaleLink::defaultAddress()
{
    return QStringLiteral("http://127.0.0.1:5050");
}

QCoro::Task<HubConnection *> ScaleLink::preparedConnection()
{
    const BoxValue stored = co_await Memory1::read(Keys::balanceConnectionUrl);
    const QString address = stored.as<QString>().value_or(defaultAddress());
    const QUrl url(address + kHubPath);
    if (!m_connection || m_connection->url() != url) {
        if (m_connection) {
            // The old link is closed at once, while the object lives on until the event loop
            // deletes it, since a suspended connectNow() or start() may still refer to it.
            m_connection->stop();
            m_connection->deleteLater();
        }
        m_connection = new HubConnection(url, m_options, this);
    }
    // Handlers add up, so a second registration on a reused connection would deliver each weight
    // twice.
    if (!m_connection->hasHandlers(kWeightTarget))
        m_connection->on(
            kWeightTarget, [this](const Json &arguments) { handleReceivedMessage(arguments); });
    co_return m_connection.data();
}

QCoro::Task<void> ScaleLink::setup()
{
    co_await preparedConnection();
    detach(start());
}

QCoro::Task<bool> ScaleLink::connectNow()
{
    HubConnection *const prepared = co_await preparedConnection();
    // The connection can be replaced and deleted while this coroutine is suspended, so the pointer
    // is tested again after each wait.
    const QPointer<HubConnection> hub(prepared);
    // A link between reconnection tries is tried now rather than at its next try.
    if (hub && hub->state() == HubConnectionState::Reconnecting)
        hub->stop();
    if (hub && hub->state() == HubConnectionState::Disconnected)
        co_await start();
    // Another start is under way (the order page's): its end is the answer.
    while (hub && hub->state() == HubConnectionState::Connecting) {
        // The wait is one second longer than the attempt's own limit, 16 s with the default 15 s,
        // so the attempt normally reports its timeout first. The loop then reads the state again,
        // as a change need not be the final one.
        const auto changed = co_await qCoro(hub.data(), &HubConnection::stateChanged,
            hub->options().startTimeout + std::chrono::seconds(1));
        if (!changed)
            break;
    }
    co_return hub && hub->isConnected();
}

QCoro::Task<void> ScaleLink::start()
{
    QPointer<HubConnection> hub = m_connection;
    if (!hub)
        co_return;
    // A failure ends here, so connectNow() learns the outcome from the connection state and not
    // from an exception.
    try {
        co_await hub->start();
    } catch (const Error &e) {
        qDebug().noquote() << QStringLiteral(
                                  "[_startHubConnection]>>Error starting SignalR connection: ")
                + e.text();
    }
}

void ScaleLink::stop()
{
    if (m_connection)
        m_connection->stop();
}

bool ScaleLink::requestWeight(QPointer<QObject> sale)
{
    if (!m_connection || !m_connection->isConnected())
        return false;
    // Set before the request goes out, so that the answer finds its sale. A newer request takes
    // the weights over from the previous sale.
    m_weighingSale = sale;
    detach(askForWeight(m_connection));
    return true;
}

void ScaleLink::endWeighing(const QObject *sale)
{
    // The comparison keeps a converter that closes late from ending the weighing another sale has
    // begun since.
    if (m_weighingSale == sale)
        m_weighingSale = nullptr;
}

void ScaleLink::handleReceivedMessage(const Json &arguments)
{
    const std::optional<double> weight = weightOf(arguments);
    if (!weight)
        return;
    if (!m_weighingSale) {
        logWeight(QStringLiteral("no sale asked for this weight: dropped"));
        return;
    }
    // The weight as the scale gave it, to the quantity decimals: 0.735 reads 0,73 with two.
    scaleStream().notify(m_weighingSale,
        QString::number(*weight, 'f', runtimeSettings().casasDecimaisQuantidade)
            .replace(u'.', u','));
}

ScaleLink &scaleLink()
{
    // The application object becomes the parent, so it has to exist before the first call.
    static auto *link = new ScaleLink(QCoreApplication::instance());
    return *link;
}

} // namespace vn
