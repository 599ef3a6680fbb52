/*
 * Converts a company between its struct and JSON through a constant table shared by the reading
 * and the writing side.
 */
#include "shared/models/empresa.h"

#include "shared/json/record.h"

namespace vn {

using vn::json::field;

namespace {

// clang-format off
constexpr auto kEmpresa = vn::json::table(
        field("id", &Empresa::id),
        field("nomeFantasia", &Empresa::nomeFantasia),
        field("razaoSocial", &Empresa::razaoSocial),
        field("cnpjCpf", &Empresa::cnpjCpf),
        field("ieRg", &Empresa::ieRg),
        field("inscricaoMunicipal", &Empresa::inscricaoMunicipal),
        field("regimeTributario", &Empresa::regimeTributario),
        field("logradouro", &Empresa::logradouro),
        field("numero", &Empresa::numero),
        field("cep", &Empresa::cep),
        field("bairro", &Empresa::bairro),
        field("uf", &Empresa::uf),
        field("cidadeId", &Empresa::cidadeId),
        field("telefone", &Empresa::telefone),
        field("celular", &Empresa::celular),
        field("regimeEspecialTributacao", &Empresa::regimeEspecialTributacao),
        field("cnae", &Empresa::cnae),
        field("contadorId", &Empresa::contadorId),
        field("tipoPessoa", &Empresa::tipoPessoa),
        field("codigoGeral", &Empresa::codigoGeral),
        field("imagemGuid", &Empresa::imagemGuid));
// The table and this number change together: with one more key the count is 22 and the build fails
// until the number follows. Exchanging one entry for another keeps 21 and passes, so compare the
// key text with the member by eye.
static_assert(kEmpresa.kSize == 21);
// clang-format on

} // namespace

Empresa Empresa::fromJson(const vn::Json &json)
{
    // The table lists the same spelling for key and member, which makes a wrong pair easy to see.
    return kEmpresa.read(json);
}

vn::Json Empresa::toJson() const
{
    return kEmpresa.write(*this);
}

} // namespace vn
