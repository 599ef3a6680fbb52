#pragma once

#include "app/core/hub/hub_connection.h"
#include "shared/json/json.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

namespace vn {

// The program's one link to the scale service's hub, at Keys.balanceConnectionUrl (this machine,
// port 5050, when unset) + "/balancaHub". The weights it is sent go out on scaleStream() as the
// amount text they make, for the sale that asked for them.
class ScaleLink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The scale service's address while Keys.balanceConnectionUrl is unset.
    static QString defaultAddress();

    // The hub connection; null before the first set-up.
    HubConnection *connection() const { return m_connection; }
    // Builds the connection for the stored address when there is none or the address changed,
    // starts it without waiting and registers the weight handler once per connection.
    QCoro::Task<void> setup();
    // Sets the connection up as setup() does, then waits until its connection attempt has ended
    // (a link that is reconnecting is started afresh); true when it is connected.
    QCoro::Task<bool> connectNow();
    // Starts the connection when there is one; a failure is only logged.
    QCoro::Task<void> start();
    // Stops the connection when there is one, without waiting.
    void stop();
    // Asks the scale for a weight: false without a connected hub, true once the request is sent.
    // The weights that follow go to `sale` (the price converter that asked) until it ends its
    // weighing or is gone; with none the request only checks the link and its weight is dropped.
    bool requestWeight(QPointer<QObject> sale);
    // The sale takes no more weights (its converter closed).
    void endWeighing(const QObject *sale);
    // The "CapturaPeso" call of the scale service: for the sale that asked for a weight, the
    // weight of the first element's "peso" (0 when it has none) as an amount text with the
    // quantity decimals, on scaleStream(). A weight nobody asked for, a weight that is not a
    // finite number of at least 0, or arguments that are no list, change nothing (logged).
    void handleReceivedMessage(const Json &arguments);
    // The options of connections built from now on (shorter waits in tests).
    void setHubOptions(HubOptions options) { m_options = std::move(options); }

private:
    // A plain pointer: g++ 12 may destroy the discarded result of an awaited call twice.
    QCoro::Task<HubConnection *> preparedConnection();

    QPointer<HubConnection> m_connection;
    HubOptions m_options;
    // The sale that asked for the weights the scale sends now: the price converter that is
    // weighing.
    QPointer<QObject> m_weighingSale;
};

// The one scale link, created on first use, never closed.
ScaleLink &scaleLink();

} // namespace vn
