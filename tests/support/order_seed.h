#pragma once

#include "backoffice/state.h"

#include <QList>
#include <QString>

#include <utility>

namespace vn::test {

// An order put straight into the back-office's state, with its items and payments; the server
// computes its totals as it does for orders the terminal sends.
struct OrderSeed
{
    int tipoPedido = 5;
    qint64 numeroMesa = 0; // written padded ("005"); none for a counter sale
    QList<std::pair<double, double>> items {}; // unit price, quantity
    QList<std::pair<qint64, double>> payments {}; // title id, value
    int situacao = 1;
    int situacaoBloqueio = 1;
    qint64 clienteId = 1;
    QString clienteNome = QStringLiteral("CONSUMIDOR FINAL");
};

// The new order's id.
qint64 seedOrder(backoffice::State &state, const OrderSeed &seed);

// The stored order of that id (null when there is none).
const backoffice::Json *storedOrder(backoffice::State &state, qint64 id);

} // namespace vn::test
