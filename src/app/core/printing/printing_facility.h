#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

namespace vn {

// The local printers as the terminal uses them. Every job goes out under the name "Document" on
// A4 paper, one printed page for each page of the PDF.
class PrintingFacility
{
public:
    virtual ~PrintingFacility() = default;

    // The system's printers, in the system's order.
    virtual QStringList printers() = 0;
    // Prints the PDF on the named printer without a dialog. Completes once the job has been handed
    // to the system; throws vn::Error when the printer is unknown, the bytes are not a readable PDF
    // or the job cannot be handed over.
    virtual QCoro::Task<void> printPdf(QString printer, QByteArray pdf) = 0;
    // Opens the system print dialog for the PDF and completes when it has closed: true when the
    // user printed. Opens with QPrintDialog::open, so no event loop is nested.
    virtual QCoro::Task<bool> printWithDialog(QByteArray pdf) = 0;
};

// The facility registered in the service registry, else the one that prints with Qt.
std::shared_ptr<PrintingFacility> printingFacility();

} // namespace vn
