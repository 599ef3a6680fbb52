/*
 * Turns person and city queries into server requests and parses the replies into records. Free
 * text goes through queryValue before it joins a path, while numeric ids are appended directly.
 * Calls for a single person take the first item of the reply and map an empty reply to none, so
 * callers can tell "not found" from a failed request, which arrives as an exception.
 */
#include "app/data/person_repository.h"

#include "app/core/utils/end_point.h"
#include "app/core/utils/query_value.h"

#include <algorithm>

namespace vn {

namespace {

// Request options are named objects: a braced temporary passed to a coroutine inside co_await
// is destroyed twice by GCC 12.
const VRequestOptions<Pessoa> kPessoa { .fromJson = &Pessoa::fromJson };
const VRequestOptions<Cidade> kCidade { .fromJson = &Cidade::fromJson };

bool isPriorityCity(const Cidade &city)
{
    static const QStringList priority { QStringLiteral("PORTO VELHO"),
        QStringLiteral("CANDEIAS DO JAMARI"), QStringLiteral("HUMAITÁ") };
    // The comparison is exact, case and accent included, and a city without a name is not a
    // priority one.
    return city.nome && priority.contains(*city.nome);
}

} // namespace

QCoro::Task<std::optional<Pessoa>> PersonRepository::getPersonById(std::optional<qint64> id)
{
    if (!id)
        co_return std::nullopt;
    const QList<Pessoa> people = co_await EndPoint(
        QStringLiteral("/v2/pessoas/pessoa?inativo=false&id=") + QString::number(*id))
                                     .get<Pessoa>(kPessoa);
    if (people.isEmpty())
        co_return std::nullopt;
    co_return people.first();
}

QCoro::Task<QList<Pessoa>> PersonRepository::getPersonList(QString text, SearchType type)
{
    QString path = QStringLiteral("/v2/pessoas/pessoa?inativo=false");
    // By id, text "12" ends the path in "&top=1&Id=12"; in the other branch "A&B" ends it in
    // "&Filtro=A%26B".
    if (type == SearchType::id) {
        path += QStringLiteral("&top=1&Id=") + vn::queryValue(text);
    } else {
        path += QStringLiteral("&top=100");
        if (!text.isEmpty())
            path += QStringLiteral("&Filtro=") + vn::queryValue(text);
    }
    co_return co_await EndPoint(path).get<Pessoa>(kPessoa);
}

QCoro::Task<std::optional<Pessoa>> PersonRepository::createPerson(vn::Json person)
{
    const VRequestOptions<Pessoa> options {
        .body = std::move(person), .ignoreResponse = false, .fromJson = &Pessoa::fromJson
    };
    const QList<Pessoa> created
        = co_await EndPoint(QStringLiteral("/pessoas/pessoa")).post<Pessoa>(options);
    if (created.isEmpty())
        co_return std::nullopt;
    co_return created.first();
}

QCoro::Task<std::optional<QList<Cidade>>> PersonRepository::getCitiesByUf(std::optional<QString> uf)
{
    if (!uf || uf->isEmpty())
        co_return std::nullopt;
    QList<Cidade> cities
        = co_await EndPoint(QStringLiteral("/sistema/cidade?uf=") + vn::queryValue(*uf))
              .get<Cidade>(kCidade);
    // Stable, so both parts keep reply order: X, HUMAITÁ, Y, PORTO VELHO becomes HUMAITÁ, PORTO
    // VELHO, X, Y.
    std::stable_partition(cities.begin(), cities.end(), isPriorityCity);
    co_return cities;
}

} // namespace vn
