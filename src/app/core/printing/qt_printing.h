#pragma once

#include "app/core/printing/printing_facility.h"

#include <QPdfDocument>

#include <memory>

class QPrinter;

namespace vn {

// Prints through Qt: Qt Pdf renders each page at 300 dpi on a white ground and the page images go
// to a QPrinter. The printers are the system's (CUPS on Linux; CUPS_SERVER is honoured).
class QtPrinting : public PrintingFacility
{
public:
    QStringList printers() override;
    QCoro::Task<void> printPdf(QString printer, QByteArray pdf) override;
    QCoro::Task<bool> printWithDialog(QByteArray pdf) override;
};

// The document of PDF bytes; throws vn::Error when they are not a readable PDF.
std::unique_ptr<QPdfDocument> loadPdf(const QByteArray &pdf);

// Sets a job up the way the terminal prints: name "Document", A4, 300 dpi, the whole sheet.
void preparePrinter(QPrinter &printer);

// Paints the document's pages on the printer, one sheet each (the printer's page range when one
// was chosen), at their own size, made smaller only where a page is larger than the sheet. Lets
// the event loop run between pages. Throws vn::Error when the printer refuses the job.
QCoro::Task<void> paintPdf(QPrinter &printer, QPdfDocument &document);

} // namespace vn
