/*
 * Builds the history dialog of closed slots and, from it, the details dialog with its printable
 * reports. A change in the search bar calls reload(), which runs the query with the current
 * filters and hands its task to the grid; a tap on a tile opens the order panel beside the report
 * list. A report button starts printHistoryReport, which generates the PDF and shows it inside the
 * loading wrapper. Taps and clicks start detached work, so what that work needs is copied into it.
 */
#include "app/modules/tables/components/history_dialog.h"

#include "app/core/utils/loading_wrapper.h"
#include "app/data/report_repository.h"
#include "app/data/slot/order_module.h"
#include "app/global_widgets/app_async_builder.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/slot_search_bar.h"
#include "app/global_widgets/view_pdf_dialog.h"
#include "app/modules/tables/components/slots_grid.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"
#include "shared/core/loop_waits.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vn {

namespace {

constexpr auto kFocusDelay = std::chrono::milliseconds(100);
constexpr auto kBeforePdf = std::chrono::milliseconds(200);

// The box is returned without a parent, so whoever receives it has to place it in a widget tree.
// AlignCenter keeps the text at its own size in the middle instead of stretching it over the box.
QWidget *centredText(const QString &text)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(
        new AppTextAtom({ .text = text, .textAlign = Qt::AlignHCenter }, box), 0, Qt::AlignCenter);
    return box;
}

// The buttons of the report settings, under "Impressões" and the printer icon.
QWidget *reportButtons(
    const QList<ConfiguracaoRelatorioItem> &configs, std::optional<qint64> orderId)
{
    // Returned without a parent; setWidget() below gives it ownership of the inner widget, and
    // with that of the buttons. With setWidgetResizable the column follows the width of the area;
    // otherwise it would keep its own size.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->addWidget(new AppTextAtom(
        { .text = QStringLiteral("Impressões"), .fontWeight = QFont::DemiBold, .fontSize = 18 },
        inner));
    header->addStretch(1);
    auto *icon = new SvgIconView(Assets::icons::printer, 24, 24, inner);
    icon->setTint(currentTheme().colors.text);
    header->addWidget(icon);
    column->addLayout(header);
    column->addSpacing(20);
    for (qsizetype i = 0; i < configs.size(); ++i) {
        // A setting without a code still gets a button: the empty text becomes both its caption
        // and the code it asks for.
        const QString code = configs.at(i).codigoRelatorio.value_or(QString());
        // The gap goes only between buttons, so three buttons have two gaps of 10 below the
        // header's 20.
        if (i > 0)
            column->addSpacing(10);
        // The click comes long after this function has returned, so code and orderId are captured
        // by value. The handler cannot await, hence the detached task.
        auto *button = new AppElevatedButtonAtom(
            { .onPressed = [code, orderId] { vn::detach(printHistoryReport(code, orderId)); },
                .text = code },
            inner);
        button->setObjectName(QStringLiteral("reportButton"));
        column->addWidget(button);
    }
    // The stretch takes the spare height, which keeps a short list at the top.
    column->addStretch(1);
    scroll->setWidget(inner);
    return scroll;
}

// Both arguments are taken by value because they are used across suspension points, when the
// caller's own variables may be gone.
QCoro::Task<void> generateAndShow(QString codigoRelatorio, std::optional<qint64> orderId)
{
    // Order 42 sends the parameter list [{"nome":"id","valor":"42"}] and names the document
    // "pedido_42". Without an order the id travels as the text "null", giving "pedido_null".
    const QString id = orderId ? QString::number(*orderId) : QStringLiteral("null");
    // Json::array() is spelled out so that the single parameter stays an object inside a list; the
    // inner braces, made of name and value pairs, become that object.
    vn::Json parametros
        = vn::Json::array({ vn::Json { { "nome", "id" }, { "valor", id.toStdString() } } });
    const std::optional<QByteArray> pdf
        = co_await ReportRepository::generateReport(codigoRelatorio, std::move(parametros));
    co_await vn::sleepFor(kBeforePdf);
    // When no PDF came back the viewer is still opened, with empty bytes. The ratios are written
    // 2.0 / 3 because 2 / 3 is an integer division and would give 0.
    co_await viewPdfDialog(
        pdf.value_or(QByteArray()), QStringLiteral("pedido_") + id, 2.0 / 3, 2.0 / 3);
}

} // namespace

// params has been moved from by the time the body runs, so everything below reads m_params. The
// first reload() stands last because it needs both the search bar, for the filters, and the grid,
// for the answer.
HistoryDialog::HistoryDialog(Params params, QWidget *parent)
    : QWidget(parent), m_params(std::move(params))
{
    setObjectName(QStringLiteral("historyDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_search = new SlotSearchBar({ .label = QStringLiteral("Pesquisar número ") + m_params.label,
                                     .onChanged = [this] { reload(); },
                                     .now = m_params.now,
                                     .debounceMilliseconds = m_params.debounceMilliseconds,
                                     .focusDelay = kFocusDelay,
                                     .gap = 100 },
        this);
    m_search->numberField()->setObjectName(QStringLiteral("historyNumberField"));
    column->addWidget(m_search);
    column->addSpacing(20);

    m_grid = new SlotsGrid({ .maxTileWidth = 300,
                               .spacing = 10,
                               .ratio = 2.3,
                               .bottomSpace = 100,
                               .label = m_params.label,
                               .showLock = false,
                               .showCustomerName = false,
                               .onTap =
                                   [](const TableModel &model) {
                                       onHistoryDetailsDialog(model);
                                   } },
        this);
    column->addWidget(m_grid, 1);
    reload();
}

HistoryDialog::~HistoryDialog() = default;

AppTextfieldAtom *HistoryDialog::numberField() const
{
    return m_search->numberField();
}

AppDatePicker *HistoryDialog::datePicker() const
{
    return m_search->datePicker();
}

// Nothing is cached here: the period and number are read from the search bar at the moment of the
// call.
HistoryFilters HistoryDialog::filters() const
{
    return { .dataInicial = m_search->start(),
        .dataFinal = m_search->end(),
        .id = m_search->numberFilter() };
}

// Does not wait for the query: the task goes straight to the grid, so a further change can start
// another query while one is still running.
void HistoryDialog::reload()
{
    m_grid->load(m_params.fetch(filters()));
}

// The request for the report settings starts as the list is built. It asks for the "orcamento"
// kind alone; the order id plays no part in it and only reaches the buttons.
HistoryReportList::HistoryReportList(std::optional<qint64> orderId, QWidget *parent)
    : QWidget(parent), m_orderId(orderId)
{
    setObjectName(QStringLiteral("historyReportList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    using Builder = AppAsyncBuilder<QList<ConfiguracaoRelatorioItem>>;
    // The builders capture the orderId parameter by value rather than this, so they do not depend
    // on the list's members.
    layout->addWidget(new Builder(ReportRepository::getReportConfigs(QStringLiteral("orcamento")),
        Builder::Params { .builder =
                              [orderId](const QList<ConfiguracaoRelatorioItem> &configs) {
                                  return reportButtons(configs, orderId);
                              },
            .emptyBuilder =
                [] {
                    return centredText(
                        QStringLiteral("Nenhum relatório para orçamento encontrado"));
                } },
        this));
}

QCoro::Task<void> printHistoryReport(QString codigoRelatorio, std::optional<qint64> orderId)
{
    // generateAndShow takes its arguments by value, so its task owns copies and does not rely on
    // the captures of this lambda once it has been created.
    std::function<QCoro::Task<void>()> action = [codigoRelatorio, orderId] {
        return generateAndShow(codigoRelatorio, orderId);
    };
    co_await loadingWrapper(std::move(action));
}

QCoro::Task<void> historyDialog(HistoryFetch fetch, QString label)
{
    // The bool result is ignored: with neither a confirm nor a cancel action, the await only tells
    // that the dialog has closed.
    ConfirmationDialogOptions<bool> options;
    options.contentWidget = new HistoryDialog({ .fetch = std::move(fetch), .label = label });
    options.expandContentWidget = true;
    options.widthRatio = 0.1;
    options.heightRatio = 0.1;
    options.hasCancelAction = false;
    options.hasConfirmAction = false;
    options.backgroundColor = currentTheme().colors.historyBackground;
    options.titleCloseColor = currentTheme().colors.historyClose;
    co_await kShowConfirmationDialogWithReturn<bool>(
        QStringLiteral("Histórico ") + label, std::move(options));
}

void onHistoryDetailsDialog(const TableModel &model)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("historyDetails"));
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    // The panel is a hook that may be unset; the report list then has the row to itself. Otherwise
    // the stretches share the width 2 to 1: of 920, less the spacing of 20, the panel gets 600 and
    // the list 300, as far as their minimum sizes allow.
    if (orderModule().panel)
        row->addWidget(orderModule().panel(model, true, content), 2);
    // A slot without an invoice passes no order id, which the reports then receive as the text
    // "null".
    row->addWidget(
        new HistoryReportList(model.invoice ? model.invoice->id : std::nullopt, content), 1);
    ConfirmationDialogOptions<bool> options;
    options.contentWidget = content;
    options.expandContentWidget = true;
    options.widthRatio = 0.5;
    options.heightRatio = 0.05;
    options.contentPadding = QMargins(10, 10, 10, 10);
    options.hasCancelAction = false;
    options.hasConfirmAction = false;
    vn::detach(kShowConfirmationDialogWithReturn<bool>(
        QStringLiteral("Detalhes Histórico"), std::move(options)));
}

} // namespace vn
