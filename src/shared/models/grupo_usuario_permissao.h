#pragma once

// A permission row of a user group, looked up by `objeto` ("FATVENDA", "ESTVENDA",
// "CANCITEMVENDA", "LIBEXCORCAMENTO"). A null `liberar` counts as not released.

#include "shared/json/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace vn {

struct GrupoUsuarioPermissao
{
    std::optional<qint64> grupoUsuarioId {};
    std::optional<QString> tipo {};
    std::optional<QString> objeto {};
    std::optional<bool> alterar {};
    std::optional<bool> incluir {};
    std::optional<bool> excluir {};
    std::optional<bool> liberar {};
    std::optional<bool> confirmar {};

    static QString typeName() { return QStringLiteral("GrupoUsuarioPermissao"); }
    static GrupoUsuarioPermissao fromJson(const vn::Json &json);
    vn::Json toJson() const;
};

} // namespace vn
