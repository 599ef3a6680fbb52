#pragma once

#include "shared/models/grupo_usuario_permissao.h"
#include "shared/models/pessoa.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace vn {

// The employee lookups the login and the access checks (manager release and supervisor fallback,
// see AccessRepository) share.
class EmployeeRepository
{
public:
    EmployeeRepository() = delete;

    // The employee who owns an identification code: POST "/vendas/venda/identificarVendedor" with
    // {"identificacao": code}, the first person of the reply's data (one object counts as a list
    // of one). An error reply, a null payload or an empty list fails (the last with "No element"),
    // so in practice the result is never none.
    static QCoro::Task<std::optional<Pessoa>> getEmployeeByPassword(QString password);

    // The permission rows of the employee's user group, in reply order:
    // GET "/sistema/grupousuario/<grupoUsuarioId>/permissoes". A failed request propagates; an
    // employee without a group gives an empty list without a request. The login reads them so:
    // an employee whose rows could not be read is not logged in with none.
    static QCoro::Task<QList<GrupoUsuarioPermissao>> readEmployeePermissions(Pessoa employee);

    // The same for the access checks' lookups. Never fails: a failure logs
    // "[]>> cant get permissions " and gives an empty list.
    static QCoro::Task<QList<GrupoUsuarioPermissao>> getEmployeePermissions(Pessoa employee);
};

} // namespace vn
