#pragma once

// Records the terminal only reads: a payment of an order, a cash-desk period, a payment title
// (`codigoPdv` and `gerenciadorTef` are open values) and the print setting of a report.

#include "shared/json/json.h"
#include "shared/money/decimal.h"

#include <QList>
#include <QString>

#include <optional>

namespace vn {

// One payment of an order.
struct OrcamentoPag
{
    std::optional<qint64> id {};
    std::optional<qint64> orcamentoId {};
    std::optional<qint64> sequencia {};
    std::optional<QString> vencimento {};
    std::optional<Decimal> valorPago {};
    std::optional<Decimal> valorInformado {};
    std::optional<qint64> tituloId {};
    std::optional<qint64> receberId {};
    std::optional<qint64> funcionarioId {};
    std::optional<qint64> valeCreditoId {};
    std::optional<qint64> orcamentoOrigemId {};
    std::optional<qint64> bandeiraCartaoId {};
    std::optional<QString> codigoAutCartao {};
    std::optional<QString> codigoUnicoPagamentoParcial {};
    std::optional<qint64> parcelasCartao {};
    std::optional<QString> observacoesCartao {};

    static QString typeName() { return QStringLiteral("OrcamentoPag"); }
    static OrcamentoPag fromJson(const vn::Json &json);
    vn::Json toJson() const;
};

// One cash-desk period of an employee on a cash account, with its totals.
struct Movimento
{
    std::optional<qint64> id {};
    std::optional<QString> dataAbertura {};
    std::optional<QString> horaAbertura {};
    std::optional<Decimal> valorAbertura {};
    std::optional<QString> dataFechamento {};
    std::optional<QString> horaFechamento {};
    std::optional<qint64> situacao {};
    std::optional<QString> codigoRetaguarda {};
    std::optional<Decimal> totalEntrada {};
    std::optional<Decimal> totalSaida {};
    std::optional<Decimal> saldo {};
    std::optional<Decimal> saldoFisico {};
    std::optional<Decimal> valorConferencia {};
    std::optional<Decimal> valorDiferenca {};
    std::optional<qint64> contaCorrenteId {};
    std::optional<qint64> empresaId {};
    std::optional<qint64> funcionarioAberturaId {};
    std::optional<qint64> funcionarioFechamentoId {};
    std::optional<Decimal> valorFechamento {};

    static QString typeName() { return QStringLiteral("Movimento"); }
    static Movimento fromJson(const vn::Json &json);
    vn::Json toJson() const;
};

// A payment title (means of payment). `tipoTitulo` n is TituloTipoTitulo value n - 1.
struct Titulo
{
    std::optional<qint64> id {};
    std::optional<QString> descricao {};
    vn::Json codigoPdv {};
    vn::Json gerenciadorTef {};
    std::optional<bool> inativo {};
    std::optional<qint64> tipoNfe {};
    std::optional<qint64> contaCorrenteId {};
    std::optional<qint64> tipoRecebimento {};
    std::optional<qint64> tipoTitulo {};
    std::optional<bool> exigirEmissaoNFCe {};
    std::optional<bool> gerarParcelas {};

    static QString typeName() { return QStringLiteral("Titulo"); }
    static Titulo fromJson(const vn::Json &json);
    vn::Json toJson() const;
};

// The print setting of one report ("Pedido.PED0001").
struct ConfiguracaoRelatorioItem
{
    std::optional<qint64> id {};
    std::optional<QString> codigoRelatorio {};
    std::optional<qint64> copias {};
    std::optional<qint64> destinoImpressao {};
    std::optional<QString> impressoraPadrao {};
    std::optional<qint64> configuracaoRelatorioId {};
    std::optional<bool> exibirConfigImpressao {};
    std::optional<QString> descricaoRelatorio {};

    static QString typeName() { return QStringLiteral("ConfiguracaoRelatorioItem"); }
    static ConfiguracaoRelatorioItem fromJson(const vn::Json &json);
    vn::Json toJson() const;
};

} // namespace vn
