#pragma once

#include <QList>
#include <QString>

namespace vn {

// The keys of the default box "defaultDb": settings and the state of the current login. Each is
// stored under "Keys." followed by its name (Keys::updateDelay as "Keys.updateDelay"). The order
// carries no meaning; the defaults are applied by each reader.
enum class Keys {
    // Login state
    configured,
    companyId,
    employeeId,
    employeeName,
    employeeIdAccountId,
    currentFastCashId,
    // Display and behaviour
    isDarkThemeMode,
    updateDelay,
    totalTables,
    isFixedCardAmount,
    totalCards,
    displayCustomerNameOnTable,
    confirmCloseInvoice,
    hasPriceConversion,
    hasPriceConversionAmountFocus,
    tipoControlePedido,
    tipoControlePedidoPadrao,
    imageRoute,
    // Printing
    defaultPrinter,
    memoryPrinter,
    mostrarDialogoInfoNfce,
    impressoraMargemDireita,
    impressoraMargemEsquerda,
    impressoraMargemTopo,
    // Scale
    balanceConnectionUrl,
    balanceBrand,
    balanceModel,
    balancePort,
    balanceSpeed,
    balanceTimeout,
    balanceAutoCapture,
    // Copies of the server configuration, written at every login
    habilitarControlePedido,
    vendaHabilitarMesa,
    vendaHabilitarComanda,
    vendaHabilitarFicha,
    habilitarEmissaoNFCe,
    exigirEmissaoNFCe,
    casasDecimaisValor,
    casasDecimaisQuantidade,
    tempoEsperaPesquisaProduto,
    pedidoTaxaServico,
    clientePadraoId,
    clientePadraoRazaoSocial,
};

// Every value of Keys, in declaration order.
const QList<Keys> &allKeys();
// "updateDelay"
QString keyName(Keys key);
// "Keys.updateDelay": the key in the box.
QString storedKey(Keys key);

} // namespace vn
