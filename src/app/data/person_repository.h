#pragma once

#include "app/core/enums.h"
#include "shared/json/json.h"
#include "shared/models/cidade.h"
#include "shared/models/pessoa.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace vn {

// People (customers and employees) and cities. Failed requests reach the caller as the request
// layer's failures.
class PersonRepository
{
public:
    PersonRepository() = delete;

    // The first person of GET "/v2/pessoas/pessoa?inativo=false&id=<id>", or none; a null id
    // gives none without a request.
    static QCoro::Task<std::optional<Pessoa>> getPersonById(std::optional<qint64> id);

    // By name or CPF/CNPJ (at most 100; an empty text lists the first 100) or by id (at most one).
    static QCoro::Task<QList<Pessoa>> getPersonList(QString text, SearchType type);

    // Registers a customer (POST "/pessoas/pessoa" with the object as body); the first person of
    // the reply, or none.
    static QCoro::Task<std::optional<Pessoa>> createPerson(vn::Json person);

    // The cities of a state, "PORTO VELHO", "CANDEIAS DO JAMARI" and "HUMAITÁ" first, otherwise in
    // reply order; none without a request for a null or empty state code.
    static QCoro::Task<std::optional<QList<Cidade>>> getCitiesByUf(std::optional<QString> uf);
};

} // namespace vn
