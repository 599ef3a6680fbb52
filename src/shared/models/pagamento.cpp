/*
 * Maps four records to and from JSON: an order's payment, a movement with its opening and closing
 * values, a payment title and a report's print settings. Each has a constant table of key and
 * member pairs, and its fromJson and toJson are thin calls to that table's read and write. The
 * records do not refer to one another here; links such as orcamentoId or tituloId are carried as
 * plain values and are not looked up. In these four tables each key is spelled exactly like its
 * member.
 */
#include "shared/models/pagamento.h"

#include "shared/json/record.h"

namespace vn {

using vn::json::field;

namespace {

// clang-format off
constexpr auto kOrcamentoPag = vn::json::table(
        field("id", &OrcamentoPag::id),
        field("orcamentoId", &OrcamentoPag::orcamentoId),
        field("sequencia", &OrcamentoPag::sequencia),
        field("vencimento", &OrcamentoPag::vencimento),
        field("valorPago", &OrcamentoPag::valorPago),
        field("valorInformado", &OrcamentoPag::valorInformado),
        field("tituloId", &OrcamentoPag::tituloId),
        field("receberId", &OrcamentoPag::receberId),
        field("funcionarioId", &OrcamentoPag::funcionarioId),
        field("valeCreditoId", &OrcamentoPag::valeCreditoId),
        field("orcamentoOrigemId", &OrcamentoPag::orcamentoOrigemId),
        field("bandeiraCartaoId", &OrcamentoPag::bandeiraCartaoId),
        field("codigoAutCartao", &OrcamentoPag::codigoAutCartao),
        field("codigoUnicoPagamentoParcial", &OrcamentoPag::codigoUnicoPagamentoParcial),
        field("parcelasCartao", &OrcamentoPag::parcelasCartao),
        field("observacoesCartao", &OrcamentoPag::observacoesCartao));
// Fails the build when an entry is added or removed without updating the number. A new struct
// member needs its own field() line first; the assertion alone will not notice that it is missing.
static_assert(kOrcamentoPag.kSize == 16);

// totalEntrada, totalSaida, saldo and valorDiferenca are separate entries, each carried as
// received. No total is derived from another at this level, so a changed entry amount does not
// move the balance.
constexpr auto kMovimento = vn::json::table(
        field("id", &Movimento::id),
        field("dataAbertura", &Movimento::dataAbertura),
        field("horaAbertura", &Movimento::horaAbertura),
        field("valorAbertura", &Movimento::valorAbertura),
        field("dataFechamento", &Movimento::dataFechamento),
        field("horaFechamento", &Movimento::horaFechamento),
        field("situacao", &Movimento::situacao),
        field("codigoRetaguarda", &Movimento::codigoRetaguarda),
        field("totalEntrada", &Movimento::totalEntrada),
        field("totalSaida", &Movimento::totalSaida),
        field("saldo", &Movimento::saldo),
        field("saldoFisico", &Movimento::saldoFisico),
        field("valorConferencia", &Movimento::valorConferencia),
        field("valorDiferenca", &Movimento::valorDiferenca),
        field("contaCorrenteId", &Movimento::contaCorrenteId),
        field("empresaId", &Movimento::empresaId),
        field("funcionarioAberturaId", &Movimento::funcionarioAberturaId),
        field("funcionarioFechamentoId", &Movimento::funcionarioFechamentoId),
        field("valorFechamento", &Movimento::valorFechamento));
static_assert(kMovimento.kSize == 19);

// Keys are matched by their exact spelling, so the capitals in "exigirEmissaoNFCe" are part of the
// wire format and must stay as they are even if the member is renamed.
constexpr auto kTitulo = vn::json::table(
        field("id", &Titulo::id),
        field("descricao", &Titulo::descricao),
        field("codigoPdv", &Titulo::codigoPdv),
        field("gerenciadorTef", &Titulo::gerenciadorTef),
        field("inativo", &Titulo::inativo),
        field("tipoNfe", &Titulo::tipoNfe),
        field("contaCorrenteId", &Titulo::contaCorrenteId),
        field("tipoRecebimento", &Titulo::tipoRecebimento),
        field("tipoTitulo", &Titulo::tipoTitulo),
        field("exigirEmissaoNFCe", &Titulo::exigirEmissaoNFCe),
        field("gerarParcelas", &Titulo::gerarParcelas));
static_assert(kTitulo.kSize == 11);

// configuracaoRelatorioId is kept as an id beside the item's own id; the configuration it points
// to is not nested.
constexpr auto kConfiguracaoRelatorioItem = vn::json::table(
        field("id", &ConfiguracaoRelatorioItem::id),
        field("codigoRelatorio", &ConfiguracaoRelatorioItem::codigoRelatorio),
        field("copias", &ConfiguracaoRelatorioItem::copias),
        field("destinoImpressao", &ConfiguracaoRelatorioItem::destinoImpressao),
        field("impressoraPadrao", &ConfiguracaoRelatorioItem::impressoraPadrao),
        field("configuracaoRelatorioId", &ConfiguracaoRelatorioItem::configuracaoRelatorioId),
        field("exibirConfigImpressao", &ConfiguracaoRelatorioItem::exibirConfigImpressao),
        field("descricaoRelatorio", &ConfiguracaoRelatorioItem::descricaoRelatorio));
static_assert(kConfiguracaoRelatorioItem.kSize == 8);
// clang-format on

} // namespace

// valorPago and valorInformado fill different members, so a payment can hold two differing amounts
// without either overwriting the other.
OrcamentoPag OrcamentoPag::fromJson(const vn::Json &json)
{
    return kOrcamentoPag.read(json);
}

vn::Json OrcamentoPag::toJson() const
{
    return kOrcamentoPag.write(*this);
}

Movimento Movimento::fromJson(const vn::Json &json)
{
    return kMovimento.read(json);
}

// Writes the opening and closing fields through the same table whatever the value of situacao; the
// state does not select which entries are used.
vn::Json Movimento::toJson() const
{
    return kMovimento.write(*this);
}

Titulo Titulo::fromJson(const vn::Json &json)
{
    return kTitulo.read(json);
}

// Uses the table that fromJson reads with, so a key renamed there changes both directions at once.
vn::Json Titulo::toJson() const
{
    return kTitulo.write(*this);
}

ConfiguracaoRelatorioItem ConfiguracaoRelatorioItem::fromJson(const vn::Json &json)
{
    return kConfiguracaoRelatorioItem.read(json);
}

vn::Json ConfiguracaoRelatorioItem::toJson() const
{
    return kConfiguracaoRelatorioItem.write(*this);
}

} // namespace vn
