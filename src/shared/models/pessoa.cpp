/*
 * Maps a person to and from JSON by way of one constant table that pairs a JSON key with a struct
 * member. Reading and writing share that table, so a key can't differ between the two directions.
 * A change of recipient identity works on a full copy and leaves the source object untouched; the
 * copy can then be turned into JSON the same way. The table is constant and no other state is
 * shared, so the calls need no particular order.
 */
#include "shared/models/pessoa.h"

#include "shared/json/record.h"

namespace vn {

using vn::json::field;
using vn::json::replaceIfGiven;

namespace {

// clang-format off
constexpr auto kPessoa = vn::json::table(
        field("id", &Pessoa::id),
        field("cliente", &Pessoa::cliente),
        field("funcionario", &Pessoa::funcionario),
        field("fornecedor", &Pessoa::fornecedor),
        field("razaoSocial", &Pessoa::razaoSocial),
        field("nomeFantasia", &Pessoa::nomeFantasia),
        field("cnpjCpf", &Pessoa::cnpjCpf),
        field("ieRg", &Pessoa::ieRg),
        field("inscricaoMunicipal", &Pessoa::inscricaoMunicipal),
        field("contato", &Pessoa::contato),
        field("dataNascimento", &Pessoa::dataNascimento),
        field("estadoCivil", &Pessoa::estadoCivil),
        field("codigoPais", &Pessoa::codigoPais),
        field("pessoaGrupoId", &Pessoa::pessoaGrupoId),
        field("logradouro", &Pessoa::logradouro),
        field("numero", &Pessoa::numero),
        field("complemento", &Pessoa::complemento),
        field("bairro", &Pessoa::bairro),
        field("cep", &Pessoa::cep),
        field("uf", &Pessoa::uf),
        field("cidadeId", &Pessoa::cidadeId),
        field("telefone", &Pessoa::telefone),
        field("celular", &Pessoa::celular),
        field("fax", &Pessoa::fax),
        field("email", &Pessoa::email),
        field("limiteCredito", &Pessoa::limiteCredito),
        field("limiteCreditoUtilizado", &Pessoa::limiteCreditoUtilizado),
        field("limiteCreditoSaldo", &Pessoa::limiteCreditoSaldo),
        field("filiacaoMae", &Pessoa::filiacaoMae),
        field("filiacaoPai", &Pessoa::filiacaoPai),
        field("conjugeNome", &Pessoa::conjugeNome),
        field("conjugeTelefone", &Pessoa::conjugeTelefone),
        field("conjugeCelular", &Pessoa::conjugeCelular),
        field("conjugeLocalTrabalho", &Pessoa::conjugeLocalTrabalho),
        field("trabalhoEmpresa", &Pessoa::trabalhoEmpresa),
        field("trabalhoDataAdmissao", &Pessoa::trabalhoDataAdmissao),
        field("trabalhoRenda", &Pessoa::trabalhoRenda),
        field("trabalhoCargo", &Pessoa::trabalhoCargo),
        field("usuario", &Pessoa::usuario),
        field("senhaVenda", &Pessoa::senhaVenda),
        field("senhaIdentificacao", &Pessoa::senhaIdentificacao),
        field("grupoUsuarioId", &Pessoa::grupoUsuarioId),
        field("naoContribuinteIcms", &Pessoa::naoContribuinteIcms),
        field("ieProdutorRural", &Pessoa::ieProdutorRural),
        field("observacao", &Pessoa::observacao),
        field("suframa", &Pessoa::suframa),
        field("reterIssqn", &Pessoa::reterIssqn),
        field("imagemId", &Pessoa::imagemId),
        field("funLimiteDescontoAvista", &Pessoa::funLimiteDescontoAvista),
        field("funLimiteDescontoAprazo", &Pessoa::funLimiteDescontoAprazo),
        field("inativo", &Pessoa::inativo),
        field("tipoPessoa", &Pessoa::tipoPessoa),
        field("percentualComissaoVista", &Pessoa::percentualComissaoVista),
        field("percentualComissaoPrazo", &Pessoa::percentualComissaoPrazo),
        field("pessoaRegiaoId", &Pessoa::pessoaRegiaoId),
        field("guid", &Pessoa::guid),
        field("imagemGuid", &Pessoa::imagemGuid),
        field("criadoEm", &Pessoa::criadoEm),
        field("criadoPor", &Pessoa::criadoPor),
        field("modificadoEm", &Pessoa::modificadoEm),
        field("modificadoPor", &Pessoa::modificadoPor),
        field("bairroId", &Pessoa::bairroId),
        field("inadimplente", &Pessoa::inadimplente),
        field("kmDistancia", &Pessoa::kmDistancia),
        field("codigoGeral", &Pessoa::codigoGeral),
        field("modificadoEmHora", &Pessoa::modificadoEmHora),
        field("criadoEmHora", &Pessoa::criadoEmHora),
        field("criadoPorUsuario", &Pessoa::criadoPorUsuario),
        field("modificadoPorUsuario", &Pessoa::modificadoPorUsuario));
// Counts the entries above, so a line dropped or doubled by accident stops the build. The count
// isn't compared with the struct: a member added to Pessoa without an entry still compiles and
// takes no part in reading or writing. Add the member and its entry together and raise the number,
// to 70 for one new field.
static_assert(kPessoa.kSize == 69);
// clang-format on

} // namespace

Pessoa Pessoa::fromJson(const vn::Json &json)
{
    return kPessoa.read(json);
}

vn::Json Pessoa::toJson() const
{
    return kPessoa.write(*this);
}

Pessoa Pessoa::copyWith(const QString &newRazaoSocial, const QString &newCnpjCpf,
    const QString &newLogradouro, const QString &newNumero, const QString &newBairro,
    const std::optional<QString> &newUf, std::optional<qint64> newCidadeId) const
{
    // Copying first carries id, guid and the two password fields along, so the result still stands
    // for the same record.
    Pessoa copy = *this;
    // Assigning a QString fills the optional even when the text is empty, so an empty newCnpjCpf
    // leaves cnpjCpf holding "" and not null.
    copy.razaoSocial = newRazaoSocial;
    copy.cnpjCpf = newCnpjCpf;
    copy.logradouro = newLogradouro;
    copy.numero = newNumero;
    copy.bairro = newBairro;
    // Null means keep: with uf "SP" and cidadeId 5, a call without the last two arguments keeps
    // both, so this method can't reset them to null. Nothing ties the two together either; pass
    // both when the address moves to a city in another state.
    replaceIfGiven(copy.uf, newUf);
    replaceIfGiven(copy.cidadeId, newCidadeId);
    return copy;
}

} // namespace vn
