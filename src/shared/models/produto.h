#pragma once

// A product of the stock module. Only goods types 1 and 10 not hidden from external
// applications are offered for sale.

#include "shared/json/json.h"
#include "shared/money/decimal.h"

#include <QList>
#include <QString>

#include <optional>

namespace vn {

struct Produto
{
    std::optional<qint64> id {};
    std::optional<QString> codigoBarra {};
    std::optional<QString> descricao {};
    std::optional<Decimal> estoque {};
    std::optional<Decimal> estoqueMinimo {};
    std::optional<Decimal> estoqueInicial {};
    std::optional<QString> dataValidade {};
    std::optional<bool> inativo {};
    std::optional<QString> ncm {};
    std::optional<QString> cest {};
    std::optional<Decimal> margemLucro {};
    std::optional<Decimal> valorCompra {};
    std::optional<Decimal> percentualCusto {};
    std::optional<Decimal> valorCusto {};
    std::optional<Decimal> valorVenda {};
    std::optional<bool> naoControlarEstoque {};
    std::optional<qint64> modalidadeBC {};
    std::optional<qint64> modalidadeBCST {};
    std::optional<qint64> origem {};
    std::optional<QString> cstPisEnt {};
    std::optional<QString> cstPisSai {};
    std::optional<Decimal> aliqPisDif {};
    std::optional<QString> cstCofinsEnt {};
    std::optional<QString> cstCofinsSai {};
    std::optional<Decimal> aliqCofinsDif {};
    std::optional<bool> naoVendavel {};
    std::optional<Decimal> comissaoVista {};
    std::optional<Decimal> comissaoPrazo {};
    std::optional<qint64> balancaTeclado {};
    std::optional<qint64> balancaTecla {};
    std::optional<qint64> tipoMercadoria {};
    std::optional<qint64> tipoEstoque {};
    std::optional<Decimal> percentualMVA {};
    std::optional<Decimal> pesoBruto {};
    std::optional<Decimal> pesoLiquido {};
    std::optional<Decimal> aliquotaInterna {};
    std::optional<bool> balancaCapturaAutomatica {};
    std::optional<QString> anpCodigo {};
    std::optional<QString> anpDescricao {};
    std::optional<Decimal> estoqueReservado {};
    std::optional<bool> exigirSelecaoTecnico {};
    std::optional<bool> naoPermiteDesconto {};
    std::optional<Decimal> descontoMaximo {};
    std::optional<Decimal> atacadoQuantidade {};
    std::optional<Decimal> atacadoValor {};
    std::optional<qint64> unidadeId {};
    std::optional<qint64> balancaId {};
    std::optional<qint64> fornecedorId {};
    std::optional<qint64> tributoId {};
    std::optional<qint64> grupoId {};
    std::optional<qint64> subgrupoId {};
    std::optional<qint64> fabricanteId {};
    std::optional<qint64> familiaId {};
    std::optional<qint64> msgFiscalId {};
    std::optional<qint64> imagemId {};
    std::optional<qint64> marcaId {};
    std::optional<qint64> perfilImpressaoId {};
    std::optional<bool> desabilitarTaxaServico {};
    std::optional<QString> observacao {};
    std::optional<QString> codigoReferencia {};
    std::optional<QString> imagemGuid {};
    std::optional<bool> habilitarEstoqueMultiempresa {};
    std::optional<bool> producaoAutomatica {};
    std::optional<QString> localizacao {};
    std::optional<Decimal> valorTaxaEntrega {};
    std::optional<Decimal> estoqueEmpresaReferencial {};
    std::optional<Decimal> valorPromocaoReferencial {};
    std::optional<QString> token {};
    std::optional<QString> codigoGeral {};
    std::optional<Decimal> percentualGlp {};
    std::optional<Decimal> percentualGnn {};
    std::optional<Decimal> percentualGni {};
    std::optional<Decimal> valorPartida {};
    std::optional<Decimal> aliqAdremIcmsRet {};
    std::optional<bool> naoExibirAplicativosExternos {};
    std::optional<bool> exigeEntrega {};

    static QString typeName() { return QStringLiteral("Produto"); }
    static Produto fromJson(const vn::Json &json);
    vn::Json toJson() const;

    // The same product at another sale price; a null price keeps the current one.
    Produto copyWith(std::optional<Decimal> valorVenda) const;
};

// The result of the product lookup by code: the product under the reply item's "produto" and
// the item's reference quantity and unit price (any JSON number, null when absent). The order
// screen sells `quantidadeReferencia` times the typed quantity at `valorUnitarioReferencia`
// when both are greater than zero.
struct BarcodeProductLookup
{
    Produto produto {};
    std::optional<Decimal> quantidadeReferencia {};
    std::optional<Decimal> valorUnitarioReferencia {};
};

} // namespace vn
