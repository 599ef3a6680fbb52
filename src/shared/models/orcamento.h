#pragma once

// Order records: the order header, its lines, the add-on catalogue entry and the add-on of a line.
// Every field may be null; money and quantities are exact decimals, read from and written as the
// server's reals. Build by field name:
//     Orcamento order{ .tipoPedido = 5, .numeroMesa = u"007"_s };

#include "shared/json/json.h"
#include "shared/money/decimal.h"

#include <QList>
#include <QString>

#include <optional>

namespace vn {

struct Orcamento
{
    std::optional<qint64> id {};
    std::optional<qint64> empresaId {};
    std::optional<qint64> clienteId {};
    std::optional<qint64> vendedorId {};
    std::optional<qint64> faturadorId {};
    std::optional<QString> dataEmissao {};
    std::optional<QString> horaEmissao {};
    std::optional<QString> dataFaturamento {};
    std::optional<QString> horaFaturamento {};
    std::optional<Decimal> valorProdutos {};
    std::optional<Decimal> valorServicos {};
    std::optional<Decimal> percentualDesconto {};
    std::optional<Decimal> valorDesconto {};
    std::optional<Decimal> descontoItens {};
    std::optional<Decimal> percentualAcrescimo {};
    std::optional<Decimal> valorAcrescimo {};
    std::optional<Decimal> valorBruto {};
    std::optional<Decimal> valorLiquido {};
    std::optional<Decimal> valorPago {};
    std::optional<Decimal> valorIcmsSt {};
    std::optional<QString> entregaLogradouro {};
    std::optional<QString> entregaNumero {};
    std::optional<QString> entregaBairro {};
    std::optional<QString> entregaComplemento {};
    std::optional<QString> entregaUf {}; // key "entregaUF"
    std::optional<qint64> entregaCidadeId {};
    std::optional<qint64> situacao {}; // 1 in progress, 2 billed, 4 closing
    std::optional<bool> clienteSemCadastro {};
    std::optional<QString> clienteNome {};
    std::optional<QString> clienteCnpjCpf {};
    std::optional<bool> impresso {};
    std::optional<QString> numeroMesa {};
    std::optional<qint64> tipoPedido {}; // 2 counter sale, 4 card, 5 table, 6 ticket
    std::optional<QString> observacoes {};
    std::optional<QString> numeroDocFiscal {};
    std::optional<qint64> planoPagamentoId {};
    std::optional<QString> planoPagamento {};
    std::optional<qint64> movimentoId {};
    std::optional<qint64> tipoMovimentacaoId {};
    std::optional<bool> vendaEntrega {};
    std::optional<QString> entregaObservacao {};
    std::optional<QString> entregaTelefoneCliente {};
    std::optional<qint64> situacaoBloqueio {}; // 2 locked for closing
    std::optional<Decimal> taxaServico {};
    std::optional<Decimal> percentualTaxaServico {};
    std::optional<bool> conferido {};
    std::optional<qint64> usuarioFechamentoId {};
    std::optional<Decimal> valorInformado {};
    std::optional<QString> guid {};
    std::optional<QString> clienteGuid {};
    std::optional<bool> cancelado {};
    std::optional<bool> removerTaxaServico {};
    std::optional<qint64> entregaBairroId {};
    std::optional<Decimal> valorTaxaEntrega {};
    std::optional<qint64> romaneioId {};
    std::optional<Decimal> valorTroco {};

    static QString typeName() { return QStringLiteral("Orcamento"); }
    static Orcamento fromJson(const vn::Json &json);
    vn::Json toJson() const;

    // The values copyWith may replace; name only those that change (in this order):
    //     order.copyWith({ .situacaoBloqueio = 2 });
    // A value left out (or nullopt) keeps the order's own.
    struct Changes
    {
        std::optional<qint64> clienteId {};
        std::optional<QString> clienteNome {};
        std::optional<bool> clienteSemCadastro {};
        std::optional<QString> entregaBairro {};
        std::optional<qint64> entregaCidadeId {};
        std::optional<QString> entregaLogradouro {};
        std::optional<QString> entregaNumero {};
        std::optional<QString> entregaTelefoneCliente {};
        std::optional<QString> entregaUf {};
        std::optional<QString> observacoes {};
        std::optional<qint64> situacaoBloqueio {};
        std::optional<qint64> tipoPedido {};
    };
    Orcamento copyWith(const Changes &changes) const;
};

struct OrcamentoItem
{
    std::optional<qint64> id {};
    std::optional<qint64> orcamentoId {};
    std::optional<qint64> sequencia {};
    std::optional<qint64> produtoId {};
    std::optional<qint64> unidadeId {};
    std::optional<QString> descricao {};
    std::optional<Decimal> valorUnitario {};
    std::optional<Decimal> valorDesconto {};
    std::optional<Decimal> descontoVenda {};
    std::optional<Decimal> valorAcrescimo {};
    std::optional<Decimal> quantidade {};
    std::optional<Decimal> valorBruto {};
    std::optional<Decimal> valorLiquido {};
    std::optional<Decimal> precoCusto {};
    std::optional<Decimal> precoCompra {};
    std::optional<Decimal> precoVenda {};
    std::optional<bool> impresso {};
    std::optional<bool> cancelado {};
    std::optional<QString> tipoPreco {};
    std::optional<Decimal> valorIcmsSt {};
    std::optional<Decimal> qtdeDevolvida {};
    std::optional<qint64> funcionarioId {};
    std::optional<QString> data {};
    std::optional<QString> hora {};
    std::optional<QString> observacao {};
    std::optional<Decimal> valorPago {};
    std::optional<Decimal> qtdePago {};
    std::optional<Decimal> qtdeTransferido {};
    std::optional<Decimal> percentualTaxaServico {};
    std::optional<Decimal> valorTaxaServico {};
    std::optional<Decimal> quantidadeSecundaria {};
    std::optional<qint64> unidadeSecundariaId {};
    std::optional<qint64> produtoGradeId {};
    std::optional<Decimal> percentualComissao {};
    std::optional<QString> orcamentoGuid {};
    std::optional<qint64> orcamentoOrigemId {};
    std::optional<Decimal> valorAdicionais {};
    std::optional<Decimal> percentualComissaoProduto {};
    std::optional<qint64> funcionarioCancelamentoId {};
    std::optional<Decimal> quantidadeDevolvida {};
    std::optional<Decimal> quantidadeReservada {};
    std::optional<Decimal> valorInformado {};

    static QString typeName() { return QStringLiteral("OrcamentoItem"); }
    static OrcamentoItem fromJson(const vn::Json &json);
    vn::Json toJson() const;
};

// An add-on (extra) that an order line can carry. It has no equality: where add-ons key a map,
// two records read from two replies are two keys (key such maps by object, not by value).
struct Adicional
{
    std::optional<qint64> id {};
    std::optional<qint64> unidadeId {};
    std::optional<Decimal> valorUnitario {};
    std::optional<bool> inativo {};
    std::optional<QString> descricao {};

    static QString typeName() { return QStringLiteral("Adicional"); }
    static Adicional fromJson(const vn::Json &json);
    vn::Json toJson() const;
};

// One add-on carried by one order line. Unlike the other records every field is required:
// a missing or null key fails the reader. The ids must be JSON integers; the two decimals take
// any JSON number (1 as well as 1.0).
struct OrcamentoItemAdicionalExternal
{
    Adicional adicional {};
    qint64 orcamentoItemId = 0;
    qint64 adicionalId = 0;
    Decimal quantidade {};
    Decimal valorTotal {};
    qint64 id = 0;

    static QString typeName() { return QStringLiteral("OrcamentoItemAdicionalExternal"); }
    static OrcamentoItemAdicionalExternal fromMap(const vn::Json &json);
    // The six keys in order, "adicional" holding the add-on's object.
    vn::Json toMap() const;
    // The JSON text of toMap().
    QString toJson() const;
};

// Encodes as its map (an object), like the other records.
void to_json(vn::Json &json, const OrcamentoItemAdicionalExternal &record);

} // namespace vn
