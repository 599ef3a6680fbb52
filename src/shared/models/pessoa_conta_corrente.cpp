/*
 * Converts a person-to-account link to and from JSON through one constant table of key and member
 * pairs, which reading and writing share.
 */
#include "shared/models/pessoa_conta_corrente.h"

#include "shared/json/record.h"

namespace vn {

using vn::json::field;

namespace {

// clang-format off
constexpr auto kPessoaContaCorrente = vn::json::table(
        field("id", &PessoaContaCorrente::id),
        field("pessoaId", &PessoaContaCorrente::pessoaId),
        field("contaCorrenteId", &PessoaContaCorrente::contaCorrenteId),
        field("padrao", &PessoaContaCorrente::padrao));
// Raise this count when a member and its entry are added together.
static_assert(kPessoaContaCorrente.kSize == 4);
// clang-format on

} // namespace

PessoaContaCorrente PessoaContaCorrente::fromJson(const vn::Json &json)
{
    return kPessoaContaCorrente.read(json);
}

vn::Json PessoaContaCorrente::toJson() const
{
    return kPessoaContaCorrente.write(*this);
}

} // namespace vn
