#include "app/modules/invoice/invoice_page.h"

#include "app/core/hub/scale_link.h"
#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/route.h"
#include "app/core/streams/update_stream.h"
#include "app/data/product_repository.h"
#include "app/global_widgets/circular_progress_indicator.h"
#include "app/modules/invoice/components/products_section.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/core/detach.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace vn {

namespace {

constexpr int kGap = 10;
constexpr int kGroupBarHeight = 110;
constexpr int kGroupBarTwoRowsHeight = 170;

bool g_settingsDrawerOpen = false;
std::chrono::milliseconds g_focusKeeperDelay { 500 };
QPointer<QWidget> g_invoiceContext;

} // namespace

QWidget *invoiceContext()
{
    return g_invoiceContext;
}

InvoicePage::InvoicePage(TableModel table, bool padded, QWidget *parent)
    : FocusHolder(parent),
      m_table(std::move(table)),
      m_padded(padded),
      m_inputs(new OrderScreenInputs(this))
{
    setObjectName(QStringLiteral("InvoicePage"));
    setFocusPolicy(Qt::ClickFocus);
    markAsPage(this);
    m_inputs->screenFocus().attach(this);
    // Before any converter of this page listens to the scale.
    InvoiceController::followScale(*m_inputs, this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(padded ? QMargins(kGap, kGap, kGap, kGap) : QMargins());
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("invoiceBody"));
    g_invoiceContext = m_body;
    outer->addWidget(m_body);

    auto *row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);

    // The page loads the slot's order; the panel takes it from the page.
    m_panel = new TableInfosSection(slotOnScreen(), false, m_body, SentListStart::AwaitOrder);
    row->addWidget(m_panel);

    auto *column = new QWidget(m_body);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(padded ? QMargins(kGap, kGap, kGap, kGap) : QMargins());
    columnLayout->setSpacing(0);
    row->addWidget(column, 1);

    m_groupBarHost = new QWidget(column);
    m_groupBarHost->setObjectName(QStringLiteral("groupBarHost"));
    auto *groupBar = new QVBoxLayout(m_groupBarHost);
    groupBar->setContentsMargins(0, 0, 0, 0);
    auto *spinner = new CircularProgressIndicator(m_groupBarHost);
    m_groupBarSpinner = spinner;
    groupBar->addWidget(spinner, 0, Qt::AlignCenter);
    m_groupBarHost->setFixedHeight(kGroupBarHeight);
    columnLayout->addWidget(m_groupBarHost);

    m_productsHost = new QWidget(column);
    m_productsHost->setObjectName(QStringLiteral("productsHost"));
    auto *products = new QVBoxLayout(m_productsHost);
    products->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(m_productsHost, 1);
    buildProductsArea(products);

    connect(
        &generalInvoiceNotifier(), &GeneralInvoiceNotifier::changed, this, &InvoicePage::refresh);

    // The focus keeper.
    m_focusKeeper = connect(qApp, &QApplication::focusChanged, this,
        [this](QWidget *, QWidget *) { handleFocusChange(); });

    // After the first frame.
    QTimer::singleShot(0, this, &InvoicePage::setUp);
    reloadGroups();
}

InvoicePage::~InvoicePage()
{
    // Tear-down, in this order: the scale connection, the focus keeper and the page's own widgets
    // (so that neither reacts to what follows), the shared state; then the grids are told to
    // reload. The page's inputs go with it.
    scaleLink().stop();
    disconnect(m_focusKeeper);
    delete m_body;
    localProducts().clearProductList();
    invoiceProductNotifier().clearState();
    productNotifier().clearState();
    disconnect(&generalInvoiceNotifier(), nullptr, this, nullptr);
    generalInvoiceNotifier().clearState();
    updateStream().notify();
}

TableModel InvoicePage::slotOnScreen() const
{
    return vn::slotOnScreen(m_table);
}

void InvoicePage::setUp()
{
    productSelectionNotifier().selectedIndex = -1;
    // The page keeps the keys when the routes above it close.
    if (Route *route = Route::of(this); route && !route->isDialog())
        route->setInitialFocus(this);
    focusSearch();
    detach(openSlot(this, m_table));
    buildHotKeys();
    detach(scaleLink().setup());
    focusSearch();
}

QCoro::Task<void> InvoicePage::openSlot(QPointer<InvoicePage> self, TableModel table)
{
    co_await InvoiceController::onStartTable(table, self.data());
    // No order came (the load failed): the panel reads the slot itself.
    if (self && self->m_opening) {
        self->m_opening = false;
        self->m_panel->setTable(self->slotOnScreen());
    }
}

void InvoicePage::focusSearch()
{
    // Without a search field the page itself keeps the keys.
    if (!m_inputs->searchFocus().requestFocus())
        setFocus(Qt::OtherFocusReason);
}

QMap<Keyboard, KeyHandler> InvoicePage::hotKeyHandlers()
{
    QPointer<InvoicePage> self(this);
    QMap<Keyboard, KeyHandler> h;
    h[Keyboard::confirmProductsAndContinue] = [self] {
        if (self)
            InvoiceController::onConfirmProducts(self->slotOnScreen(), false);
    };
    h[Keyboard::exit] = [self] {
        const std::optional<TableModel> &shown = generalInvoiceNotifier().table();
        if (self && !(shown && shown->isCounterSale()))
            InvoiceController::onExit(self.data());
    };
    h[Keyboard::enter] = [self] {
        if (self && self->m_inputs->searchFocus().hasFocus())
            self->addTypedProduct();
    };
    h[Keyboard::clearProducts] = [] {
        InvoiceController::onClearProducts();
    };
    h[Keyboard::confirmProducts] = [self] {
        if (self)
            InvoiceController::onConfirmProducts(self->slotOnScreen(), true);
    };
    h[Keyboard::directFinish] = [self] {
        if (self)
            detach(InvoiceController::finishConfirmation(self->slotOnScreen(), true));
    };
    h[Keyboard::cancelInvoice] = [self] {
        if (self)
            detach(InvoiceController::onCancelInvoice(self->slotOnScreen()));
    };
    h[Keyboard::finishInvoice] = [self] {
        if (self)
            detach(InvoiceController::finishConfirmation(self->slotOnScreen()));
    };
    h[Keyboard::reOpenInvoice] = [self] {
        if (self)
            detach(InvoiceController::onReopen(self->slotOnScreen()));
    };
    h[Keyboard::itemTransfer] = [self] {
        // Where "Transferir" shows: a table in service.
        const TableModel slot = self ? self->slotOnScreen() : TableModel {};
        if (self && slot.invoiceType == kTableType && slot.status == TableStatus::busy)
            detach(InvoiceController::onItemTransfer(slot));
    };
    h[Keyboard::printing] = [self] {
        if (self)
            detach(InvoiceController::onReport(self, generalInvoiceNotifier().table()));
    };
    h[Keyboard::defaultPrinting] = [self] {
        if (self)
            detach(InvoiceController::onDefaultReport(self, generalInvoiceNotifier().table()));
    };
    h[Keyboard::openInvoices] = [self] {
        const std::optional<TableModel> &shown = generalInvoiceNotifier().table();
        if (self && shown && shown->isCounterSale() && !shown->hasInvoice())
            detach(InvoiceController::onOpenInvoices(self.data(), *shown));
    };
    h[Keyboard::waitInvoice] = [] {
        const std::optional<TableModel> &shown = generalInvoiceNotifier().table();
        if (shown && shown->isCounterSale() && shown->hasInvoice())
            detach(InvoiceController::onOpenWaitInvoice());
    };
    return h;
}

void InvoicePage::buildHotKeys()
{
    if (m_hotKeysBuilt)
        return;
    m_hotKeysBuilt = true;
    KeyDispatcher *keys = KeyDispatcher::of(this);
    for (const KeyBinding &binding : fullKeyBindings(hotKeyHandlers()))
        keys->bind(binding.key, binding.handler, KeyRepeat::Run);
    keys->bind(
        Qt::Key_Down,
        [self = QPointer<InvoicePage>(this)] {
            if (self)
                self->onDown();
        },
        KeyRepeat::Run);
}

void InvoicePage::addTypedProduct()
{
    const QString text = m_inputs->search().text();
    const bool digits = !text.isEmpty()
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits)
        return;
    // A number too long for an id is a barcode all the same.
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    const qint64 code = ok ? number : InvoiceController::kLargestProductId + 1;
    m_inputs->search().clear();
    detach(InvoiceController::onAddProduct(m_inputs, this, std::nullopt, code, text));
}

void InvoicePage::onDown()
{
    if (!m_inputs->searchFocus().hasFocus())
        return;
    m_inputs->productsFocus().requestFocus();
    productSelectionNotifier().select(0);
}

void InvoicePage::refresh()
{
    const TableModel slot = slotOnScreen();
    updateProductsArea(slot);
    if (m_opening && generalInvoiceNotifier().table()) {
        // The order of the opening: the groups and products asked for while it loaded stand, and
        // the panel reads only what the order changes.
        m_opening = false;
        m_panel->followLoadedTable(slot);
        return;
    }
    m_panel->setTable(slot);
    m_products->reload();
    reloadGroups();
}

void InvoicePage::reloadGroups()
{
    // Each rebuild asks again: after a failure the spinner turns while it does. The rebuilds of
    // one turn of the event loop ask once.
    if (m_groupBarError) {
        delete m_groupBarError;
        m_groupBarSpinner->show();
    }
    ++m_groupsGeneration;
    if (m_groupsQueued)
        return;
    m_groupsQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_groupsQueued = false;
        detach(loadGroups(this, m_groupsGeneration));
    });
}

QCoro::Task<void> InvoicePage::loadGroups(QPointer<InvoicePage> self, quint64 generation)
{
    QList<ProdutoGrupo> groups;
    std::exception_ptr failure;
    try {
        groups = co_await ProductRepository::getGroups();
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the latest request is shown.
    if (!self || generation != self->m_groupsGeneration)
        co_return;
    self->m_groupBarSpinner->hide();
    if (failure) {
        qDebug().noquote() << QStringLiteral("[InvoicePage]>> groups not loaded");
        self->showGroupsFailure(failure);
        co_return;
    }
    const bool twoRows = getItensToComplete(self->window()->width(), groups.size());
    self->m_groupBarHost->setFixedHeight(twoRows ? kGroupBarTwoRowsHeight : kGroupBarHeight);
    self->showGroups(self->slotOnScreen(), groups, twoRows);
}

bool InvoicePage::isDialogVisible() const
{
    if (g_settingsDrawerOpen)
        return true;
    const Route *route = Route::of(this);
    return route && !route->isCurrent();
}

void InvoicePage::handleFocusChange()
{
    if (m_inputs->searchFocus().hasFocus() || isDialogVisible())
        return;
    QTimer::singleShot(g_focusKeeperDelay, this, [this] {
        const bool has = m_inputs->searchFocus().hasFocus();
        qDebug().noquote() << QStringLiteral("[a]>> hasf=")
                + (has ? QStringLiteral("true") : QStringLiteral("false"));
        if (m_inputs->productsFocus().hasFocus() || isDialogVisible())
            return;
        focusSearch();
    });
}

void InvoicePage::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void InvoicePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPanel();
}

void InvoicePage::layoutPanel()
{
    m_panel->setFixedWidth(panelMaxWidth(m_body->width()));
}

int InvoicePage::panelMaxWidth(int width)
{
    return width * 0.15 >= 400 ? int(width * 0.25) : int(width * 0.33);
}

bool InvoicePage::getItensToComplete(int screenWidth, qsizetype groupCount)
{
    return screenWidth / 200 < groupCount;
}

void InvoicePage::setSettingsDrawerOpen(bool open)
{
    g_settingsDrawerOpen = open;
}

void InvoicePage::setFocusKeeperDelay(std::chrono::milliseconds delay)
{
    g_focusKeeperDelay = delay;
}

} // namespace vn
