// People (customers and employees) and cities.
#include "backoffice/routes.h"

namespace backoffice {

void addPersonRoutes(Router &router, State &state)
{
    // C1 (by "id"), C2 (by name or CPF/CNPJ in "Filtro", or by "Id"); keys in any case.
    router.add("GET", QStringLiteral("/v2/pessoas/pessoa"), [&state](const Request &r) {
        const auto id = r.queryNumber(u"id");
        // queryNumber is empty both for a missing id and for an unreadable one, so the raw value
        // tells them apart. Without this check a mistyped id would switch the filter off and list
        // everybody.
        if (r.queryValue(u"id") && !id)
            return Reply::data(Json::array()); // a typed id that is not a number matches nobody
        const auto filter = r.queryValue(u"Filtro");
        const QString key = filter ? searchKey(*filter) : QString();
        const QString digits = filter ? digitsOf(*filter) : QString();
        const auto inactive = r.queryValue(u"inativo");
        // A missing or unreadable top becomes -1, meaning no limit. Since the limit is tested
        // before a person is added, top=0 gives an empty list.
        const qint64 top = r.queryNumber(u"top").value_or(-1);
        Json found = Json::array();
        for (const Json &p : state.pessoas) {
            if (top >= 0 && qint64(found.size()) >= top)
                break;
            // Without the parameter both active and inactive people are listed. With it, "true" in
            // any case selects the inactive ones and any other text the active ones.
            if (inactive
                && boolOf(p, "inativo") != (inactive->compare(u"true", Qt::CaseInsensitive) == 0))
                continue;
            if (id && intOf(p, "id") != *id)
                continue;
            if (filter) {
                const bool byName = searchKey(textOf(p, "razaoSocial")).contains(key)
                    || searchKey(textOf(p, "nomeFantasia")).contains(key);
                // The empty check is needed because every text contains the empty one: a filter
                // without digits, such as a plain name, would otherwise match each person by
                // document.
                const bool byDocument
                    = !digits.isEmpty() && digitsOf(textOf(p, "cnpjCpf")).contains(digits);
                if (!byName && !byDocument)
                    continue;
            }
            found.push_back(State::publicPessoa(p));
        }
        return Reply::data(found);
    });

    // C3: a new customer.
    router.add("POST", QStringLiteral("/pessoas/pessoa"), [&state](const Request &r) {
        static const Shape shape = Shape::body(
            "razaoSocial:t! nomeFantasia:t cnpjCpf:t cliente:b telefone:t logradouro:t numero:t "
            "bairro:t uf:t cidadeId:i*");
        if (auto bad = badBody(r, shape))
            return *bad;
        // A name made only of spaces satisfies a required text field, so it is tested separately
        // after trimming.
        if (textOf(r.json, "razaoSocial").trimmed().isEmpty())
            return Reply::error(400, QStringLiteral("Informe o nome do cliente"));
        // The body is filled in first and the fixed fields are written over it, so a request
        // carrying cliente false still creates a customer.
        Json person = pessoaShape().fill(r.json);
        person["id"] = State::nextId(state.pessoas);
        person["cliente"] = true;
        person["funcionario"] = false;
        person["fornecedor"] = false;
        person["inativo"] = false;
        person["tipoPessoa"] = textOf(r.json, "cnpjCpf").size() > 14 ? 2 : 1;
        person["criadoEm"] = nowDateTimeText().toStdString();
        state.pessoas.push_back(person);
        // The stored record stays complete; the reply, like the search above, carries only what
        // publicPessoa lets out.
        return Reply::data(Json::array({ State::publicPessoa(person) }));
    });

    // C4
    router.add("GET", QStringLiteral("/sistema/cidade"), [&state](const Request &r) {
        const auto uf = r.queryValue(u"uf");
        Json found = Json::array();
        for (const Json &c : state.cidades) {
            // Without uf each city is returned; with it the state code must match whole, in any
            // case.
            if (!uf || textOf(c, "uf").compare(*uf, Qt::CaseInsensitive) == 0)
                found.push_back(c);
        }
        return Reply::data(found);
    });
}

} // namespace backoffice
