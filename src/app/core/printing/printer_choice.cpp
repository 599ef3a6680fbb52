/*
 * Chooses a printer by name from the stored settings and prints on it, with the system dialog as
 * the way out. printWithPrinterChoice() reads the settings, then printOnChosenPrinter() asks
 * choosePrinter() for a printer and a ready-made notice. The choice itself touches neither storage
 * nor printers: it works on the input and the list of names alone. The notice is used only if the
 * direct job does not go through.
 */
#include "app/core/printing/printer_choice.h"

#include "app/core/printing/printing_facility.h"
#include "app/core/storage/memory.h"
#include "shared/store/box_json.h"

#include <QDebug>

namespace vn {

namespace {

std::optional<QString> upper(const std::optional<QString> &text)
{
    return text ? std::optional<QString>(text->toUpper()) : std::nullopt;
}

// With "Caixa" and "Cozinha 2", the target "COZINHA" gives "Cozinha 2", while "BAR" matches
// nothing and gives "Caixa". An empty target is contained in every name and so gives the first
// printer too.
std::optional<QString> firstContaining(const QStringList &printers, const QString &target)
{
    for (const QString &name : printers) {
        // The target, as given, against the name in capitals (not a case-blind match).
        if (name.toUpper().contains(target)) // clazy:exclude=qstring-insensitive-allocation
            return name;
    }
    return printers.isEmpty() ? std::nullopt : std::optional<QString>(printers.first());
}

// A per-report printer as text: texts as they are, other values in their JSON form.
QString printerText(const BoxValue &value)
{
    if (value.kind() == BoxValue::Kind::Text)
        return *value.as<QString>();
    return QString::fromStdString(boxValueToJson(value).dump());
}

} // namespace

PrinterChoice choosePrinter(const PrinterChoiceInput &input, const QStringList &printers)
{
    std::optional<QString> target = upper(input.defaultPrinter);
    bool perReport = false;
    if (input.reportCode) {
        for (const auto &[code, printer] : input.memoryPrinter) {
            // The first entry with the code wins, so the stored order matters when a code appears
            // twice.
            if (code == *input.reportCode) {
                target = printer.toUpper();
                perReport = true;
                break;
            }
        }
    }

    PrinterChoice choice;
    // A missing default also differs from kReportOwnPrinter and takes this branch; a per-report
    // entry takes it whatever the default is.
    if (input.defaultPrinter != QStringView(kReportOwnPrinter) || perReport) {
        // Only possible without a stored default and without a per-report entry. The first
        // printer's name then stands in, which also gives the notice a name to show.
        if (!target) {
            choice.targetMissing = true;
            if (!printers.isEmpty())
                target = printers.first().toUpper();
        }
        choice.target = target.value_or(QString());
        choice.printer = firstContaining(printers, choice.target);
        choice.notice = { QStringLiteral("Impressora não localizada"),
            QStringLiteral("impressora ") + choice.target + QStringLiteral(" nao localizada") };
        return choice;
    }

    // Without a report printer the search is for "--", which falls back to the first printer
    // unless a name contains it.
    choice.target = upper(input.reportPrinter).value_or(QStringLiteral("--"));
    choice.printer = firstContaining(printers, choice.target);
    choice.notice = { QStringLiteral("Impressora não encontrada"), {} };
    return choice;
}

QCoro::Task<bool> printOnChosenPrinter(PrintingFacility &facility, QByteArray pdf,
    PrinterChoiceInput input, PrinterNoticeSink showNotice)
{
    const PrinterChoice choice = choosePrinter(input, facility.printers());
    if (choice.targetMissing)
        qDebug().noquote() << QStringLiteral("[onPrint]>> resultPrinter is null cant find");
    if (choice.printer) {
        try {
            // Passes a copy of the PDF, because the dialog below still needs the bytes if this job
            // fails.
            co_await facility.printPdf(*choice.printer, pdf);
            co_return true;
        } catch (const std::exception &error) {
            qDebug().noquote() << QStringLiteral("[onPrint]>> ") + QString::fromUtf8(error.what());
        }
    }
    // Reached without a printer or after a failure. The dialog is awaited out here because C++
    // allows no co_await inside a catch block.
    if (showNotice)
        showNotice(choice.notice);
    co_return co_await facility.printWithDialog(pdf);
}

QCoro::Task<PrinterChoiceInput> readPrinterChoiceInput(
    std::optional<ConfiguracaoRelatorioItem> config)
{
    PrinterChoiceInput input;
    input.defaultPrinter = (co_await Memory1::read(Keys::defaultPrinter)).as<QString>();
    const BoxValue memory = co_await Memory1::read(Keys::memoryPrinter);
    // When no map comes back, value_or gives an empty one and the list stays empty.
    for (const auto &[key, printer] : memory.as<BoxMap>().value_or(BoxMap())) {
        if (key.kind() == BoxValue::Kind::Text)
            input.memoryPrinter.append({ *key.as<QString>(), printerText(printer) });
    }
    if (config) {
        input.reportCode = config->codigoRelatorio;
        input.reportPrinter = config->impressoraPadrao;
    }
    co_return input;
}

QCoro::Task<bool> printWithPrinterChoice(
    QByteArray pdf, std::optional<ConfiguracaoRelatorioItem> config, PrinterNoticeSink showNotice)
{
    PrinterChoiceInput input = co_await readPrinterChoiceInput(std::move(config));
    // Held in this coroutine's frame until the job ends, since printOnChosenPrinter() keeps only a
    // reference to the facility.
    const std::shared_ptr<PrintingFacility> facility = printingFacility();
    co_return co_await printOnChosenPrinter(
        *facility, std::move(pdf), std::move(input), std::move(showNotice));
}

} // namespace vn
