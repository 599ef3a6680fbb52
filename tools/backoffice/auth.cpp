// Authentication and the login's lookups: employee by identification, permissions, accounts,
// companies and configuration.
#include "backoffice/routes.h"

namespace backoffice {

// Tries the configured supervisor first, then the active employees in stored order; a supervisor
// name with the wrong password still goes on to the employees. User names match in any letter
// case, passwords only exactly. An empty stored password never matches, so an account without one
// cannot log in. The identity carries the user name as typed, not as stored.
std::optional<Identity> identify(State &state, const QString &usuario, const QString &senha)
{
    const Json &auth = state.autenticacao;
    const QString supervisorPassword = textOf(auth, "senhaSupervisor");
    if (usuario.compare(textOf(auth, "usuarioSupervisor"), Qt::CaseInsensitive) == 0
        && !supervisorPassword.isEmpty() && senha == supervisorPassword) {
        Identity who { usuario, std::nullopt, true };
        // The supervisor need not be linked to a person: a missing or negative id leaves pessoaId
        // unset.
        const qint64 id = intOf(auth, "pessoaSupervisorId", -1);
        if (id >= 0)
            who.pessoaId = id;
        return who;
    }
    for (const Json &p : state.pessoas) {
        const QString code = textOf(p, "senhaIdentificacao");
        if (boolOf(p, "funcionario") && !boolOf(p, "inativo") && !code.isEmpty() && code == senha
            && textOf(p, "usuario").compare(usuario, Qt::CaseInsensitive) == 0)
            return Identity { usuario, intOf(p, "id"), false };
    }
    return std::nullopt;
}

// The handlers keep references to state and tokens, so both must outlive the router; settings is
// copied into the login handler. tokenLifetime is dereferenced at each login and must be set by
// then. Only the login passes Access::Open; the other routes take the default of Router::add.
void addAuthRoutes(Router &router, State &state, Tokens &tokens, AuthSettings settings)
{
    // A1, A2: the body is JSON whatever the content type says.
    router.add(
        "POST", QStringLiteral("/autenticar"),
        [&state, &tokens, settings](const Request &r) {
            static const Shape shape = Shape::body("usuario:t senha:t conta:t");
            if (auto bad = badBody(r, shape))
                return *bad;
            const QString conta = textOf(r.json, "conta");
            // Checked before the user, so a wrong conta gets its own message whatever the
            // password. An empty one is refused even if the configured value is empty too.
            if (conta.isEmpty() || conta != textOf(state.autenticacao, "conta"))
                return Reply::error(
                    401, QStringLiteral("Banco de dados \"%1\" não encontrado").arg(conta));
            const auto who = identify(state, textOf(r.json, "usuario"), textOf(r.json, "senha"));
            // An unknown user and a wrong password get the same answer.
            if (!who)
                return Reply::error(401, QStringLiteral("Usuário ou senha inválidos"));
            Json data = Json::object();
            data["accessToken"] = tokens.issue(*who, *settings.tokenLifetime).toStdString();
            data["tokenType"] = "Bearer";
            return Reply::data(data);
        },
        Access::Open);

    // L1: the employee whose identification code was typed.
    router.add(
        "POST", QStringLiteral("/vendas/venda/identificarVendedor"), [&state](const Request &r) {
            static const Shape shape = Shape::body("identificacao:t!");
            if (auto bad = badBody(r, shape))
                return *bad;
            const QString code = textOf(r.json, "identificacao");
            // The code alone decides, without a user name, so if two active employees share one,
            // the first in stored order is returned. The stored record holds senhaIdentificacao;
            // the reply carries what State::publicPessoa makes of it, in an array of one.
            for (const Json &p : state.pessoas) {
                if (boolOf(p, "funcionario") && !boolOf(p, "inativo") && !code.isEmpty()
                    && textOf(p, "senhaIdentificacao") == code)
                    return Reply::data(Json::array({ State::publicPessoa(p) }));
            }
            return Reply::error(404, QStringLiteral("Nenhum funcionário com essa identificação"));
        });

    // L2
    router.add("GET", QStringLiteral("/sistema/grupousuario/{grupo}/permissoes"),
        [&state](const Request &r) {
            const auto group = r.idParam(QStringLiteral("grupo"));
            if (!group)
                return Reply::error(400,
                    QStringLiteral("Grupo de usuário inválido: %1")
                        .arg(r.params.value(QStringLiteral("grupo"))));
            // A group with no rows, even one that does not exist, gets an empty array and not a
            // 404.
            Json rows = Json::array();
            for (const Json &row : state.permissoes) {
                if (intOf(row, "grupoUsuarioId") == *group)
                    rows.push_back(row);
            }
            return Reply::data(rows);
        });

    // L3: the employee's account links, each with its account.
    router.add("GET", QStringLiteral("/pessoas/pessoa/{pessoa}/contacorrente"),
        [&state](const Request &r) {
            const auto id = r.idParam(QStringLiteral("pessoa"));
            if (!id)
                return Reply::error(400,
                    QStringLiteral("Pessoa inválida: %1")
                        .arg(r.params.value(QStringLiteral("pessoa"))));
            // Tells an unknown person (404) from a known one without links, who gets an empty
            // array.
            if (!state.pessoa(*id))
                return Reply::error(404, QStringLiteral("Pessoa %1 não encontrada").arg(*id));
            Json links = Json::array();
            for (const Json &link : state.pessoaContasCorrentes) {
                if (intOf(link, "pessoaId") != *id)
                    continue;
                // A copy, so adding the account below does not change the link held in state.
                Json item = link;
                const Json *account
                    = State::find(state.contasCorrentes, intOf(link, "contaCorrenteId"));
                // A link whose account is not found stays in the list with a null contaCorrente.
                item["contaCorrente"] = account ? *account : Json();
                links.push_back(std::move(item));
            }
            return Reply::data(links);
        });

    // L4, L5
    router.add("GET", QStringLiteral("/sistema/empresa"),
        [&state](const Request &) { return Reply::data(state.empresas); });
    // Like the route above, sends the whole list as it stands in state at the time of the request.
    router.add("GET", QStringLiteral("/sistema/configuracao"),
        [&state](const Request &) { return Reply::data(state.configuracoes); });
}

} // namespace backoffice
