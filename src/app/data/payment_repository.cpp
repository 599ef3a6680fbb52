/*
 * Fetches the payment titles with one GET, parsing the reply through options shared by all calls.
 */
#include "app/data/payment_repository.h"

#include "app/core/utils/end_point.h"

namespace vn {

namespace {

const VRequestOptions<Titulo> kTitulos { .fromJson = &Titulo::fromJson };

} // namespace

QCoro::Task<QList<Titulo>> PaymentRepository::getPaymentTitles()
{
    co_return co_await EndPoint(QStringLiteral("/financeiro/titulo")).get<Titulo>(kTitulos);
}

} // namespace vn
