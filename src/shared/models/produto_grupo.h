#pragma once

// A product group, shown as the group buttons of the order screen. The local store keeps groups
// in the box "produtoGrupo-offline" (see ProdutoGrupoAdapter).

#include "shared/json/json.h"

#include <QList>
#include <QString>

#include <optional>

struct ProdutoGrupo
{
    std::optional<qint64> id{};
    std::optional<QString> descricao{};
    std::optional<bool> inativo{};
    std::optional<bool> naoExibirAplicativosExternos{};

    static QString typeName() { return QStringLiteral("ProdutoGrupo"); }
    static ProdutoGrupo fromJson(const vn::Json &json);
    vn::Json toJson() const;
};
