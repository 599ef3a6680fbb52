#pragma once

#include "shared/models/pagamento.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace vn {

// The payment titles (means of payment), in reply order; each call asks the server anew.
class PaymentRepository
{
public:
    PaymentRepository() = delete;

    static QCoro::Task<QList<Titulo>> getPaymentTitles();
};

} // namespace vn
