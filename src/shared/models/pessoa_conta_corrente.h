#pragma once

// The link of a person to an account; `padrao` marks the default one (null counts as false).
// In the reply of a person's accounts each item also carries the account under "contaCorrente":
// this reader ignores it; read it with ContaCorrente::fromJson and keep the two as a pair.

#include "shared/json/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace vn {

struct PessoaContaCorrente
{
    std::optional<qint64> id {};
    std::optional<qint64> pessoaId {};
    std::optional<qint64> contaCorrenteId {};
    std::optional<bool> padrao {};

    static QString typeName() { return QStringLiteral("PessoaContaCorrente"); }
    static PessoaContaCorrente fromJson(const vn::Json &json);
    vn::Json toJson() const;
};

} // namespace vn
