#include "app/modules/login/repository/login_repository.h"

#include "app/core/utils/end_point.h"

#include <QDebug>

namespace vn {

QCoro::Task<std::optional<Pessoa>> LoginRepository::getEmployeeByPassword(QString password)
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
        throw vn::Error(QStringLiteral("No element"));
    co_return people.first();
}

QCoro::Task<QList<GrupoUsuarioPermissao>> LoginRepository::getEmployeePermissions(Pessoa employee)
{
    if (!employee.grupoUsuarioId)
        co_return QList<GrupoUsuarioPermissao>();
    const QString path = QStringLiteral("/sistema/grupousuario/")
        + QString::number(*employee.grupoUsuarioId) + QStringLiteral("/permissoes");
    static const VRequestOptions<GrupoUsuarioPermissao> options { .fromJson
        = &GrupoUsuarioPermissao::fromJson };
    try {
        co_return co_await EndPoint(path).get<GrupoUsuarioPermissao>(options);
    } catch (...) { }
    qDebug().noquote() << QStringLiteral("[]>> cant get permissions ");
    co_return QList<GrupoUsuarioPermissao>();
}

} // namespace vn
