#pragma once

// A product of the stock module. Only goods types 1 and 10 not hidden from external
// applications are offered for sale.

#include "shared/json/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace vn {

struct Produto
{
    std::optional<qint64> id {};
    std::optional<QString> codigoBarra {};
    std::optional<QString> descricao {};
    std::optional<double> estoque {};
    std::optional<double> estoqueMinimo {};
    std::optional<double> estoqueInicial {};
    std::optional<QString> dataValidade {};
    std::optional<bool> inativo {};
    std::optional<QString> ncm {};
    std::optional<QString> cest {};
    std::optional<double> margemLucro {};
    std::optional<double> valorCompra {};
    std::optional<double> percentualCusto {};
    std::optional<double> valorCusto {};
    std::optional<double> valorVenda {};
    std::optional<bool> naoControlarEstoque {};
    std::optional<qint64> modalidadeBC {};
    std::optional<qint64> modalidadeBCST {};
    std::optional<qint64> origem {};
    std::optional<QString> cstPisEnt {};
    std::optional<QString> cstPisSai {};
    std::optional<double> aliqPisDif {};
    std::optional<QString> cstCofinsEnt {};
    std::optional<QString> cstCofinsSai {};
    std::optional<double> aliqCofinsDif {};
    std::optional<bool> naoVendavel {};
    std::optional<double> comissaoVista {};
    std::optional<double> comissaoPrazo {};
    std::optional<qint64> balancaTeclado {};
    std::optional<qint64> balancaTecla {};
    std::optional<qint64> tipoMercadoria {};
    std::optional<qint64> tipoEstoque {};
    std::optional<double> percentualMVA {};
    std::optional<double> pesoBruto {};
    std::optional<double> pesoLiquido {};
    std::optional<double> aliquotaInterna {};
    std::optional<bool> balancaCapturaAutomatica {};
    std::optional<QString> anpCodigo {};
    std::optional<QString> anpDescricao {};
    std::optional<double> estoqueReservado {};
    std::optional<bool> exigirSelecaoTecnico {};
    std::optional<bool> naoPermiteDesconto {};
    std::optional<double> descontoMaximo {};
    std::optional<double> atacadoQuantidade {};
    std::optional<double> atacadoValor {};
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
    std::optional<double> valorTaxaEntrega {};
    std::optional<double> estoqueEmpresaReferencial {};
    std::optional<double> valorPromocaoReferencial {};
    std::optional<QString> token {};
    std::optional<QString> codigoGeral {};
    std::optional<double> percentualGlp {};
    std::optional<double> percentualGnn {};
    std::optional<double> percentualGni {};
    std::optional<double> valorPartida {};
    std::optional<double> aliqAdremIcmsRet {};
    std::optional<bool> naoExibirAplicativosExternos {};
    std::optional<bool> exigeEntrega {};

    static QString typeName() { return QStringLiteral("Produto"); }
    static Produto fromJson(const vn::Json &json);
    vn::Json toJson() const;

    // The same product at another sale price; a null price keeps the current one.
    Produto copyWith(std::optional<double> valorVenda) const;
};

// The result of the product lookup by code: the product under the reply item's "produto" and
// the item's reference quantity and unit price (any JSON number, null when absent). The order
// screen sells `quantidadeReferencia` times the typed quantity at `valorUnitarioReferencia`
// when both are greater than zero.
struct BarcodeProductLookup
{
    Produto produto {};
    std::optional<double> quantidadeReferencia {};
    std::optional<double> valorUnitarioReferencia {};
};

} // namespace vn
