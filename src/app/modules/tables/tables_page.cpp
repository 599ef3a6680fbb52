/*
 * Fills the shared slots page with what is particular to tables: the texts, the header row, the
 * data source, the history query and the search by number. The constructor builds the parts, lays
 * them out and only then starts the page. Slots come from TablesController, while search and
 * history call the repository directly. Work that waits on storage or the server holds the page
 * through a QPointer, because the page may be deleted before the answer comes.
 */
#include "app/modules/tables/tables_page.h"

#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/storage/memory.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/modules/tables/models/table_notifiers.h"
#include "app/modules/tables/tables_controller.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "shared/core/detach.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vn {

namespace {

SlotsPage::Config tablesConfig()
{
    return { .texts = { .title = QStringLiteral("Mesas"),
                 .tileLabel = QStringLiteral("Mesa"),
                 .historyLabel = QStringLiteral("Mesas"),
                 .joinIdle = QStringLiteral("Junção de mesas"),
                 .joinChoose = QStringLiteral("Escolha a Mesa de Destino"),
                 .sentenceStart = QStringLiteral("As mesas "),
                 .sentenceMiddle = QStringLiteral(" serão movidas para a mesa "),
                 .noDestination
                 = QStringLiteral("Escolha a mesa de destino antes de finalizar a junção.") },
        .maxFieldWidth = 400,
        .maxTileWidth = 270,
        .keeperWait = std::chrono::milliseconds(300) };
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

} // namespace

TablesPage::TablesPage(bool isSelectionMode, QWidget *parent)
    : SlotsPage(tablesConfig(), parent), m_isSelectionMode(isSelectionMode)
{
    setObjectName(QStringLiteral("tablesPage"));
    // Comes before the layout code, which places the number field, the buttons and the grid.
    buildParts(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new AppTextAtom(
        { .text = config().texts.title, .fontWeight = QFont::Bold, .fontSize = 20 }, this));
    header->addStretch(1);
    // With stretches of 1, 4 and 1 the field gets four sixths of the free width, 400 of 600 pixels
    // for example, before size limits apply.
    header->addWidget(numberField(), 4);
    header->addStretch(1);
    if (!m_isSelectionMode) {
        header->addWidget(joinButton());
        header->addWidget(headerSeparator(this));
        header->addWidget(historyButton());
    } else {
        // Both buttons exist in this mode too but are in no layout, so they have to be hidden.
        joinButton()->hide();
        historyButton()->hide();
    }
    column->addLayout(header);
    column->addWidget(divider(this));
    column->addWidget(grid(), 1);

    start();
    vn::detach(readCustomerNameSetting());
}

TablesPage::~TablesPage()
{
    // The join state is shared and not owned by the page, so it is emptied here; otherwise a
    // half-made choice would outlive the page.
    joinTableNotifier().clearState();
}

QCoro::Task<void> TablesPage::readCustomerNameSetting()
{
    // Taken before the wait: after it, `this` may be gone, so members are reached only through the
    // checked pointer.
    QPointer<TablesPage> self(this);
    const vn::BoxValue stored = co_await Memory1::read(Keys::displayCustomerNameOnTable);
    if (!self)
        co_return;
    // A setting that was never stored, or is not a bool, counts as false.
    self->m_displayCustomerName = stored.as<bool>().value_or(false);
    self->grid()->setShowCustomerName(self->m_displayCustomerName);
}

QCoro::Task<void> TablesPage::beforeRefresh()
{
    // Reads the setting again, so a change made since the page was built shows at the next
    // refresh.
    co_await readCustomerNameSetting();
}

QCoro::Task<QList<TableModel>> TablesPage::fetchSlots()
{
    return TablesController::fetchTables();
}

HistoryFetch TablesPage::historyFetch() const
{
    // Captures nothing, so the function stays usable without the page. The paging argument keeps
    // its empty default.
    return [](HistoryFilters filters) {
        return TablesRespository::getClosedTables(filters);
    };
}

std::function<void(const TableModel &)> TablesPage::tapOutsideJoin()
{
    // Outside the selection mode the function returned is empty, so callers must test it before
    // calling.
    if (!m_isSelectionMode)
        return {};
    QPointer<TablesPage> self(this);
    return [self](const TableModel &slot) {
        Route *route = self ? Route::of(self) : nullptr;
        if (route && route->navigator())
            route->navigator()->remove(route, slot);
    };
}

void TablesPage::onNumberSubmitted(const QString &text)
{
    if (text.isEmpty())
        return;
    vn::detach(search(QPointer<TablesPage>(this), text));
}

// Static, with the page passed as a QPointer, so that no `this` can be used by mistake after the
// wait.
QCoro::Task<void> TablesPage::search(QPointer<TablesPage> self, QString text)
{
    std::function<QCoro::Task<TableModel>()> find = [text] {
        return TablesRespository::findTable(text);
    };
    std::optional<TableModel> found = co_await loadingWrapper<TableModel>(std::move(find));
    // Without a result the typed number stays in the field, ready to be corrected.
    if (!self || !found)
        co_return;
    self->numberText()->clear();
    // The repository may return a busy slot without a kind, so 5 (tables) is set on both the slot
    // and its invoice before the order page opens.
    found->invoiceType = 5;
    if (found->invoice)
        found->invoice = found->invoice->copyWith({ .tipoPedido = 5 });
    self->openOrderPageLater(*found);
}

JoinNotifier &TablesPage::join() const
{
    return joinTableNotifier();
}

} // namespace vn
