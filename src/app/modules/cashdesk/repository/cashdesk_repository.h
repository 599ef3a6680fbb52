#pragma once

#include "shared/models/pagamento.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace vn {

// The logged-in employee's cash movements.
class CashdeskRepository
{
public:
    CashdeskRepository() = delete;

    // GET "/financeiro/movimento?Funcionario=<Keys.employeeId>". A failure propagates.
    static QCoro::Task<QList<Movimento>> getEmployeeCashdesks();
};

} // namespace vn
