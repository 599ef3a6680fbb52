/*
 * Maps the order records to and from JSON through one constant table per record, each entry
 * pairing a JSON key with the struct member that holds its value. The static readers hand the
 * incoming object to the table's read and return a new record; the writers pass the record itself
 * to the same table's write, so both directions share one list of keys and cannot drift apart. The
 * tables are constexpr and hold no changing state, so calls need no set-up and no particular
 * order. Besides this mapping, an order can be copied with a few values replaced, and a line's
 * add-on can also be turned into JSON text.
 */
#include "shared/models/orcamento.h"

#include "shared/json/record.h"

namespace vn {

using vn::json::field;
using vn::json::replaceIfGiven;

namespace {

// clang-format off
constexpr auto kOrcamento = vn::json::table(
        field("id", &Orcamento::id),
        field("empresaId", &Orcamento::empresaId),
        field("clienteId", &Orcamento::clienteId),
        field("vendedorId", &Orcamento::vendedorId),
        field("faturadorId", &Orcamento::faturadorId),
        field("dataEmissao", &Orcamento::dataEmissao),
        field("horaEmissao", &Orcamento::horaEmissao),
        field("dataFaturamento", &Orcamento::dataFaturamento),
        field("horaFaturamento", &Orcamento::horaFaturamento),
        field("valorProdutos", &Orcamento::valorProdutos),
        field("valorServicos", &Orcamento::valorServicos),
        field("percentualDesconto", &Orcamento::percentualDesconto),
        field("valorDesconto", &Orcamento::valorDesconto),
        field("descontoItens", &Orcamento::descontoItens),
        field("percentualAcrescimo", &Orcamento::percentualAcrescimo),
        field("valorAcrescimo", &Orcamento::valorAcrescimo),
        field("valorBruto", &Orcamento::valorBruto),
        field("valorLiquido", &Orcamento::valorLiquido),
        field("valorPago", &Orcamento::valorPago),
        field("valorIcmsSt", &Orcamento::valorIcmsSt),
        field("entregaLogradouro", &Orcamento::entregaLogradouro),
        field("entregaNumero", &Orcamento::entregaNumero),
        field("entregaBairro", &Orcamento::entregaBairro),
        field("entregaComplemento", &Orcamento::entregaComplemento),
        field("entregaUF", &Orcamento::entregaUf),
        field("entregaCidadeId", &Orcamento::entregaCidadeId),
        field("situacao", &Orcamento::situacao),
        field("clienteSemCadastro", &Orcamento::clienteSemCadastro),
        field("clienteNome", &Orcamento::clienteNome),
        field("clienteCnpjCpf", &Orcamento::clienteCnpjCpf),
        field("impresso", &Orcamento::impresso),
        field("numeroMesa", &Orcamento::numeroMesa),
        field("tipoPedido", &Orcamento::tipoPedido),
        field("observacoes", &Orcamento::observacoes),
        field("numeroDocFiscal", &Orcamento::numeroDocFiscal),
        field("planoPagamentoId", &Orcamento::planoPagamentoId),
        field("planoPagamento", &Orcamento::planoPagamento),
        field("movimentoId", &Orcamento::movimentoId),
        field("tipoMovimentacaoId", &Orcamento::tipoMovimentacaoId),
        field("vendaEntrega", &Orcamento::vendaEntrega),
        field("entregaObservacao", &Orcamento::entregaObservacao),
        field("entregaTelefoneCliente", &Orcamento::entregaTelefoneCliente),
        field("situacaoBloqueio", &Orcamento::situacaoBloqueio),
        field("taxaServico", &Orcamento::taxaServico),
        field("percentualTaxaServico", &Orcamento::percentualTaxaServico),
        field("conferido", &Orcamento::conferido),
        field("usuarioFechamentoId", &Orcamento::usuarioFechamentoId),
        field("valorInformado", &Orcamento::valorInformado),
        field("guid", &Orcamento::guid),
        field("clienteGuid", &Orcamento::clienteGuid),
        field("cancelado", &Orcamento::cancelado),
        field("removerTaxaServico", &Orcamento::removerTaxaServico),
        field("entregaBairroId", &Orcamento::entregaBairroId),
        field("valorTaxaEntrega", &Orcamento::valorTaxaEntrega),
        field("romaneioId", &Orcamento::romaneioId),
        field("valorTroco", &Orcamento::valorTroco));
// Guards the table against an entry dropped or added by accident: a 57th field() stops the build
// until this number is raised as well. It counts table entries, not struct members, so a member
// added to Orcamento without an entry here still compiles and is simply neither read nor written.
static_assert(kOrcamento.kSize == 56);

// qtdeDevolvida and quantidadeDevolvida are two separate keys with a member each, so neither
// stands in for the other. The same goes for percentualComissao and percentualComissaoProduto.
// Keep both of each pair when editing.
constexpr auto kOrcamentoItem = vn::json::table(
        field("id", &OrcamentoItem::id),
        field("orcamentoId", &OrcamentoItem::orcamentoId),
        field("sequencia", &OrcamentoItem::sequencia),
        field("produtoId", &OrcamentoItem::produtoId),
        field("unidadeId", &OrcamentoItem::unidadeId),
        field("descricao", &OrcamentoItem::descricao),
        field("valorUnitario", &OrcamentoItem::valorUnitario),
        field("valorDesconto", &OrcamentoItem::valorDesconto),
        field("descontoVenda", &OrcamentoItem::descontoVenda),
        field("valorAcrescimo", &OrcamentoItem::valorAcrescimo),
        field("quantidade", &OrcamentoItem::quantidade),
        field("valorBruto", &OrcamentoItem::valorBruto),
        field("valorLiquido", &OrcamentoItem::valorLiquido),
        field("precoCusto", &OrcamentoItem::precoCusto),
        field("precoCompra", &OrcamentoItem::precoCompra),
        field("precoVenda", &OrcamentoItem::precoVenda),
        field("impresso", &OrcamentoItem::impresso),
        field("cancelado", &OrcamentoItem::cancelado),
        field("tipoPreco", &OrcamentoItem::tipoPreco),
        field("valorIcmsSt", &OrcamentoItem::valorIcmsSt),
        field("qtdeDevolvida", &OrcamentoItem::qtdeDevolvida),
        field("funcionarioId", &OrcamentoItem::funcionarioId),
        field("data", &OrcamentoItem::data),
        field("hora", &OrcamentoItem::hora),
        field("observacao", &OrcamentoItem::observacao),
        field("valorPago", &OrcamentoItem::valorPago),
        field("qtdePago", &OrcamentoItem::qtdePago),
        field("qtdeTransferido", &OrcamentoItem::qtdeTransferido),
        field("percentualTaxaServico", &OrcamentoItem::percentualTaxaServico),
        field("valorTaxaServico", &OrcamentoItem::valorTaxaServico),
        field("quantidadeSecundaria", &OrcamentoItem::quantidadeSecundaria),
        field("unidadeSecundariaId", &OrcamentoItem::unidadeSecundariaId),
        field("produtoGradeId", &OrcamentoItem::produtoGradeId),
        field("percentualComissao", &OrcamentoItem::percentualComissao),
        field("orcamentoGuid", &OrcamentoItem::orcamentoGuid),
        field("orcamentoOrigemId", &OrcamentoItem::orcamentoOrigemId),
        field("valorAdicionais", &OrcamentoItem::valorAdicionais),
        field("percentualComissaoProduto", &OrcamentoItem::percentualComissaoProduto),
        field("funcionarioCancelamentoId", &OrcamentoItem::funcionarioCancelamentoId),
        field("quantidadeDevolvida", &OrcamentoItem::quantidadeDevolvida),
        field("quantidadeReservada", &OrcamentoItem::quantidadeReservada),
        field("valorInformado", &OrcamentoItem::valorInformado));
// Change this together with the table; it pins the number of entries, not whether each key is
// paired with the right member.
static_assert(kOrcamentoItem.kSize == 42);

constexpr auto kAdicional = vn::json::table(
        field("id", &Adicional::id),
        field("unidadeId", &Adicional::unidadeId),
        field("valorUnitario", &Adicional::valorUnitario),
        field("inativo", &Adicional::inativo),
        field("descricao", &Adicional::descricao));

using vn::json::StrictIntegerCodec;
// The three ids go through StrictIntegerCodec, so an id sent as 7 is read while 7.0 is refused;
// quantidade and valorTotal use the default codec, which takes either form. The entry order is the
// key order of the written map, with "adicional" first and "id" last, so moving a line here
// changes the output.
constexpr auto kOrcamentoItemAdicionalExternal = vn::json::table(
        field("adicional", &OrcamentoItemAdicionalExternal::adicional),
        field<StrictIntegerCodec>("orcamentoItemId",
                                  &OrcamentoItemAdicionalExternal::orcamentoItemId),
        field<StrictIntegerCodec>("adicionalId", &OrcamentoItemAdicionalExternal::adicionalId),
        field("quantidade", &OrcamentoItemAdicionalExternal::quantidade),
        field("valorTotal", &OrcamentoItemAdicionalExternal::valorTotal),
        field<StrictIntegerCodec>("id", &OrcamentoItemAdicionalExternal::id));
// clang-format on

} // namespace

// Dates, times and numeroMesa land in text members, so a table sent as "007" keeps its zeros and
// no date is turned into a date type here.
Orcamento Orcamento::fromJson(const vn::Json &json)
{
    return kOrcamento.read(json);
}

// Writes under the table's keys rather than the member names; the two differ for entregaUf, which
// goes out as "entregaUF".
vn::Json Orcamento::toJson() const
{
    return kOrcamento.write(*this);
}

// Leaves this order untouched and returns a changed duplicate. With situacaoBloqueio = 2 as the
// one change, the result has lock state 2 and every other field as before. Because nullopt means
// "keep", this cannot set a field back to null; assign the member directly for that. A given false
// is still a value, so clienteSemCadastro = false does replace true.
Orcamento Orcamento::copyWith(const Changes &changes) const
{
    // Starting from a full copy carries over the fields that Changes does not offer, such as id,
    // guid and the totals.
    Orcamento copy = *this;
    // Related fields do not follow along: a new clienteId leaves clienteGuid and clienteCnpjCpf as
    // they were, and a new entregaBairro keeps the old entregaBairroId. A member added to Changes
    // has no effect until it gets a line in this list.
    replaceIfGiven(copy.clienteId, changes.clienteId);
    replaceIfGiven(copy.clienteNome, changes.clienteNome);
    replaceIfGiven(copy.clienteSemCadastro, changes.clienteSemCadastro);
    replaceIfGiven(copy.entregaBairro, changes.entregaBairro);
    replaceIfGiven(copy.entregaCidadeId, changes.entregaCidadeId);
    replaceIfGiven(copy.entregaLogradouro, changes.entregaLogradouro);
    replaceIfGiven(copy.entregaNumero, changes.entregaNumero);
    replaceIfGiven(copy.entregaTelefoneCliente, changes.entregaTelefoneCliente);
    replaceIfGiven(copy.entregaUf, changes.entregaUf);
    replaceIfGiven(copy.observacoes, changes.observacoes);
    replaceIfGiven(copy.situacaoBloqueio, changes.situacaoBloqueio);
    replaceIfGiven(copy.tipoPedido, changes.tipoPedido);
    return copy;
}

// orcamentoId and orcamentoGuid are read as sent; nothing here checks that the line belongs to a
// given order.
OrcamentoItem OrcamentoItem::fromJson(const vn::Json &json)
{
    return kOrcamentoItem.read(json);
}

// The amounts go out as they stand in the record: valorLiquido is not worked out again from
// quantidade, valorUnitario or the discounts, so a caller that changes one must update the others
// before writing.
vn::Json OrcamentoItem::toJson() const
{
    return kOrcamentoItem.write(*this);
}

Adicional Adicional::fromJson(const vn::Json &json)
{
    return kAdicional.read(json);
}

vn::Json Adicional::toJson() const
{
    return kAdicional.write(*this);
}

// adicionalId and the id inside the nested add-on are read independently, and no step compares
// them.
OrcamentoItemAdicionalExternal OrcamentoItemAdicionalExternal::fromMap(const vn::Json &json)
{
    return kOrcamentoItemAdicionalExternal.read(json);
}

// Returns a JSON object, which makes this the counterpart of fromMap; toJson and to_json both
// build on it, so a change to the table reaches all three.
vn::Json OrcamentoItemAdicionalExternal::toMap() const
{
    return kOrcamentoItemAdicionalExternal.write(*this);
}

// Unlike toJson on the other records, this returns finished text, not a JSON value. Placed inside
// another document it would become a quoted string; use toMap there. The dumped bytes are decoded
// as UTF-8 so that accented descriptions survive.
QString OrcamentoItemAdicionalExternal::toJson() const
{
    return QString::fromUtf8(vn::json::dump(toMap()));
}

// Goes through toMap rather than toJson so that the record nests as an object. The assignment
// replaces whatever json held before. It stands outside the unnamed namespace because the header
// declares it for other source files.
void to_json(vn::Json &json, const OrcamentoItemAdicionalExternal &record)
{
    json = record.toMap();
}

} // namespace vn
