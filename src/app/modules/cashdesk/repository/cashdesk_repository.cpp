/*
 * Reads the stored employee id and asks the server for that employee's movements.
 */
#include "app/modules/cashdesk/repository/cashdesk_repository.h"

#include "app/core/storage/memory.h"
#include "app/core/utils/end_point.h"

namespace vn {

QCoro::Task<QList<Movimento>> CashdeskRepository::getEmployeeCashdesks()
{
    const BoxValue employee = co_await Memory1::read(Keys::employeeId);
    // When the stored value yields no integer, the word null is sent in its place; an id of 7 ends
    // the path in "Funcionario=7".
    const std::optional<qint64> id = employee.as<qint64>();
    const QString path = QStringLiteral("/financeiro/movimento?Funcionario=")
        + (id ? QString::number(*id) : QStringLiteral("null"));
    static const VRequestOptions<Movimento> options { .fromJson = &Movimento::fromJson };
    co_return co_await EndPoint(path).get<Movimento>(options);
}

} // namespace vn
