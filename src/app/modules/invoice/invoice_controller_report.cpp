// Printing of the order screen: the printing menu, its fiscal-note entry and the default thermal
// print.
#include "app/modules/invoice/invoice_controller.h"

#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/printing/printer_choice.h"
#include "app/core/storage/memory.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/data/access_repository.h"
#include "app/data/report_repository.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/view_pdf_dialog.h"
#include "app/modules/invoice/components/nfce_dialog.h"
#include "app/modules/invoice/components/nfce_status.h"
#include "app/modules/invoice/components/printing_menu.h"
#include "app/modules/invoice/components/reimpress_dialog.h"
#include "app/modules/invoice/repository/invoice_repository.h"
#include "shared/core/detach.h"

#include <QPointer>

namespace vn {

namespace {

const QString kDefaultReportCode = QStringLiteral("Pedido.PED0001");

std::optional<Orcamento> orderOf(
    const std::optional<TableModel> &table, const std::optional<Orcamento> &invoice)
{
    if (table && table->invoice)
        return table->invoice;
    return invoice;
}

void noOrderSnackBar()
{
    kDefaultSnackBar(SnackbarKind::Failure, QStringLiteral("Nenhum orçamento selecionado"),
        QStringLiteral("Verifique o orçamento atual e tente novamente."));
}

vn::Json idParameter(const Orcamento &order)
{
    vn::Json parameters = vn::Json::array();
    parameters.push_back(vn::Json {
        { "nome", "id" }, { "valor", QString::number(order.id.value_or(0)).toStdString() } });
    return parameters;
}

QString reportName(const Orcamento &order)
{
    return QStringLiteral("pedido_") + QString::number(order.id.value_or(0));
}

// What the menu is built from.
struct MenuData
{
    QList<ConfiguracaoRelatorioItem> reports;
    std::optional<NotaFiscal> note;
};

QCoro::Task<MenuData> readMenuData(qint64 orderId)
{
    MenuData data;
    data.reports = co_await ReportRepository::getReportConfigs(QStringLiteral("orcamento"));
    data.note = co_await InvoiceRepository::getNoteByInvoice(orderId);
    co_return data;
}

// What the "NFCE" entry prints.
struct NfcePrint
{
    QByteArray pdf;
    NotaFiscal note;
    QMap<QString, QString> info;
    bool showInfo = false;
};

QCoro::Task<NfcePrint> prepareNfcePrint(NotaFiscal note)
{
    if (note.situacao == 1) {
        if (std::optional<NotaFiscal> authorised = co_await InvoiceRepository::authorizeNfce(note))
            note = *authorised;
    }
    // Only a note the tax authority took is printed.
    requireIssuedNote(note);
    NfcePrint print;
    print.info = nfceStatusInfo(note);
    print.showInfo
        = (co_await Memory1::read(Keys::mostrarDialogoInfoNfce)).as<bool>().value_or(false);
    std::pair<QByteArray, NotaFiscal> printed = co_await InvoiceRepository::printNfce(note);
    print.pdf = std::move(printed.first);
    print.note = std::move(note);
    co_return print;
}

QCoro::Task<void> printNfceEntry(
    QPointer<QWidget> context, NotaFiscal note, ConfiguracaoRelatorioItem entry)
{
    std::function<QCoro::Task<NfcePrint>()> action = [note] {
        return prepareNfcePrint(note);
    };
    const std::optional<NfcePrint> print = co_await loadingWrapper<NfcePrint>(std::move(action));
    if (!print || !context)
        co_return;
    if (print->showInfo) {
        ViewPdfDialogOptions options;
        options.config = entry;
        options.customInfo = print->info;
        co_await viewPdfDialog(print->pdf,
            QStringLiteral("nfce-") + QString::number(print->note.id.value_or(0)), 2.0 / 3.0,
            2.0 / 3.0, std::move(options));
    } else if (!print->pdf.isEmpty()) {
        co_await printWithPrinterChoice(print->pdf, entry, [](const PrinterNotice &notice) {
            kDefaultSnackBar(SnackbarKind::Warning, notice.title, notice.message);
        });
    }
}

QCoro::Task<void> showReport(
    QPointer<QWidget> context, Orcamento order, ConfiguracaoRelatorioItem config)
{
    const QString code = config.codigoRelatorio.value_or(QString());
    std::function<QCoro::Task<std::optional<QByteArray>>()> action = [code, order] {
        return ReportRepository::generateReport(code, idParameter(order));
    };
    const std::optional<std::optional<QByteArray>> pdf
        = co_await loadingWrapper<std::optional<QByteArray>>(std::move(action));
    if (!pdf || !context)
        co_return;
    ViewPdfDialogOptions options;
    options.config = config;
    co_await viewPdfDialog(
        pdf->value_or(QByteArray()), reportName(order), 2.0 / 3.0, 10.0 / 13.0, std::move(options));
}

// The default thermal report of an order and its setting, when the server has one.
struct DefaultReport
{
    std::optional<QByteArray> pdf;
    std::optional<ConfiguracaoRelatorioItem> config;
};

QCoro::Task<DefaultReport> defaultReport(Orcamento order)
{
    std::optional<ConfiguracaoRelatorioItem> config;
    const QList<ConfiguracaoRelatorioItem> configs
        = co_await ReportRepository::getReportConfigs(QStringLiteral("orcamento"));
    for (const ConfiguracaoRelatorioItem &c : configs) {
        if (c.codigoRelatorio == kDefaultReportCode) {
            config = c;
            break;
        }
    }
    std::optional<QByteArray> pdf
        = co_await ReportRepository::generateReport(kDefaultReportCode, idParameter(order));
    co_return DefaultReport { std::move(pdf), std::move(config) };
}

} // namespace

QCoro::Task<void> InvoiceController::onReport(
    QWidget *context, std::optional<TableModel> table, std::optional<Orcamento> invoice)
{
    QPointer<QWidget> caller(context);
    const std::optional<Orcamento> order = orderOf(table, invoice);
    if (!order) {
        noOrderSnackBar();
        co_return;
    }
    std::function<QCoro::Task<MenuData>()> read = [id = order->id.value_or(0)] {
        return readMenuData(id);
    };
    const std::optional<MenuData> data = co_await loadingWrapper<MenuData>(std::move(read));
    if (!data || !caller)
        co_return;

    const std::optional<GrupoUsuarioPermissao> billing = AccessRepository::currentUserPermissions();
    auto *menu = new PrintingMenuContent({ .reports = data->reports,
        .hasNote = data->note.has_value(),
        .mayGenerateNote = billing && billing->liberar.value_or(false),
        .onDefaultPrint = [caller, table, order] {
            detach(InvoiceController::onDefaultReport(caller, table, order));
        } });
    ConfirmationDialogOptions<ConfiguracaoRelatorioItem> options;
    options.contentWidget = menu;
    options.expandContentWidget = true;
    options.widthRatio = 2.0 / 3.0;
    options.heightRatio = 0.2;
    options.hasCancelAction = false;
    options.hasConfirmAction = false;
    ConfirmationSetup setup
        = confirmationSetup(QStringLiteral("Opções de Impressão"), std::move(options));
    // The keyboard starts on the first entry.
    setup.initialFocus = menu->buttons().value(0);
    Route *route = openConfirmationDialog(std::move(setup), "kShowConfirmationDialogWithReturn");
    if (!route)
        co_return;
    const std::optional<ConfiguracaoRelatorioItem> chosen
        = co_await Navigator::resultOf<ConfiguracaoRelatorioItem>(route);
    if (!chosen || !caller)
        co_return;

    switch (chosen->id.value_or(0)) {
    case kNfceEntry:
        co_await printNfceEntry(caller, *data->note, *chosen);
        break;
    case kGenerateNfceEntry:
        detach(onNFCEDialog(*order, { .closeOnDone = false }));
        break;
    case kProductionReprintEntry:
        detach(onReimpressDialog(table));
        break;
    default:
        co_await showReport(caller, *order, *chosen);
        break;
    }
}

QCoro::Task<void> InvoiceController::onDefaultReport(
    QWidget *context, std::optional<TableModel> table, std::optional<Orcamento> invoice)
{
    QPointer<QWidget> caller(context);
    const std::optional<Orcamento> order = orderOf(table, invoice);
    if (!order) {
        noOrderSnackBar();
        co_return;
    }
    std::function<QCoro::Task<DefaultReport>()> generate = [order] {
        return defaultReport(*order);
    };
    const std::optional<DefaultReport> report
        = co_await loadingWrapper<DefaultReport>(std::move(generate));
    if (!report || !caller)
        co_return;
    ViewPdfDialogOptions options;
    options.config = report->config;
    options.printOnStart = true;
    co_await viewPdfDialog(report->pdf.value_or(QByteArray()), reportName(*order), 2.0 / 3.0,
        10.0 / 13.0, std::move(options));
}

void InvoiceController::onReprintProduction(
    TableModel table, QList<std::pair<SentItem, Decimal>> quantities)
{
    std::function<QCoro::Task<void>()> reprint
        = [table = std::move(table), quantities = std::move(quantities)] {
              return InvoiceRepository::rePrintProduction(table, quantities);
          };
    detach(loadingWrapper(std::move(reprint)));
}

} // namespace vn
