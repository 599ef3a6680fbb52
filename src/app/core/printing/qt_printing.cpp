/*
 * Prints PDFs by drawing each page into an image and painting that image on a QPrinter. Both ways
 * in, by printer name and by dialog, load the document with loadPdf(), set the printer up with
 * preparePrinter() and finish in paintPdf(). Loading comes first, so unreadable bytes throw before
 * a job starts or a dialog opens. paintPdf() suspends between pages, so its callers keep the
 * printer and the document in their own coroutine frames until it is done.
 */
#include "app/core/printing/qt_printing.h"

#include "shared/core/loop_waits.h"
#include "shared/core/vn_error.h"

#include <QApplication>
#include <QBuffer>
#include <QCoro/QCoroSignal>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <chrono>

using namespace std::chrono_literals;

namespace vn {

namespace {

constexpr int kDpi = 300;

// The page at kDpi, its transparent ground made white.
QImage renderPage(QPdfDocument &document, int page)
{
    const QSizeF points = document.pagePointSize(page);
    // PDF sizes are in points, 72 to the inch: a page of 595 x 842 points becomes 2479 x 3508
    // pixels.
    const QSize pixels = (points * kDpi / 72.0).toSize();
    QImage sheet(pixels, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.drawImage(0, 0, document.render(page, pixels));
    return sheet;
}

// The active window, else the first visible one that is no popup; null when there is none, which
// leaves the dialog without a parent.
QWidget *dialogParent()
{
    QWidget *window = QApplication::activeWindow();
    if (!window) {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            // Qt::Tool, Qt::ToolTip and Qt::SplashScreen contain the bits of Qt::Popup, so such
            // windows are passed over as well.
            if (w->isVisible() && !w->windowFlags().testFlag(Qt::Popup)) {
                window = w;
                break;
            }
        }
    }
    return window;
}

} // namespace

std::unique_ptr<QPdfDocument> loadPdf(const QByteArray &pdf)
{
    auto document = std::make_unique<QPdfDocument>();
    // The document keeps reading from its buffer, so the buffer lives as long as the document.
    auto *buffer = new QBuffer(document.get());
    buffer->setData(pdf);
    buffer->open(QIODevice::ReadOnly);
    document->load(buffer);
    // The buffer is random access, so load() has finished by now and the status is final.
    if (document->status() != QPdfDocument::Status::Ready || document->pageCount() < 1)
        throw TechnicalError(QStringLiteral("O documento não é um PDF legível."));
    return document;
}

void preparePrinter(QPrinter &printer)
{
    // The settings must be in place before a painter begins on the printer; a resolution set later
    // has no effect on the running job.
    printer.setDocName(QStringLiteral("Document"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setResolution(kDpi);
    printer.setFullPage(true);
}

QCoro::Task<void> paintPdf(QPrinter &printer, QPdfDocument &document)
{
    int first = 0;
    int last = document.pageCount() - 1;
    // Printer pages count from 1, the document's from 0: pages 3 to 5 become 2 to 4. With an end
    // below the start, only the start page is printed.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage() - 1);
        last = std::min(last, std::max(printer.toPage(), printer.fromPage()) - 1);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw TechnicalError(QStringLiteral("A impressora não aceitou o trabalho."));
    // Sharp text on receipts: no lossy compression of the page images.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    const QSize sheetSize(printer.width(), printer.height());
    for (int page = first; page <= last; ++page) {
        // begin() has already opened the first sheet; a newPage() there would put a blank one in
        // front.
        if (page > first) {
            printer.newPage();
            co_await vn::sleepFor(0ms);
        }
        const QImage image = renderPage(document, page);
        QSize size = image.size();
        // Only shrinks: on a sheet of 2480 x 3508, an image of 3508 x 2480 becomes 2480 x 1753,
        // while a narrow receipt keeps its size in the top left corner.
        if (size.width() > sheetSize.width() || size.height() > sheetSize.height())
            size = size.scaled(sheetSize, Qt::KeepAspectRatio);
        painter.drawImage(QRect(QPoint(0, 0), size), image);
    }
    // The job is completed here, so a refusal can still surface after all pages were painted.
    if (!painter.end())
        throw TechnicalError(QStringLiteral("A impressora não aceitou o trabalho."));
}

QStringList QtPrinting::printers()
{
    return QPrinterInfo::availablePrinterNames();
}

QCoro::Task<void> QtPrinting::printPdf(QString printer, QByteArray pdf)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull())
        throw TechnicalError(
            QStringLiteral("Impressora ") + printer + QStringLiteral(" não encontrada."));
    const auto document = loadPdf(pdf);
    QPrinter device(info, QPrinter::HighResolution);
    if (!device.isValid())
        throw TechnicalError(
            QStringLiteral("Impressora ") + printer + QStringLiteral(" indisponível."));
    preparePrinter(device);
    co_await paintPdf(device, *document);
}

QCoro::Task<bool> QtPrinting::printWithDialog(QByteArray pdf)
{
    const auto document = loadPdf(pdf);
    auto device = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Done before the dialog opens, so that what the user picks there overrides these defaults and
    // reaches paintPdf() through the same printer.
    preparePrinter(*device);
    // Not deleted on close: the finished signal reaches the awaiting coroutine queued, and a
    // dialog deleted before that would never let it resume.
    QPointer<QPrintDialog> dialog = new QPrintDialog(device.get(), dialogParent());
    // Limits the page range the user can enter to the pages the document has.
    dialog->setMinMax(1, document->pageCount());
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // The parent window may have taken the dialog with it before this coroutine resumed; the
    // QPointer is then null.
    if (dialog)
        dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return false;
    co_await paintPdf(*device, *document);
    co_return true;
}

} // namespace vn
