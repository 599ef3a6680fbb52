// The order panel, its operator and customer line and its two-tab switch.
#include "app/modules/invoice/components/table_infos_section.h"

#include "app/core/text/formats.h"
#include "app/data/person_repository.h"
#include "app/global_widgets/circular_progress_indicator.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/invoice/components/icon_tap_button.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app_design_system/modules/global/atoms/app_dash_divider.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_rounded_container.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/tappable.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"
#include "app_design_system/modules/global/molecules/app_checkbox_button.h"
#include "app_design_system/modules/global/molecules/app_text_switcher_atom.h"
#include "app_design_system/modules/global/molecules/app_tooltip_atom.h"
#include "app_design_system/modules/global/molecules/tab_controller.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/core/detach.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vn {

namespace {

// Heights nest: the mode control's 43 fits the row's 45, and its icon is made 3 smaller, at 40.
constexpr int kSwitchRowHeight = 45;
constexpr int kModeControlHeight = 43;
constexpr int kSwitchWidth = 190;

// The customer part of the line: a tap chooses the customer.
class CustomerArea : public Tappable
{
public:
    using Tappable::Tappable;

protected:
    // Paints only the ink; the label and the name are child widgets and draw themselves.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintInk(p);
    }
};

// A long text stays on one line and is scaled down instead of wrapping.
AppTextAtom *fittedText(const QString &text, QFont::Weight weight, int size, QWidget *parent)
{
    return new AppTextAtom(AppTextAtom::Params { .text = text,
                               .fontWeight = weight,
                               .fontSize = size,
                               .maxLines = 1,
                               .fit = BoxFit::ScaleDown },
        parent);
}

} // namespace

// ---- TableDetails ----

TableDetails::TableDetails(TableModel table, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TableDetails"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);

    auto *operatorBox = new QWidget(this);
    auto *operatorColumn = new QVBoxLayout(operatorBox);
    operatorColumn->setContentsMargins(0, 0, 0, 0);
    operatorColumn->setSpacing(2);
    m_operatorLabel = fittedText(QStringLiteral("OPERADOR"), QFont::Normal, 12, operatorBox);
    m_operatorName = fittedText(QString(), QFont::Medium, 15, operatorBox);
    m_operatorName->setObjectName(QStringLiteral("operatorName"));
    m_spinner = new CircularProgressIndicator(operatorBox);
    m_spinner->setFixedSize(20, 20);
    // The spinner shares the column with the label and the name; setTable() and showOperator()
    // swap which of them are shown.
    operatorColumn->addWidget(m_spinner);
    operatorColumn->addWidget(m_operatorLabel);
    operatorColumn->addWidget(m_operatorName);
    row->addWidget(operatorBox, 1);

    auto *customer = new CustomerArea(this);
    customer->setObjectName(QStringLiteral("customerArea"));
    customer->setCursor(Qt::PointingHandCursor);
    customer->setInkRadius(6);
    // m_table is read at the tap, so the customer is chosen for the table last given to
    // setTable(). The task is detached and may outlive this widget, hence the QPointer.
    customer->setOnTap(
        [this] { detach(InvoiceController::onSelectCustomer(m_table, QPointer<QWidget>(this))); });
    m_customer = customer;
    auto *customerColumn = new QVBoxLayout(customer);
    customerColumn->setContentsMargins(0, 0, 0, 0);
    customerColumn->setSpacing(2);
    m_customerLabel = fittedText(QString(), QFont::Normal, 12, customer);
    m_customerName = fittedText(QString(), QFont::Medium, 15, customer);
    m_customerName->setObjectName(QStringLiteral("customerName"));
    customerColumn->addWidget(m_customerLabel);
    customerColumn->addWidget(m_customerName);
    row->addWidget(customer, 2);

    // Comes last because it writes to the labels built above; it also starts the first operator
    // load.
    setTable(std::move(table));
}

void TableDetails::setTable(TableModel table)
{
    // Must come first: `order` below refers into m_table.
    m_table = std::move(table);
    const std::optional<Orcamento> &order = m_table.invoice;
    const std::optional<Pessoa> &cached = generalInvoiceNotifier().cachedCustomer();

    // The order's value wins and the cached customer fills a gap. Phone and name fall back
    // separately, so one may come from the order and the other from the cache.
    std::optional<QString> phone = order ? order->entregaTelefoneCliente : std::nullopt;
    if (!phone && cached)
        phone = cached->telefone;
    m_customerLabel->setText(QStringLiteral("CLIENTE ") + phone.value_or(QString()));
    std::optional<QString> name = order ? order->clienteNome : std::nullopt;
    if (!name && cached)
        name = cached->razaoSocial;
    // Only a real name is abbreviated; the fallback text is shown whole.
    m_customerName->setText(name ? abbreviateName(*name) : QStringLiteral("CONSUMIDOR FINAL"));

    const std::optional<qint64> operatorId = order ? order->vendedorId : std::nullopt;
    // Loaded or loading already.
    if (m_generation > 0 && operatorId == m_operatorId)
        return;
    m_operatorId = operatorId;
    m_operatorLoaded = false;
    m_spinner->show();
    m_operatorLabel->hide();
    m_operatorName->hide();
    // Each load gets its own number. If load 1 is still running when load 2 starts, its late
    // answer finds 1 != 2 and is dropped, so the old operator can't replace the new one.
    detach(loadOperator(this, ++m_generation, operatorId));
}

// Takes the widget as a QPointer and the rest by value, because the widget may be destroyed or
// given another table while the request is pending. After the co_await it is touched only through
// `self`.
QCoro::Task<void> TableDetails::loadOperator(
    QPointer<TableDetails> self, quint64 generation, std::optional<qint64> id)
{
    std::optional<Pessoa> person;
    try {
        person = co_await PersonRepository::getPersonById(id);
    } catch (...) {
        person.reset(); // shown as nobody
    }
    // The null test must come first, since the generation is read through `self`.
    if (!self || generation != self->m_generation)
        co_return;
    self->m_operatorLoaded = true;
    // A failed request, an unknown person and a person without a name all end as dashes.
    // setTable() does not ask again for the same id.
    self->showOperator(
        person && person->razaoSocial ? *person->razaoSocial : QStringLiteral("------"));
}

void TableDetails::showOperator(const QString &name)
{
    m_spinner->hide();
    m_operatorName->setText(name);
    m_operatorLabel->show();
    m_operatorName->show();
}

QString TableDetails::operatorText() const
{
    // The hidden label still holds the previous operator's name during a load, so the flag decides
    // whether its text counts.
    return m_operatorLoaded ? m_operatorName->text() : QString();
}

QString TableDetails::customerLabel() const
{
    return m_customerLabel->text();
}

QString TableDetails::customerName() const
{
    return m_customerName->text();
}

// ---- TableInfosSection ----

TableInfosSection::TableInfosSection(
    TableModel table, bool historyOnly, QWidget *parent, SentListStart start)
    : QWidget(parent), m_table(std::move(table)), m_historyOnly(historyOnly)
{
    setObjectName(QStringLiteral("TableInfosSection"));
    // History only means a single tab, which followTab() recognises by the length.
    m_tabs = new TabController(historyOnly ? 1 : 2, 0, this);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_details = new TableDetails(m_table, content);
    column->addWidget(m_details);
    column->addWidget(new AppDashDivider(AppDashDivider::Params { .verticalMargin = 10 }, content));

    // Without this block the switch and the mode controls don't exist, so code that runs in both
    // modes must test their pointers or m_historyOnly first.
    if (!historyOnly) {
        auto *switchRow = new QWidget(content);
        switchRow->setFixedHeight(kSwitchRowHeight);
        auto *row = new QHBoxLayout(switchRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        // Left is tab 0, the history, and right is tab 1, the current order. The pages are added
        // to m_lists in the same order, because the tab index is used directly as the page index.
        m_switch = new AppTextSwitcherAtom(
            AppTextSwitcherAtom::Params { .leftLabel = QStringLiteral("Histórico"),
                .rightLabel = QStringLiteral("Atual"),
                .value = false,
                .onChanged = [this](bool right) { m_tabs->animateTo(right ? 1 : 0); },
                .tabController = m_tabs },
            switchRow);
        m_switch->setObjectName(QStringLiteral("tabSwitch"));
        m_switch->setFixedWidth(kSwitchWidth);
        row->addWidget(m_switch);

        m_modeHost = new QWidget(switchRow);
        m_modeHost->setObjectName(QStringLiteral("customerModeHost"));
        m_modeHost->setFixedHeight(kModeControlHeight);
        auto *modeLayout = new QHBoxLayout(m_modeHost);
        modeLayout->setContentsMargins(0, 0, 0, 0);
        // One handler serves all the forms of the mode control, so they act alike whichever one
        // the width lets through.
        const auto toggle = [this] {
            detach(toggleRegistredCustomer());
        };
        m_modeCheck = new AppCheckboxButton(
            AppCheckboxButton::Params { .label = QStringLiteral("Sem Cadastro"),
                .onTap = toggle,
                .padding = QMargins(12, 8, 12, 8) },
            m_modeHost);
        m_modeCheck->setObjectName(QStringLiteral("customerModeCheck"));
        // Two buttons are built, one plain and one filled, and chooseCustomerModeControl()
        // switches between them by visibility.
        for (const bool filled : { false, true }) {
            auto *button
                = new AppElevatedButtonAtom(AppElevatedButtonAtom::Params { .onPressed = toggle,
                                                .text = QStringLiteral("Sem\nCadastro"),
                                                .padding = QMargins(6, 2, 6, 2),
                                                .filled = filled },
                    m_modeHost);
            button->setObjectName(QStringLiteral("customerModeText"));
            (filled ? m_modeTextOn : m_modeTextOff) = button;
        }
        m_modeIcon = new IconTapButton(
            IconTapButton::Glyph::PersonOff, currentTheme().colors.primary, kModeControlHeight - 3);
        m_modeIcon->setObjectName(QStringLiteral("customerModeIcon"));
        m_modeIcon->setOnTap(toggle);
        // The tooltip wraps the icon, so it is the tooltip that is placed in the layout and shown
        // or hidden, not m_modeIcon.
        m_modeTooltip = new AppTooltipAtom(AppTooltipAtom::Params { .child = m_modeIcon,
                                               .message = QStringLiteral("Cliente Sem Cadastro") },
            m_modeHost);
        modeLayout->addWidget(m_modeCheck);
        modeLayout->addWidget(m_modeTextOff);
        modeLayout->addWidget(m_modeTextOn);
        // The host's width decides which form fits, and the filter is how this panel learns of its
        // resizes.
        m_modeHost->installEventFilter(this);
        modeLayout->addWidget(m_modeTooltip, 0, Qt::AlignLeft);
        row->addWidget(m_modeHost, 1);
        column->addWidget(switchRow);
        // Needs all the mode controls above to exist, as it writes to each form.
        updateCustomerMode();
    }
    column->addSpacing(20);

    m_lists = new QStackedWidget(content);
    m_history = new TableHistoryProducts(m_table, historyOnly, m_lists, start);
    m_lists->addWidget(m_history);
    if (!historyOnly) {
        m_local = new TableLocalProducts(m_table, m_lists);
        m_lists->addWidget(m_local);
    }
    column->addWidget(m_lists, 1);

    auto *box = new AppRoundedContainer(content,
        AppRoundedContainer::Params {
            .color = currentTheme().colors.surface, .padding = QMargins(16, 16, 16, 16) },
        this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
    // The box and the icon were given their colours as values, so a theme change has to write them
    // again. The icon is missing in a history-only panel.
    onThemeChanged(this, [box, this] {
        box->setColor(currentTheme().colors.surface);
        if (m_modeIcon)
            m_modeIcon->setColor(currentTheme().colors.primary);
    });

    // The tab follows the panel's flag, and the flag the tab.
    connect(&invoiceProductNotifier(), &InvoiceProductListNotifier::changed, this,
        &TableInfosSection::followTab);
    connect(m_tabs, &TabController::changed, this, [this] {
        // Tab 1 is stored as true and tab 0 as false, the same mapping followTab() reads back.
        invoiceProductNotifier().setPendingTabSilently(m_tabs->index() != 0);
        m_lists->setCurrentIndex(m_tabs->index());
    });
    // Applies a flag that was set before this panel existed, for which no change signal will come.
    followTab();
}

void TableInfosSection::setTable(TableModel table)
{
    follow(std::move(table), false);
}

void TableInfosSection::followLoadedTable(TableModel table)
{
    follow(std::move(table), true);
}

// Both public setters end here and differ only in the call made on the history list. m_table is
// replaced first, as the children are given that copy and a later toggle uses it.
void TableInfosSection::follow(TableModel table, bool loaded)
{
    m_table = std::move(table);
    m_details->setTable(m_table);
    if (loaded)
        m_history->followLoadedTable(m_table);
    else
        m_history->setTable(m_table);
    if (m_local)
        m_local->setTable(m_table);
    // The mode may differ with the new table; a history-only panel has no controls to update.
    if (!m_historyOnly)
        updateCustomerMode();
}

void TableInfosSection::followTab()
{
    // With a single tab, a flag left true by another panel would ask for tab 1, which doesn't
    // exist here.
    if (m_tabs->length() < 2)
        return;
    const int tab = invoiceProductNotifier().pendingTab() ? 1 : 0;
    // Animating only on a difference ends the loop between flag and tab: after the tab has written
    // its own index to the flag, both agree and nothing moves.
    if (m_tabs->index() != tab)
        m_tabs->animateTo(tab);
    // Uses the controller's own index instead of `tab`, so the page shown always matches what the
    // controller reports.
    m_lists->setCurrentIndex(m_tabs->index());
}

int TableInfosSection::currentTab() const
{
    return m_tabs->index();
}

bool TableInfosSection::noRegistredCustomer() const
{
    // Looks at the notifier's table, not at m_table. A value on its invoice wins even when it is
    // false; only without one does the notifier's separate flag count, and with neither the mode
    // is off.
    const std::optional<TableModel> &shown = generalInvoiceNotifier().table();
    if (shown && shown->invoice && shown->invoice->clienteSemCadastro)
        return *shown->invoice->clienteSemCadastro;
    return generalInvoiceNotifier().clienteSemCadastro().value_or(false);
}

QCoro::Task<void> TableInfosSection::toggleRegistredCustomer()
{
    return InvoiceController::onToggleRegistredCustomer(m_table);
}

void TableInfosSection::updateCustomerMode()
{
    // Updates the check and the icon directly, then chooses the control again because the filled
    // and the plain text button trade places when the mode changes.
    const bool on = noRegistredCustomer();
    m_modeCheck->setSelected(on);
    m_modeIcon->setFilled(on);
    chooseCustomerModeControl();
}

QWidget *TableInfosSection::customerModeControl() const
{
    // No host means a history-only panel, which has no mode control.
    if (!m_modeHost)
        return nullptr;
    // isVisibleTo() ignores whether the host itself is on screen, so the answer is right even
    // before the panel is shown.
    if (m_modeCheck->isVisibleTo(m_modeHost))
        return m_modeCheck;
    if (m_modeTextOn->isVisibleTo(m_modeHost))
        return m_modeTextOn;
    if (m_modeTextOff->isVisibleTo(m_modeHost))
        return m_modeTextOff;
    // Reached when the three wider forms are hidden, which leaves the icon.
    return m_modeIcon;
}

void TableInfosSection::chooseCustomerModeControl()
{
    if (!m_modeHost)
        return;
    // The ranges don't overlap, so one form shows at a time: the check from 160, a text button
    // from 70 to 159, the icon below 70. A host 120 wide with the mode on shows m_modeTextOn.
    const int w = m_modeHost->width();
    const bool on = noRegistredCustomer();
    m_modeCheck->setVisible(w >= 160);
    // The text button is filled while the mode is on.
    m_modeTextOn->setVisible(w >= 70 && w < 160 && on);
    m_modeTextOff->setVisible(w >= 70 && w < 160 && !on);
    m_modeTooltip->setVisible(w < 70);
}

bool TableInfosSection::eventFilter(QObject *watched, QEvent *event)
{
    // Only reacts to the resize and doesn't consume it; the event goes on to the host as usual.
    if (watched == m_modeHost && event->type() == QEvent::Resize)
        chooseCustomerModeControl();
    return QWidget::eventFilter(watched, event);
}

} // namespace vn
