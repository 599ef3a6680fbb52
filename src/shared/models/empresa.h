/*
 * Holds a company's registration and address data as optional values that can be read from JSON
 * and written back.
 */
#pragma once

// A company of the establishment, chosen at login ("N/A" is shown for a null `nomeFantasia`).

#include "shared/json/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace vn {

struct Empresa
{
    std::optional<qint64> id {};
    std::optional<QString> nomeFantasia {};
    std::optional<QString> razaoSocial {};
    // Text, so leading zeros and punctuation stay as received.
    std::optional<QString> cnpjCpf {};
    std::optional<QString> ieRg {};
    std::optional<QString> inscricaoMunicipal {};
    std::optional<qint64> regimeTributario {};
    std::optional<QString> logradouro {};
    std::optional<QString> numero {};
    std::optional<QString> cep {};
    std::optional<QString> bairro {};
    std::optional<QString> uf {};
    // Only the number of the city is held, with no Cidade inside, so a city's name has to be
    // looked up elsewhere; `uf` is a separate value and does not follow when this id changes.
    std::optional<qint64> cidadeId {};
    std::optional<QString> telefone {};
    std::optional<QString> celular {};
    std::optional<qint64> regimeEspecialTributacao {};
    std::optional<QString> cnae {};
    std::optional<qint64> contadorId {};
    std::optional<qint64> tipoPessoa {};
    std::optional<QString> codigoGeral {};
    std::optional<QString> imagemGuid {};

    static QString typeName() { return QStringLiteral("Empresa"); }
    static Empresa fromJson(const vn::Json &json);
    vn::Json toJson() const;
};

} // namespace vn
