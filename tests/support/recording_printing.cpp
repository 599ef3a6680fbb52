/*
 * Checks each direct print against the installed and refusing lists and records the accepted ones,
 * while the scope class puts one such facility in the service registry and takes it out again.
 */
#include "support/recording_printing.h"

#include "app/core/utils/service_registry.h"
#include "shared/core/vn_error.h"

namespace vn::test {

QCoro::Task<void> RecordingPrinting::printPdf(QString printer, QByteArray pdf)
{
    // Thrown before the append, so a refused job is never in jobs; the caller meets the error on
    // awaiting the task.
    if (!installed.contains(printer) || refusing.contains(printer))
        throw Error(QStringLiteral("refused by ") + printer);
    jobs.append({ printer, keepDocuments ? pdf : QByteArray(), pdf.size() });
    co_return;
}

QCoro::Task<bool> RecordingPrinting::printWithDialog(QByteArray pdf)
{
    dialogs.append(pdf);
    co_return dialogPrints;
}

RecordingPrintingScope::RecordingPrintingScope() : m_printing(std::make_shared<RecordingPrinting>())
{
    ServiceRegistry::instance().registerInstance<PrintingFacility>(m_printing);
}

RecordingPrintingScope::~RecordingPrintingScope()
{
    ServiceRegistry::instance().unregister<PrintingFacility>();
}

} // namespace vn::test
