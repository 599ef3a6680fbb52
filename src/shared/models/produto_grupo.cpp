#include "shared/models/produto_grupo.h"

#include "shared/json/record.h"

using vn::json::field;

namespace {

// clang-format off
constexpr auto kProdutoGrupo = vn::json::table(
        field("id", &ProdutoGrupo::id),
        field("descricao", &ProdutoGrupo::descricao),
        field("inativo", &ProdutoGrupo::inativo),
        field("naoExibirAplicativosExternos", &ProdutoGrupo::naoExibirAplicativosExternos));
static_assert(kProdutoGrupo.size == 4);
// clang-format on

} // namespace

ProdutoGrupo ProdutoGrupo::fromJson(const vn::Json &json)
{
    return kProdutoGrupo.read(json);
}

vn::Json ProdutoGrupo::toJson() const
{
    return kProdutoGrupo.write(*this);
}
