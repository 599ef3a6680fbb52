#pragma once

#include "support/backoffice_fixture.h"

#include <QByteArray>

namespace vn::test {

// The PDF bytes of a report of the back-office for an order, with at least `pages` pages
// (its "paginas" parameter); empty when the back-office sends none.
QByteArray fetchReportPdf(BackofficeFixture &fixture, const char *code, qint64 orderId, int pages);

} // namespace vn::test
