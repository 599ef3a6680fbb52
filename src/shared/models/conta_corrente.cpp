/*
 * Converts an account between its struct and JSON, with both directions driven by one constant
 * table that pairs each key with a pointer to a member.
 */
#include "shared/models/conta_corrente.h"

#include "shared/json/record.h"

namespace vn {

using vn::json::field;

namespace {

// clang-format off
constexpr auto kContaCorrente = vn::json::table(
        field("id", &ContaCorrente::id),
        field("descricao", &ContaCorrente::descricao),
        field("tipoConta", &ContaCorrente::tipoConta),
        field("saldo", &ContaCorrente::saldo),
        field("banco", &ContaCorrente::banco),
        field("agencia", &ContaCorrente::agencia),
        field("agenciaDv", &ContaCorrente::agenciaDv),
        field("conta", &ContaCorrente::conta),
        field("contaDv", &ContaCorrente::contaDv),
        field("cedente", &ContaCorrente::cedente),
        field("cedenteDv", &ContaCorrente::cedenteDv),
        field("carteira", &ContaCorrente::carteira),
        field("carteiraVariacao", &ContaCorrente::carteiraVariacao),
        field("tipoCarteira", &ContaCorrente::tipoCarteira),
        field("formaCadastramento", &ContaCorrente::formaCadastramento),
        field("ultimoNossoNumero", &ContaCorrente::ultimoNossoNumero),
        field("diretorioRemessa", &ContaCorrente::diretorioRemessa),
        field("protestarAposVencimento", &ContaCorrente::protestarAposVencimento),
        field("diasProtesto", &ContaCorrente::diasProtesto),
        field("layoutRemessa", &ContaCorrente::layoutRemessa),
        field("boletoJuros", &ContaCorrente::boletoJuros),
        field("boletoMulta", &ContaCorrente::boletoMulta),
        field("boletoCarencia", &ContaCorrente::boletoCarencia),
        field("boletoInstrucao", &ContaCorrente::boletoInstrucao),
        field("boletoLocalPagamento", &ContaCorrente::boletoLocalPagamento),
        field("boletoAceite", &ContaCorrente::boletoAceite),
        field("boletoTipoProtesto", &ContaCorrente::boletoTipoProtesto),
        field("codigoConvenio", &ContaCorrente::codigoConvenio));
// Counts the table's entries, not the struct's members. A 29th entry stops the build until this
// number is raised, but a member added without an entry still passes and has no key in either
// direction.
static_assert(kContaCorrente.kSize == 28);
// clang-format on

} // namespace

// Returns a new account each time, so it cannot merge JSON into an account that already holds
// values.
ContaCorrente ContaCorrente::fromJson(const vn::Json &json)
{
    return kContaCorrente.read(json);
}

vn::Json ContaCorrente::toJson() const
{
    // Uses the same table as fromJson, so a key renamed there changes what is accepted and what is
    // sent at the same moment.
    return kContaCorrente.write(*this);
}

} // namespace vn
