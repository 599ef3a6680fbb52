/*
 * Holds an account and its billing settings as optional values that convert to and from JSON, with
 * no defaults applied here.
 */
#pragma once

// A cash or bank account.

#include "shared/json/json.h"
#include "shared/money/decimal.h"

#include <QList>
#include <QString>

#include <optional>

namespace vn {

struct ContaCorrente
{
    std::optional<qint64> id {};
    std::optional<QString> descricao {};
    std::optional<qint64> tipoConta {};
    std::optional<Decimal> saldo {};
    std::optional<QString> banco {};
    // Branch and account codes are text, so leading zeros survive: "0012" stays "0012", where a
    // qint64 would hold 12.
    std::optional<QString> agencia {};
    std::optional<QString> agenciaDv {};
    std::optional<QString> conta {};
    std::optional<QString> contaDv {};
    std::optional<QString> cedente {};
    std::optional<QString> cedenteDv {};
    std::optional<QString> carteira {};
    std::optional<QString> carteiraVariacao {};
    std::optional<QString> tipoCarteira {};
    std::optional<qint64> formaCadastramento {};
    std::optional<QString> ultimoNossoNumero {};
    std::optional<QString> diretorioRemessa {};
    // Three states: true, false and not set. A plain `if` on the optional tests only whether a
    // value is present, so a held false passes it; read the value itself to decide.
    std::optional<bool> protestarAposVencimento {};
    std::optional<qint64> diasProtesto {};
    std::optional<qint64> layoutRemessa {};
    std::optional<Decimal> boletoJuros {};
    std::optional<Decimal> boletoMulta {};
    std::optional<qint64> boletoCarencia {};
    std::optional<QString> boletoInstrucao {};
    std::optional<QString> boletoLocalPagamento {};
    std::optional<QString> boletoAceite {};
    std::optional<qint64> boletoTipoProtesto {};
    std::optional<QString> codigoConvenio {};

    static QString typeName() { return QStringLiteral("ContaCorrente"); }
    static ContaCorrente fromJson(const vn::Json &json);
    vn::Json toJson() const;
};

} // namespace vn
