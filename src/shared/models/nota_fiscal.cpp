/*
 * Converts a fiscal note and its rows between structs and JSON, and makes changed copies of a
 * note. Each struct has a constant table that pairs JSON keys with pointers to members; fromJson
 * hands the JSON to the table's read and toJson hands the struct to its write, so both directions
 * share one list of keys. The note's table includes its four lists, whose element types have
 * tables of their own. copyWith stays outside JSON: it copies the struct and then lays the given
 * values over the copy.
 */
#include "shared/models/nota_fiscal.h"

#include "shared/json/record.h"

namespace vn {

using vn::json::field;
using vn::json::replaceIfGiven;

namespace {

// clang-format off
constexpr auto kNotaFiscalItem = vn::json::table(
        field("id", &NotaFiscalItem::id),
        field("notaFiscalId", &NotaFiscalItem::notaFiscalId),
        field("produtoId", &NotaFiscalItem::produtoId),
        field("unidadeId", &NotaFiscalItem::unidadeId),
        field("sequencia", &NotaFiscalItem::sequencia),
        field("codigoBarra", &NotaFiscalItem::codigoBarra),
        field("descricao", &NotaFiscalItem::descricao),
        field("valorUnitario", &NotaFiscalItem::valorUnitario),
        field("quantidade", &NotaFiscalItem::quantidade),
        field("valorBruto", &NotaFiscalItem::valorBruto),
        field("valorDesconto", &NotaFiscalItem::valorDesconto),
        field("valorLiquido", &NotaFiscalItem::valorLiquido),
        field("ncm", &NotaFiscalItem::ncm),
        field("cest", &NotaFiscalItem::cest),
        field("modalidadeBC", &NotaFiscalItem::modalidadeBC),
        field("modalidadeBCST", &NotaFiscalItem::modalidadeBCST),
        field("aliquotaInterna", &NotaFiscalItem::aliquotaInterna),
        field("mva", &NotaFiscalItem::mva),
        field("cfop", &NotaFiscalItem::cfop),
        field("cstIcms", &NotaFiscalItem::cstIcms),
        field("baseIcms", &NotaFiscalItem::baseIcms),
        field("reducaoBCIcms", &NotaFiscalItem::reducaoBCIcms),
        field("aliquotaIcms", &NotaFiscalItem::aliquotaIcms),
        field("valorIcms", &NotaFiscalItem::valorIcms),
        field("baseIcmsSt", &NotaFiscalItem::baseIcmsSt),
        field("reducaoBCIcmsSt", &NotaFiscalItem::reducaoBCIcmsSt),
        field("aliquotaIcmsSt", &NotaFiscalItem::aliquotaIcmsSt),
        field("valorIcmsSt", &NotaFiscalItem::valorIcmsSt),
        field("cstPis", &NotaFiscalItem::cstPis),
        field("basePis", &NotaFiscalItem::basePis),
        field("aliquotaPis", &NotaFiscalItem::aliquotaPis),
        field("valorPis", &NotaFiscalItem::valorPis),
        field("cstCofins", &NotaFiscalItem::cstCofins),
        field("baseCofins", &NotaFiscalItem::baseCofins),
        field("aliquotaCofins", &NotaFiscalItem::aliquotaCofins),
        field("valorCofins", &NotaFiscalItem::valorCofins),
        field("valorTributos", &NotaFiscalItem::valorTributos),
        field("percentualCreditoIcms", &NotaFiscalItem::percentualCreditoIcms),
        field("valorCreditoIcms", &NotaFiscalItem::valorCreditoIcms),
        field("pesoBruto", &NotaFiscalItem::pesoBruto),
        field("pesoLiquido", &NotaFiscalItem::pesoLiquido),
        field("codigoAnp", &NotaFiscalItem::codigoAnp),
        field("descricaoAnp", &NotaFiscalItem::descricaoAnp),
        field("tributoId", &NotaFiscalItem::tributoId),
        field("tipoMovimentacaoId", &NotaFiscalItem::tipoMovimentacaoId),
        field("valorOutros", &NotaFiscalItem::valorOutros),
        field("notaFiscalVendaId", &NotaFiscalItem::notaFiscalVendaId),
        field("valorFrete", &NotaFiscalItem::valorFrete),
        field("valorSeguro", &NotaFiscalItem::valorSeguro),
        field("valorIpi", &NotaFiscalItem::valorIpi),
        field("valorBaseCalculoIpi", &NotaFiscalItem::valorBaseCalculoIpi),
        field("percentualIpi", &NotaFiscalItem::percentualIpi),
        field("cstIpi", &NotaFiscalItem::cstIpi),
        field("codigoEnquadramentoIpi", &NotaFiscalItem::codigoEnquadramentoIpi),
        field("percentualGlp", &NotaFiscalItem::percentualGlp),
        field("percentualGnn", &NotaFiscalItem::percentualGnn),
        field("percentualGni", &NotaFiscalItem::percentualGni),
        field("valorPartida", &NotaFiscalItem::valorPartida),
        field("aliquotaAdremIcmsRet", &NotaFiscalItem::aliquotaAdremIcmsRet),
        field("valorIcmsMonoRet", &NotaFiscalItem::valorIcmsMonoRet),
        field("baseIcmsUfDest", &NotaFiscalItem::baseIcmsUfDest),
        field("percentualUfDest", &NotaFiscalItem::percentualUfDest),
        field("aliquotaIcmsUfDest", &NotaFiscalItem::aliquotaIcmsUfDest),
        field("aliquotaIcmsInterestadual", &NotaFiscalItem::aliquotaIcmsInterestadual),
        field("valorIcmsUfDest", &NotaFiscalItem::valorIcmsUfDest),
        field("valorIcmsUfRemet", &NotaFiscalItem::valorIcmsUfRemet),
        field("ocultarAliquotasNf", &NotaFiscalItem::ocultarAliquotasNf));
// Counts the entries of the table above, not the members of the struct. A 68th entry fails the
// build until this number is raised. A member added to NotaFiscalItem without an entry still
// passes, and its value is then left out of both reading and writing.
static_assert(kNotaFiscalItem.kSize == 67);

// Several names here, such as valorDesconto, valorFrete and valorSeguro, also exist with the same
// type on the note and on its lines. When an entry is copied between tables, the struct named in
// the pointer has to be changed too.
constexpr auto kNotaFiscalFatura = vn::json::table(
        field("id", &NotaFiscalFatura::id),
        field("notaFiscalId", &NotaFiscalFatura::notaFiscalId),
        field("tituloId", &NotaFiscalFatura::tituloId),
        field("sequencia", &NotaFiscalFatura::sequencia),
        field("numero", &NotaFiscalFatura::numero),
        field("dataVencimento", &NotaFiscalFatura::dataVencimento),
        field("valorInformado", &NotaFiscalFatura::valorInformado),
        field("valorPago", &NotaFiscalFatura::valorPago),
        field("valorDesconto", &NotaFiscalFatura::valorDesconto),
        field("valorOutrasDespesas", &NotaFiscalFatura::valorOutrasDespesas),
        field("valorFrete", &NotaFiscalFatura::valorFrete),
        field("valorSeguro", &NotaFiscalFatura::valorSeguro),
        field("valorOriginal", &NotaFiscalFatura::valorOriginal),
        field("bandeiraCartaoId", &NotaFiscalFatura::bandeiraCartaoId),
        field("codigoAutCartao", &NotaFiscalFatura::codigoAutCartao));
// Dropping or adding a key changes the count from 15 and stops the build. Replacing one entry with
// another does not, so a rename needs a look at both the key text and the pointer.
static_assert(kNotaFiscalFatura.kSize == 15);

// A trailer uses the bare keys `placa`, `uf` and `rntrc`, while the note's own vehicle has
// `veiculoPlaca`, `veiculoUF` and `veiculoRNTRC` in the note's table.
constexpr auto kNotaFiscalReboque = vn::json::table(
        field("id", &NotaFiscalReboque::id),
        field("notaFiscalId", &NotaFiscalReboque::notaFiscalId),
        field("placa", &NotaFiscalReboque::placa),
        field("uf", &NotaFiscalReboque::uf),
        field("rntrc", &NotaFiscalReboque::rntrc));
// Small enough to check by eye: five members in the struct, five entries in the table.
static_assert(kNotaFiscalReboque.kSize == 5);

// `notaFiscalId` and `notaFiscalItemId` are both qint64, so an entry that pairs one key with the
// other member would still compile. The compiler does not compare a key's text with the name of
// its member.
constexpr auto kNotaFiscalDocRef = vn::json::table(
        field("id", &NotaFiscalDocRef::id),
        field("notaFiscalId", &NotaFiscalDocRef::notaFiscalId),
        field("tipo", &NotaFiscalDocRef::tipo),
        field("numero", &NotaFiscalDocRef::numero),
        field("serie", &NotaFiscalDocRef::serie),
        field("modelo", &NotaFiscalDocRef::modelo),
        field("emissorTipoDoc", &NotaFiscalDocRef::emissorTipoDoc),
        field("emissorCnpjCpf", &NotaFiscalDocRef::emissorCnpjCpf),
        field("emissorIe", &NotaFiscalDocRef::emissorIe),
        field("uf", &NotaFiscalDocRef::uf),
        field("chaveAcesso", &NotaFiscalDocRef::chaveAcesso),
        field("dataEmissao", &NotaFiscalDocRef::dataEmissao),
        field("numeroRegistroExportacao", &NotaFiscalDocRef::numeroRegistroExportacao),
        field("notaFiscalItemId", &NotaFiscalDocRef::notaFiscalItemId));
// A new key takes three edits: the member in the header, its entry above, and 15 in place of 14
// here.
static_assert(kNotaFiscalDocRef.kSize == 14);

// The tax keys cannot be copied from the table of the lines. Most differ in case, as `baseICMS`
// does from `baseIcms`, and some differ in wording: `valorICMSUFDestino` here is `valorIcmsUfDest`
// on a line, and `aliquotaCreditoICMS` here faces `percentualCreditoIcms` there. The entries
// follow the order of the members in the struct, which helps when looking for one that was left
// out.
constexpr auto kNotaFiscal = vn::json::table(
        field("id", &NotaFiscal::id),
        field("empresaId", &NotaFiscal::empresaId),
        field("dFeSerieId", &NotaFiscal::dFeSerieId),
        field("tipoMovimentacaoId", &NotaFiscal::tipoMovimentacaoId),
        field("orcamentoId", &NotaFiscal::orcamentoId),
        field("naturezaOperacao", &NotaFiscal::naturezaOperacao),
        field("modelo", &NotaFiscal::modelo),
        field("numero", &NotaFiscal::numero),
        field("situacao", &NotaFiscal::situacao),
        field("textoSituacaoCor", &NotaFiscal::textoSituacaoCor),
        field("tipo", &NotaFiscal::tipo),
        field("dataEmissao", &NotaFiscal::dataEmissao),
        field("dataEntSai", &NotaFiscal::dataEntSai),
        field("horaEntSai", &NotaFiscal::horaEntSai),
        field("finalidade", &NotaFiscal::finalidade),
        field("tipoEmissao", &NotaFiscal::tipoEmissao),
        field("indicadorPresencaConsumidor", &NotaFiscal::indicadorPresencaConsumidor),
        field("valorDesconto", &NotaFiscal::valorDesconto),
        field("valorDespesas", &NotaFiscal::valorDespesas),
        field("valorFrete", &NotaFiscal::valorFrete),
        field("valorSeguro", &NotaFiscal::valorSeguro),
        field("valorServicos", &NotaFiscal::valorServicos),
        field("valorProdutos", &NotaFiscal::valorProdutos),
        field("valorNota", &NotaFiscal::valorNota),
        field("valorPago", &NotaFiscal::valorPago),
        field("valorTroco", &NotaFiscal::valorTroco),
        field("baseICMS", &NotaFiscal::baseICMS),
        field("valorICMS", &NotaFiscal::valorICMS),
        field("baseICMSST", &NotaFiscal::baseICMSST),
        field("valorICMSST", &NotaFiscal::valorICMSST),
        field("basePIS", &NotaFiscal::basePIS),
        field("valorPIS", &NotaFiscal::valorPIS),
        field("baseCOFINS", &NotaFiscal::baseCOFINS),
        field("valorCOFINS", &NotaFiscal::valorCOFINS),
        field("totalTributos", &NotaFiscal::totalTributos),
        field("valorICMSDesonerado", &NotaFiscal::valorICMSDesonerado),
        field("valorCreditoICMS", &NotaFiscal::valorCreditoICMS),
        field("aliquotaCreditoICMS", &NotaFiscal::aliquotaCreditoICMS),
        field("consumidorFinal", &NotaFiscal::consumidorFinal),
        field("destinatarioId", &NotaFiscal::destinatarioId),
        field("destinatarioNome", &NotaFiscal::destinatarioNome),
        field("destinatarioCNPJCPF", &NotaFiscal::destinatarioCNPJCPF),
        field("destinatarioIE", &NotaFiscal::destinatarioIE),
        field("destinatarioLogradouro", &NotaFiscal::destinatarioLogradouro),
        field("destinatarioNumero", &NotaFiscal::destinatarioNumero),
        field("destinatarioBairro", &NotaFiscal::destinatarioBairro),
        field("destinatarioCEP", &NotaFiscal::destinatarioCEP),
        field("destinatarioUF", &NotaFiscal::destinatarioUF),
        field("destinatarioCidadeId", &NotaFiscal::destinatarioCidadeId),
        field("destinatarioTelefone", &NotaFiscal::destinatarioTelefone),
        field("destinatarioCodigoPais", &NotaFiscal::destinatarioCodigoPais),
        field("destinatarioNaoContribuinte", &NotaFiscal::destinatarioNaoContribuinte),
        field("chaveAcesso", &NotaFiscal::chaveAcesso),
        field("protocolo", &NotaFiscal::protocolo),
        field("protocoloDH", &NotaFiscal::protocoloDH),
        field("cstat", &NotaFiscal::cstat),
        field("justificativaCancelamento", &NotaFiscal::justificativaCancelamento),
        field("protocoloCancelamento", &NotaFiscal::protocoloCancelamento),
        field("cancelamentoData", &NotaFiscal::cancelamentoData),
        field("cancelamentoHora", &NotaFiscal::cancelamentoHora),
        field("cancelamentoUsuarioId", &NotaFiscal::cancelamentoUsuarioId),
        field("modalidadeFrete", &NotaFiscal::modalidadeFrete),
        field("infoContribuinte", &NotaFiscal::infoContribuinte),
        field("infoFisco", &NotaFiscal::infoFisco),
        field("retornoWebService", &NotaFiscal::retornoWebService),
        field("tipoImpressao", &NotaFiscal::tipoImpressao),
        field("cnf", &NotaFiscal::cnf),
        field("pesoBruto", &NotaFiscal::pesoBruto),
        field("pesoLiquido", &NotaFiscal::pesoLiquido),
        field("quantidadeVolumes", &NotaFiscal::quantidadeVolumes),
        field("valorICMSUFDestino", &NotaFiscal::valorICMSUFDestino),
        field("valorICMSUFRemetente", &NotaFiscal::valorICMSUFRemetente),
        field("marca", &NotaFiscal::marca),
        field("especie", &NotaFiscal::especie),
        field("numeracao", &NotaFiscal::numeracao),
        field("ufEmbarque", &NotaFiscal::ufEmbarque),
        field("localEmbarque", &NotaFiscal::localEmbarque),
        field("localDespacho", &NotaFiscal::localDespacho),
        field("serieNFe", &NotaFiscal::serieNFe),
        field("destinoOperacao", &NotaFiscal::destinoOperacao),
        field("transportadoraId", &NotaFiscal::transportadoraId),
        field("veiculoPlaca", &NotaFiscal::veiculoPlaca),
        field("veiculoUF", &NotaFiscal::veiculoUF),
        field("veiculoRNTRC", &NotaFiscal::veiculoRNTRC),
        field("manual", &NotaFiscal::manual),
        field("ufConsumo", &NotaFiscal::ufConsumo),
        field("semPagamento", &NotaFiscal::semPagamento),
        field("cancelamentoUsuarioNome", &NotaFiscal::cancelamentoUsuarioNome),
        field("destinatarioIdEstrangeiro", &NotaFiscal::destinatarioIdEstrangeiro),
        field("envioSistemaDominio", &NotaFiscal::envioSistemaDominio),
        field("nomeEntrega", &NotaFiscal::nomeEntrega),
        field("cnpjCpfEntrega", &NotaFiscal::cnpjCpfEntrega),
        field("emailEntrega", &NotaFiscal::emailEntrega),
        field("logradouroEntrega", &NotaFiscal::logradouroEntrega),
        field("numeroEntrega", &NotaFiscal::numeroEntrega),
        field("bairroEntrega", &NotaFiscal::bairroEntrega),
        field("ufEntrega", &NotaFiscal::ufEntrega),
        field("cidadeEntregaId", &NotaFiscal::cidadeEntregaId),
        field("cepEntrega", &NotaFiscal::cepEntrega),
        field("paisEntrega", &NotaFiscal::paisEntrega),
        field("complementoEntrega", &NotaFiscal::complementoEntrega),
        field("telefoneEntrega", &NotaFiscal::telefoneEntrega),
        field("indicadorIntermediador", &NotaFiscal::indicadorIntermediador),
        field("permitirEdicao", &NotaFiscal::permitirEdicao),
        field("baseIRRF", &NotaFiscal::baseIRRF),
        field("valorIRRF", &NotaFiscal::valorIRRF),
        field("faturas", &NotaFiscal::faturas),
        field("reboques", &NotaFiscal::reboques),
        field("itens", &NotaFiscal::itens),
        field("documentosReferenciados", &NotaFiscal::documentosReferenciados),
        field("empresa", &NotaFiscal::empresa),
        field("destinatario", &NotaFiscal::destinatario),
        field("xmlnfe", &NotaFiscal::xmlnfe));
// Of the 113 entries, four are lists (`faturas`, `reboques`, `itens`, `documentosReferenciados`)
// and three are open JSON values (`numero`, `empresa`, `destinatario`). The other 106 are optional
// single values.
static_assert(kNotaFiscal.kSize == 113);
// clang-format on

} // namespace

// Static and returning by value, so it builds a new line and leaves any existing one alone.
NotaFiscalItem NotaFiscalItem::fromJson(const vn::Json &json)
{
    return kNotaFiscalItem.read(json);
}

// Writes what the line holds; the gross, discount, net and tax values are passed on without being
// worked out again from one another.
vn::Json NotaFiscalItem::toJson() const
{
    return kNotaFiscalItem.write(*this);
}

// Reads a single instalment, not the list; the list belongs to the note, whose table has it under
// `faturas`.
NotaFiscalFatura NotaFiscalFatura::fromJson(const vn::Json &json)
{
    return kNotaFiscalFatura.read(json);
}

// The due date goes to the table as the text that the struct holds, with no date conversion at
// this point.
vn::Json NotaFiscalFatura::toJson() const
{
    return kNotaFiscalFatura.write(*this);
}

// The resulting trailer is independent of the note; its `notaFiscalId` is just a number taken from
// the JSON.
NotaFiscalReboque NotaFiscalReboque::fromJson(const vn::Json &json)
{
    return kNotaFiscalReboque.read(json);
}

// Being const, this leaves the trailer unchanged and may be called on one inside a const note.
vn::Json NotaFiscalReboque::toJson() const
{
    return kNotaFiscalReboque.write(*this);
}

// The row's `numero` goes into a text member, unlike the note's own `numero`, which is kept as
// open JSON.
NotaFiscalDocRef NotaFiscalDocRef::fromJson(const vn::Json &json)
{
    return kNotaFiscalDocRef.read(json);
}

// Shares its table with the reader above, so a change to a key affects documents coming in and
// going out alike.
vn::Json NotaFiscalDocRef::toJson() const
{
    return kNotaFiscalDocRef.write(*this);
}

// One read covers the header and the four lists, because the lists are entries of the same table.
// A caller therefore has no second step for filling the lines or instalments.
NotaFiscal NotaFiscal::fromJson(const vn::Json &json)
{
    return kNotaFiscal.read(json);
}

// Hands over the note as it stands, lists and open values included. Totals such as valorNota are
// not recomputed from the lines first, so code that edits lines has to update the totals before
// calling this.
vn::Json NotaFiscal::toJson() const
{
    return kNotaFiscal.write(*this);
}

// Starts from a full copy and overwrites only the values given. For a note with empresaId 1 and
// dFeSerieId 7, a Changes that holds just dFeSerieId 3 yields a note with empresaId 1 and
// dFeSerieId 3, while the source keeps its 7.
NotaFiscal NotaFiscal::copyWith(const Changes &changes) const
{
    // Copying everything first is what carries over members that Changes does not have, such as
    // `id`, `numero`, `situacao`, `chaveAcesso` and the lists. Qt shares the data of strings and
    // lists between copies until one side is modified, so copying the lists does not duplicate
    // their rows at once.
    NotaFiscal copy = *this;
    // Each call deals with one member, so the order of the calls does not affect the result. Every
    // member of Changes needs its call here: one added without it would compile, yet a value given
    // for it would have no effect. No static_assert counts these pairs.
    replaceIfGiven(copy.dFeSerieId, changes.dFeSerieId);
    replaceIfGiven(copy.serieNFe, changes.serieNFe);
    // Replaces the number only. The open value `empresa` still holds what the source note had, so
    // a caller that needs the two to match sets `empresa` on the returned copy.
    replaceIfGiven(copy.empresaId, changes.empresaId);
    replaceIfGiven(copy.orcamentoId, changes.orcamentoId);
    replaceIfGiven(copy.naturezaOperacao, changes.naturezaOperacao);
    // Sets this one total. The product, discount and tax amounts, the lines and the instalments
    // keep the values of the source note.
    replaceIfGiven(copy.valorNota, changes.valorNota);
    replaceIfGiven(copy.tipoImpressao, changes.tipoImpressao);
    // The id does not bring the recipient's details with it. Name, document and address are
    // separate members with their own calls below, and the open value `destinatario` stays as
    // copied.
    replaceIfGiven(copy.destinatarioId, changes.destinatarioId);
    // Leaving the name out keeps the old one, so this route cannot reset it to null. An empty
    // string is a given value and does replace it; to reach null, reset the member on the returned
    // copy.
    replaceIfGiven(copy.destinatarioNome, changes.destinatarioNome);
    replaceIfGiven(copy.destinatarioCNPJCPF, changes.destinatarioCNPJCPF);
    replaceIfGiven(copy.destinatarioIE, changes.destinatarioIE);
    replaceIfGiven(copy.destinatarioLogradouro, changes.destinatarioLogradouro);
    replaceIfGiven(copy.destinatarioNumero, changes.destinatarioNumero);
    replaceIfGiven(copy.destinatarioBairro, changes.destinatarioBairro);
    // State and city are replaced independently, so a move to another state takes both a new
    // `destinatarioUF` and a new `destinatarioCidadeId`.
    replaceIfGiven(copy.destinatarioUF, changes.destinatarioUF);
    replaceIfGiven(copy.destinatarioCidadeId, changes.destinatarioCidadeId);
    replaceIfGiven(copy.destinatarioTelefone, changes.destinatarioTelefone);
    // What counts is whether a value was given, not whether it is true: a given false replaces a
    // held true, and nullopt leaves the true in place.
    replaceIfGiven(copy.destinatarioNaoContribuinte, changes.destinatarioNaoContribuinte);
    // Returned by value, so the caller owns a note that can be edited further without touching the
    // source.
    return copy;
}

} // namespace vn
