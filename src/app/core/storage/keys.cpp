/*
 * Maps each setting key to the text it is stored under. One static table pairs the enum values
 * with their names; allKeys copies the keys out once, keyName indexes the table by the enum's
 * numeric value, and storedKey puts the box prefix in front. The table therefore has to list the
 * values in the enum's declaration order, with none left out or repeated.
 */
#include "app/core/storage/keys.h"

#include <utility>

namespace vn {

namespace {

const QList<std::pair<Keys, QString>> &table()
{
    // A row's position must equal its enum value: updateDelay is declared eighth, so its value is
    // 7 and its row is at(7). A key inserted in the middle of the enum alone would give the later
    // keys their neighbour's name and send the last one past the end.
    static const QList<std::pair<Keys, QString>> t {
        { Keys::configured, QStringLiteral("configured") },
        { Keys::companyId, QStringLiteral("companyId") },
        { Keys::employeeId, QStringLiteral("employeeId") },
        { Keys::employeeName, QStringLiteral("employeeName") },
        { Keys::employeeIdAccountId, QStringLiteral("employeeIdAccountId") },
        { Keys::currentFastCashId, QStringLiteral("currentFastCashId") },
        { Keys::isDarkThemeMode, QStringLiteral("isDarkThemeMode") },
        { Keys::updateDelay, QStringLiteral("updateDelay") },
        { Keys::totalTables, QStringLiteral("totalTables") },
        { Keys::isFixedCardAmount, QStringLiteral("isFixedCardAmount") },
        { Keys::totalCards, QStringLiteral("totalCards") },
        { Keys::displayCustomerNameOnTable, QStringLiteral("displayCustomerNameOnTable") },
        { Keys::confirmCloseInvoice, QStringLiteral("confirmCloseInvoice") },
        { Keys::hasPriceConversion, QStringLiteral("hasPriceConversion") },
        { Keys::hasPriceConversionAmountFocus, QStringLiteral("hasPriceConversionAmountFocus") },
        { Keys::tipoControlePedido, QStringLiteral("tipoControlePedido") },
        { Keys::tipoControlePedidoPadrao, QStringLiteral("tipoControlePedidoPadrao") },
        { Keys::imageRoute, QStringLiteral("imageRoute") },
        { Keys::defaultPrinter, QStringLiteral("defaultPrinter") },
        { Keys::memoryPrinter, QStringLiteral("memoryPrinter") },
        { Keys::mostrarDialogoInfoNfce, QStringLiteral("mostrarDialogoInfoNfce") },
        { Keys::impressoraMargemDireita, QStringLiteral("impressoraMargemDireita") },
        { Keys::impressoraMargemEsquerda, QStringLiteral("impressoraMargemEsquerda") },
        { Keys::impressoraMargemTopo, QStringLiteral("impressoraMargemTopo") },
        { Keys::balanceConnectionUrl, QStringLiteral("balanceConnectionUrl") },
        { Keys::balanceBrand, QStringLiteral("balanceBrand") },
        { Keys::balanceModel, QStringLiteral("balanceModel") },
        { Keys::balancePort, QStringLiteral("balancePort") },
        { Keys::balanceSpeed, QStringLiteral("balanceSpeed") },
        { Keys::balanceTimeout, QStringLiteral("balanceTimeout") },
        { Keys::balanceAutoCapture, QStringLiteral("balanceAutoCapture") },
        { Keys::habilitarControlePedido, QStringLiteral("habilitarControlePedido") },
        { Keys::vendaHabilitarMesa, QStringLiteral("vendaHabilitarMesa") },
        { Keys::vendaHabilitarComanda, QStringLiteral("vendaHabilitarComanda") },
        { Keys::vendaHabilitarFicha, QStringLiteral("vendaHabilitarFicha") },
        { Keys::habilitarEmissaoNFCe, QStringLiteral("habilitarEmissaoNFCe") },
        { Keys::exigirEmissaoNFCe, QStringLiteral("exigirEmissaoNFCe") },
        { Keys::casasDecimaisValor, QStringLiteral("casasDecimaisValor") },
        { Keys::casasDecimaisQuantidade, QStringLiteral("casasDecimaisQuantidade") },
        { Keys::tempoEsperaPesquisaProduto, QStringLiteral("tempoEsperaPesquisaProduto") },
        { Keys::pedidoTaxaServico, QStringLiteral("pedidoTaxaServico") },
        { Keys::clientePadraoId, QStringLiteral("clientePadraoId") },
        { Keys::clientePadraoRazaoSocial, QStringLiteral("clientePadraoRazaoSocial") },
    };
    return t;
}

} // namespace

const QList<Keys> &allKeys()
{
    // Filled once, on the first call, so the result has the table's order and callers share one
    // list.
    static const QList<Keys> keys = [] {
        QList<Keys> k;
        for (const auto &[key, name] : table())
            k.append(key);
        return k;
    }();
    return keys;
}

QString keyName(Keys key)
{
    // A direct index, not a search: the key stored in the row is not compared, so a misplaced row
    // would yield a wrong name without an error.
    return table().at(static_cast<int>(key)).second;
}

// The result is what the box holds on disk, so renaming a table entry leaves values saved under
// the old text unread.
QString storedKey(Keys key)
{
    return QStringLiteral("Keys.") + keyName(key);
}

} // namespace vn
