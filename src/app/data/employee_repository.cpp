/*
 * Fetches employees and their permission rows from the server through EndPoint. One permission
 * read lets failures through, and the other wraps it and turns them into an empty list, so the
 * caller chooses between learning of a failure and going on without rows.
 */
#include "app/data/employee_repository.h"

#include "app/core/utils/end_point.h"
#include "shared/core/vn_error.h"

#include <QDebug>

namespace vn {

QCoro::Task<std::optional<Pessoa>> EmployeeRepository::getEmployeeByPassword(QString password)
{
    vn::Json body = vn::Json::object();
    body["identificacao"] = password;
    // A named object: a braced temporary passed to a coroutine inside co_await is destroyed twice
    // by GCC 12.
    const VRequestOptions<Pessoa> options {
        .body = std::move(body), .ignoreResponse = false, .fromJson = &Pessoa::fromJson
    };
    const QList<Pessoa> people
        = co_await EndPoint(QStringLiteral("/vendas/venda/identificarVendedor"))
              .post<Pessoa>(options);
    if (people.isEmpty())
        throw vn::StateError(QStringLiteral("No element"));
    co_return people.first();
}

QCoro::Task<QList<GrupoUsuarioPermissao>> EmployeeRepository::readEmployeePermissions(
    Pessoa employee)
{
    if (!employee.grupoUsuarioId)
        co_return QList<GrupoUsuarioPermissao>();
    // Group 7 gives "/sistema/grupousuario/7/permissoes".
    const QString path = QStringLiteral("/sistema/grupousuario/")
        + QString::number(*employee.grupoUsuarioId) + QStringLiteral("/permissoes");
    static const VRequestOptions<GrupoUsuarioPermissao> options { .fromJson
        = &GrupoUsuarioPermissao::fromJson };
    co_return co_await EndPoint(path).get<GrupoUsuarioPermissao>(options);
}

QCoro::Task<QList<GrupoUsuarioPermissao>> EmployeeRepository::getEmployeePermissions(
    Pessoa employee)
{
    try {
        // The await must stay inside the try, since the inner task's failure surfaces at this
        // point. An empty result thus means no group, no rows or a failed read.
        co_return co_await readEmployeePermissions(std::move(employee));
    } catch (...) { }
    qDebug().noquote() << QStringLiteral("[]>> cant get permissions ");
    co_return QList<GrupoUsuarioPermissao>();
}

} // namespace vn
