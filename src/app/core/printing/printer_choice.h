#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include "shared/models/pagamento.h"

#include <functional>
#include <optional>
#include <utility>

namespace vn {

class PrintingFacility;

// The stored default-printer value that means "each report's own printer".
inline constexpr char16_t kReportOwnPrinter[] = u"Rarada Zaravi";

// What the printer choice reads: the two printing settings and the report setting.
struct PrinterChoiceInput
{
    std::optional<QString> defaultPrinter; // Keys.defaultPrinter, as stored
    // Keys.memoryPrinter in stored order: report code, printer name as text.
    QList<std::pair<QString, QString>> memoryPrinter;
    std::optional<QString> reportCode; // codigoRelatorio of the report setting
    std::optional<QString> reportPrinter; // impressoraPadrao of the report setting
};

// The warning snackbar shown when the chosen printer cannot print.
struct PrinterNotice
{
    QString title;
    QString message; // empty: none
    friend bool operator==(const PrinterNotice &, const PrinterNotice &) = default;
};

struct PrinterChoice
{
    std::optional<QString> printer; // none: the system has no printer
    // Searched for in the upper-cased printer names; empty when no name was known.
    QString target;
    bool targetMissing = false; // a search by the stored default found no name to look for
    PrinterNotice notice; // shown when printing on `printer` fails or there is none
};

// The printer to print on: a per-report printer goes before the default printer; under
// kReportOwnPrinter the report setting's printer is searched. A name chooses the first printer
// whose upper-cased name contains it, and the first printer when none does.
PrinterChoice choosePrinter(const PrinterChoiceInput &input, const QStringList &printers);

using PrinterNoticeSink = std::function<void(const PrinterNotice &)>;

// Prints the PDF on the chosen printer. When there is none, or printing on it fails, shows the
// notice and then the system print dialog, and waits for that. True when a job was handed over.
QCoro::Task<bool> printOnChosenPrinter(PrintingFacility &facility, QByteArray pdf,
    PrinterChoiceInput input, PrinterNoticeSink showNotice);

// The printing settings from the local store (Keys.defaultPrinter, Keys.memoryPrinter) with the
// code and printer of the report setting, when there is one. A stored default printer that is not
// a text throws vn::BoxError; per-report entries whose key is not a text can match no report.
QCoro::Task<PrinterChoiceInput> readPrinterChoiceInput(
    std::optional<ConfiguracaoRelatorioItem> config);

// The printer choice of reports and fiscal notes: reads the settings at every call and prints
// through printOnChosenPrinter on the process's printing facility.
QCoro::Task<bool> printWithPrinterChoice(
    QByteArray pdf, std::optional<ConfiguracaoRelatorioItem> config, PrinterNoticeSink showNotice);

} // namespace vn
