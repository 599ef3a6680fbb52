/*
 * Converts one permission row of a user group between its struct and JSON, using one constant
 * table for both directions so that their keys agree.
 */
#include "shared/models/grupo_usuario_permissao.h"

#include "shared/json/record.h"

namespace vn {

using vn::json::field;

namespace {

// clang-format off
constexpr auto kGrupoUsuarioPermissao = vn::json::table(
        field("grupoUsuarioId", &GrupoUsuarioPermissao::grupoUsuarioId),
        field("tipo", &GrupoUsuarioPermissao::tipo),
        field("objeto", &GrupoUsuarioPermissao::objeto),
        field("alterar", &GrupoUsuarioPermissao::alterar),
        field("incluir", &GrupoUsuarioPermissao::incluir),
        field("excluir", &GrupoUsuarioPermissao::excluir),
        field("liberar", &GrupoUsuarioPermissao::liberar),
        field("confirmar", &GrupoUsuarioPermissao::confirmar));
// Guards the size of the table only: a ninth permission flag needs a member, an entry above and a
// 9 here.
static_assert(kGrupoUsuarioPermissao.kSize == 8);
// clang-format on

} // namespace

GrupoUsuarioPermissao GrupoUsuarioPermissao::fromJson(const vn::Json &json)
{
    return kGrupoUsuarioPermissao.read(json);
}

vn::Json GrupoUsuarioPermissao::toJson() const
{
    return kGrupoUsuarioPermissao.write(*this);
}

} // namespace vn
