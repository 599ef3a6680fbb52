#pragma once

#include "app/core/enums.h"
#include "app/data/employee_repository.h"
#include "shared/json/json.h"
#include "shared/models/conta_corrente.h"
#include "shared/models/empresa.h"
#include "shared/models/grupo_usuario_permissao.h"
#include "shared/models/pessoa.h"
#include "shared/models/pessoa_conta_corrente.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace vn {

// One account link of an employee with the account it points to.
using AccountPair = std::pair<PessoaContaCorrente, ContaCorrente>;

// What the login copies from one server configuration, read and checked before anything is
// stored (LoginRepository::readConfiguration).
struct ServerConfiguration
{
    vn::Json raw; // the configuration map as the server sent it
    QList<Modules> modules; // fastCash, table, card, ticket, as enabled
    int tempoEsperaPesquisaProduto = 500;
    int casasDecimaisValor = 2;
    int casasDecimaisQuantidade = 2;
};

// The login's server calls, the employee lookups (shared with the access checks) among them.
class LoginRepository : public EmployeeRepository
{
public:
    LoginRepository() = delete;

    // The employee's account links, each with its account (the item's "contaCorrente"):
    // GET "/pessoas/pessoa/<id>/contacorrente". A failure propagates.
    static QCoro::Task<QList<AccountPair>> getUserAccount(qint64 employeeId);

    // GET "/sistema/empresa". Any failure gives the one company {1, "Padrão", "Padrão"}.
    static QCoro::Task<QList<Empresa>> getCompanies();

    // The application's version string.
    static QCoro::Task<std::optional<QString>> getAppVersion();

    // GET "/sistema/configuracao": the map of the chosen company (GlobalNotifier::selectedCompany),
    // else the first one; none for an empty list. A failure propagates.
    static QCoro::Task<std::optional<vn::Json>> getConfigurations();

    // Checks a configuration and reads what the login needs of it; stores nothing. Fails with
    // "ignore-Controle de Pedidos não habilitado" when order control is off, and with an
    // "ignore-" text naming the value when a required one is missing or of the wrong kind (the
    // three sale flags, the two decimals as texts, "clientePadrao").
    static ServerConfiguration readConfiguration(const vn::Json &config);

    // Copies a configuration: the server keys into the default store, the sale modules, decimals
    // and search wait into globalNotifier() (without a notification), then the local-images flag
    // from Keys::imageRoute. Checks everything first (readConfiguration), so a refused
    // configuration stores nothing.
    static QCoro::Task<void> syncConfigurations(vn::Json config);
};

} // namespace vn
