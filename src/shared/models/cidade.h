/*
 * Holds a city as plain data with optional members, so an unset value stays distinct from an empty
 * text or a zero id.
 */
#pragma once

// A city of a state (UF).

#include "shared/json/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace vn {

struct Cidade
{
    std::optional<qint64> id {};
    std::optional<QString> nome {};
    std::optional<QString> uf {};
    std::optional<QString> codigoIbge {};
    std::optional<QString> codigoGeral {};

    static QString typeName() { return QStringLiteral("Cidade"); }
    static Cidade fromJson(const vn::Json &json);
    vn::Json toJson() const;
};

} // namespace vn
