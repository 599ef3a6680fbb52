/*
 * Turns a product's JSON into a struct and back, and makes copies of a product at another sale
 * price. Both conversions use one table fixed at compile time, so a key's spelling and the member
 * it belongs to are settled in a single place. The copy is independent of its source, which lets a
 * caller change the price for one use while the original product keeps its own. Nothing here holds
 * mutable state.
 */
#include "shared/models/produto.h"

#include "shared/json/record.h"

namespace vn {

using vn::json::field;
using vn::json::replaceIfGiven;

namespace {

// clang-format off
constexpr auto kProduto = vn::json::table(
        field("id", &Produto::id),
        field("codigoBarra", &Produto::codigoBarra),
        field("descricao", &Produto::descricao),
        field("estoque", &Produto::estoque),
        field("estoqueMinimo", &Produto::estoqueMinimo),
        field("estoqueInicial", &Produto::estoqueInicial),
        field("dataValidade", &Produto::dataValidade),
        field("inativo", &Produto::inativo),
        field("ncm", &Produto::ncm),
        field("cest", &Produto::cest),
        field("margemLucro", &Produto::margemLucro),
        field("valorCompra", &Produto::valorCompra),
        field("percentualCusto", &Produto::percentualCusto),
        field("valorCusto", &Produto::valorCusto),
        field("valorVenda", &Produto::valorVenda),
        field("naoControlarEstoque", &Produto::naoControlarEstoque),
        field("modalidadeBC", &Produto::modalidadeBC),
        field("modalidadeBCST", &Produto::modalidadeBCST),
        field("origem", &Produto::origem),
        field("cstPisEnt", &Produto::cstPisEnt),
        field("cstPisSai", &Produto::cstPisSai),
        field("aliqPisDif", &Produto::aliqPisDif),
        field("cstCofinsEnt", &Produto::cstCofinsEnt),
        field("cstCofinsSai", &Produto::cstCofinsSai),
        field("aliqCofinsDif", &Produto::aliqCofinsDif),
        field("naoVendavel", &Produto::naoVendavel),
        field("comissaoVista", &Produto::comissaoVista),
        field("comissaoPrazo", &Produto::comissaoPrazo),
        field("balancaTeclado", &Produto::balancaTeclado),
        field("balancaTecla", &Produto::balancaTecla),
        field("tipoMercadoria", &Produto::tipoMercadoria),
        field("tipoEstoque", &Produto::tipoEstoque),
        field("percentualMVA", &Produto::percentualMVA),
        field("pesoBruto", &Produto::pesoBruto),
        field("pesoLiquido", &Produto::pesoLiquido),
        field("aliquotaInterna", &Produto::aliquotaInterna),
        field("balancaCapturaAutomatica", &Produto::balancaCapturaAutomatica),
        field("anpCodigo", &Produto::anpCodigo),
        field("anpDescricao", &Produto::anpDescricao),
        field("estoqueReservado", &Produto::estoqueReservado),
        field("exigirSelecaoTecnico", &Produto::exigirSelecaoTecnico),
        field("naoPermiteDesconto", &Produto::naoPermiteDesconto),
        field("descontoMaximo", &Produto::descontoMaximo),
        field("atacadoQuantidade", &Produto::atacadoQuantidade),
        field("atacadoValor", &Produto::atacadoValor),
        field("unidadeId", &Produto::unidadeId),
        field("balancaId", &Produto::balancaId),
        field("fornecedorId", &Produto::fornecedorId),
        field("tributoId", &Produto::tributoId),
        field("grupoId", &Produto::grupoId),
        field("subgrupoId", &Produto::subgrupoId),
        field("fabricanteId", &Produto::fabricanteId),
        field("familiaId", &Produto::familiaId),
        field("msgFiscalId", &Produto::msgFiscalId),
        field("imagemId", &Produto::imagemId),
        field("marcaId", &Produto::marcaId),
        field("perfilImpressaoId", &Produto::perfilImpressaoId),
        field("desabilitarTaxaServico", &Produto::desabilitarTaxaServico),
        field("observacao", &Produto::observacao),
        field("codigoReferencia", &Produto::codigoReferencia),
        field("imagemGuid", &Produto::imagemGuid),
        field("habilitarEstoqueMultiempresa", &Produto::habilitarEstoqueMultiempresa),
        field("producaoAutomatica", &Produto::producaoAutomatica),
        field("localizacao", &Produto::localizacao),
        field("valorTaxaEntrega", &Produto::valorTaxaEntrega),
        field("estoqueEmpresaReferencial", &Produto::estoqueEmpresaReferencial),
        field("valorPromocaoReferencial", &Produto::valorPromocaoReferencial),
        field("token", &Produto::token),
        field("codigoGeral", &Produto::codigoGeral),
        field("percentualGlp", &Produto::percentualGlp),
        field("percentualGnn", &Produto::percentualGnn),
        field("percentualGni", &Produto::percentualGni),
        field("valorPartida", &Produto::valorPartida),
        field("aliqAdremIcmsRet", &Produto::aliqAdremIcmsRet),
        field("naoExibirAplicativosExternos", &Produto::naoExibirAplicativosExternos),
        field("exigeEntrega", &Produto::exigeEntrega));
// Guards edits of the long list: a lost or repeated entry changes the size and breaks the build.
// Two keys swapped between members of one type, such as valorCompra and valorCusto, still give 76
// and compile, so compare key and member by eye. A new field needs its struct member, its entry
// and a count of 77.
static_assert(kProduto.kSize == 76);
// clang-format on

} // namespace

Produto Produto::fromJson(const vn::Json &json)
{
    return kProduto.read(json);
}

// The table has no read-only entries: stock figures such as estoque and estoqueReservado are
// handed to the writer just like descriptive fields, whichever of them the caller changed.
vn::Json Produto::toJson() const
{
    return kProduto.write(*this);
}

// Changes the price alone and recomputes nothing: a product with valorCusto 6.00 and valorVenda
// 10.00 copied at 8.50 keeps the cost of 6.00 and also its old margemLucro. A caller that needs a
// matching margin has to set it on the copy.
Produto Produto::copyWith(std::optional<Decimal> newValorVenda) const
{
    Produto copy = *this;
    // Zero is a given value and sets the price to zero; pass std::nullopt to keep the current
    // price.
    replaceIfGiven(copy.valorVenda, newValorVenda);
    return copy;
}

} // namespace vn
