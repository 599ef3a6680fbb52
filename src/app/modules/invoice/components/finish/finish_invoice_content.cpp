/*
 * Runs one checkout at a time inside a widget that is reused: start() resets the state, reload()
 * fetches the order and hands it to the sections, and release() detaches the widget from its
 * dialog. Billing is a recorded wish, not a direct action: requestBilling() sets m_billingAsked,
 * and billWhenUnchanged() acts on it once the order and its payments are loaded and the server's
 * list matches the one shown. It then closes with true, and the caller bills. Since replies can
 * arrive late, m_generation tells reloads apart and m_session tells checkouts apart.
 */
#include "app/modules/invoice/components/finish/finish_invoice_content.h"

#include "app/core/hotkeys/keyboard.h"
#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/route.h"
#include "app/core/text/formats.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/app_async_builder.h"
#include "app/global_widgets/app_button.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/invoice/components/finish/checkout_rules.h"
#include "app/modules/invoice/components/finish/checkout_timings.h"
#include "app/modules/invoice/components/finish/discount_section.h"
#include "app/modules/invoice/components/finish/finish_invoice_notifier.h"
#include "app/modules/invoice/components/finish/paid_notifier.h"
#include "app/modules/invoice/components/finish/paid_section.h"
#include "app/modules/invoice/components/finish/payment_section.h"
#include "app/modules/invoice/components/finish/sale_sections.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/repository/invoice_repository.h"
#include "app_design_system/modules/global/atoms/app_dash_divider.h"
#include "app_design_system/modules/global/atoms/app_rounded_container.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/core/detach.h"
#include "shared/core/loop_waits.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vn {

namespace {

// A QPointer, so that it turns null if the widget is deleted, and take() then builds a new one
// instead of using a dangling pointer.
QPointer<FinishInvoiceContent> &keptContent()
{
    static QPointer<FinishInvoiceContent> kept;
    return kept;
}

} // namespace

FinishInvoiceContent *FinishInvoiceContent::take(TableModel table, Close close)
{
    QPointer<FinishInvoiceContent> &kept = keptContent();
    if (!kept)
        kept = new FinishInvoiceContent;
    // A checkout opened over one still open (F4 pressed again on a slow reply) gets a content of
    // its own, for that checkout only: the kept one stays the one every later checkout reuses.
    FinishInvoiceContent *content = kept;
    // isActive() stays true from start() to release(), so a dialog that closes without release()
    // would leave the kept content looking busy and force a new one for each later checkout.
    if (content->isActive()) {
        content = new FinishInvoiceContent;
        content->m_kept = false;
    }
    content->start(std::move(table), std::move(close));
    return content;
}

// Builds every section once, for open and closed slots alike; start() later shows or hides what
// depends on the slot. The debounce delay is read here and holds for the widget's life, while the
// focus delays are read again at each use.
FinishInvoiceContent::FinishInvoiceContent(QWidget *parent)
    : FocusHolder(parent), m_debouncer(checkoutTimings().debounce)
{
    setFocusPolicy(Qt::StrongFocus);

    m_stack = new QStackedLayout(this);
    m_spinner = new QWidget;
    auto *spinnerBox = new QVBoxLayout(m_spinner);
    spinnerBox->addWidget(AsyncBuilderBase::defaultLoading(), 0, Qt::AlignCenter);
    m_stack->addWidget(m_spinner);
    m_error = new AppTextAtom({ .text = QString(), .textAlign = Qt::AlignHCenter });
    m_stack->addWidget(m_error);

    m_body = new QWidget;
    auto *columns = new QHBoxLayout(m_body);
    columns->setContentsMargins(16, 16, 16, 16);
    columns->setSpacing(16);
    auto *left = new QWidget;
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(10);
    m_saleNumber
        = new AppTextAtom({ .text = QString(), .style = currentTheme().textTheme.titleLarge });
    leftColumn->addWidget(m_saleNumber);
    leftColumn->addWidget(new AppDashDivider({}));
    m_payment = new PaymentSection(m_fields);
    leftColumn->addWidget(m_payment, 1);
    const auto panelColor = [] {
        return currentTheme().colors.checkoutPanel;
    };
    auto *panel = new AppRoundedContainer(
        left, { .color = panelColor(), .padding = QMargins(16, 16, 16, 16) });
    // The content lives for the whole run: its panel follows a change of theme.
    onThemeChanged(panel, [panel, panelColor] { panel->setColor(panelColor()); });
    m_left = panel;
    columns->addWidget(m_left, 3);
    connect(m_payment, &PaymentSection::titlesLoaded, this, [this](const QList<Titulo> &titles) {
        // Titles can arrive after release(); binding them then would put this checkout's keys back
        // on a content that is no longer in use.
        if (m_active)
            setupBindings(titles);
    });

    auto *right = new QWidget;
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(14);
    m_totals = new SaleTotalsSection;
    rightColumn->addWidget(m_totals);
    m_discount = new DiscountSection(m_fields);
    rightColumn->addWidget(m_discount);
    m_customer = new CustomerSection;
    rightColumn->addWidget(m_customer);
    m_paid = new PaidSection;
    rightColumn->addWidget(m_paid, 1);
    connect(m_paid, &PaidSection::paymentsLoaded, this, [this] {
        if (!isReady())
            return;
        // Emitted before billing is tried, because the listener copies the loaded order, and a
        // successful check closes the dialog that leads to billing that copy.
        emit ready();
        detach(billWhenUnchanged());
    });
    // Without the payments there is nothing to compare. Dropping the wish keeps a later successful
    // load from billing without a new confirmation.
    connect(m_paid, &PaidSection::paymentsFailed, this, [this] { m_billingAsked = false; });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    QPointer<FinishInvoiceContent> self(this);
    // "Cancelar", or "Fechar" for a closed slot.
    for (const bool closed : { false, true }) {
        // Both buttons close without a result, which the caller takes as no billing. start() shows
        // exactly one of them.
        auto *button = new AppButton({ .onTap =
                                           [self] {
                                               if (self)
                                                   self->closeWith(std::nullopt);
                                           },
            .keyboard = Keyboard::exit,
            .text = closed ? QStringLiteral("Fechar") : QStringLiteral("Cancelar"),
            .color = currentTheme().colors.danger });
        buttons->addWidget(button);
        (closed ? m_closeButton : m_cancel) = button;
    }
    m_bill = new AppButton({ .onTap =
                                 [self] {
                                     if (self)
                                         self->requestBilling();
                                 },
        .keyboard = Keyboard::finishPayment,
        .text = QStringLiteral("Faturar"),
        .color = currentTheme().colors.billAction });
    buttons->addWidget(m_bill);
    rightColumn->addLayout(buttons);
    columns->addWidget(right, 3);
    m_stack->addWidget(m_body);

    // Single shot: checkFocus() arms it again itself, so the keeper stops as soon as a check finds
    // the checkout inactive.
    m_focusTimer.setSingleShot(true);
    connect(&m_focusTimer, &QTimer::timeout, this, [this] { detach(checkFocus()); });
    connect(&paidNotifier(), &PaidNotifier::changed, this, [this] {
        if (m_active)
            detach(reload());
    });
    // A billing wish made while a payment was being sent had to wait; this tries it again.
    connect(&paidNotifier(), &PaidNotifier::settled, this, [this] { detach(billWhenUnchanged()); });
}

void FinishInvoiceContent::start(TableModel table, Close close)
{
    m_table = std::move(table);
    m_close = std::move(close);
    m_active = true;
    // Lets delayed work see that it belongs to an earlier checkout. A check begun in session 3
    // whose reply comes in session 4 finds m_active true again, and just this number gives it
    // away.
    ++m_session;
    // Must be empty before reload(), which takes a missing order as the sign that the checkout is
    // opening.
    m_invoice.reset();
    m_refocusing = false;
    m_billingAsked = false;
    const bool closed = isClosedSlot();
    m_left->setVisible(!closed);
    m_discount->setVisible(!closed);
    m_bill->setVisible(!closed);
    m_cancel->setVisible(!closed);
    m_closeButton->setVisible(closed);
    m_stack->setCurrentWidget(m_spinner);
    // Binds the titles already known, so that the hot keys work at once; the payment section's
    // titlesLoaded binds them anew when its list arrives.
    setupBindings(finishInvoiceNotifier().titles().value_or(QList<Titulo>()));
    detach(reload());
    startFocusKeeper();
}

void FinishInvoiceContent::release()
{
    m_active = false;
    m_billingAsked = false;
    // Makes a reload still under way stale, so its reply cannot fill a content that has left its
    // dialog.
    ++m_generation;
    m_focusTimer.stop();
    // Drops the callback into the old dialog; from here closeWith() and requestBilling() do
    // nothing until the next start().
    m_close = {};
    KeyDispatcher::of(this)->clear();
    m_fields.discountSelected = false;
}

// Created on first use and then returned again, since this widget is the panel's content and the
// two are reused together. Title, actions and the default confirm key are off because the checkout
// brings its own buttons and bindings.
QWidget *FinishInvoiceContent::panel()
{
    if (!m_panel) {
        ConfirmationSetup setup;
        setup.hasTitle = false;
        setup.hasConfirmAction = false;
        setup.hasCancelAction = false;
        setup.enableDefultConfirmBind = false;
        setup.contentWidget = this;
        setup.expandContentWidget = true;
        setup.contentPadding = QMargins();
        m_panel = new ConfirmationDialog(std::move(setup));
    }
    return m_panel;
}

FinishInvoiceContent::~FinishInvoiceContent()
{
    // The sections write into m_fields until they go: they go before it.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

bool FinishInvoiceContent::isClosedSlot() const
{
    return m_table.status == TableStatus::closed;
}

// True when the order is loaded, no reload is running, and the payments held are this order's and
// not those of another checkout. Paying by Enter and billing both depend on it.
bool FinishInvoiceContent::isReady() const
{
    return m_invoice && !m_reloading && m_paid->hasLoaded()
        && paidNotifier().holdsPaymentsOf(m_invoice->id);
}

QString FinishInvoiceContent::errorText() const
{
    return m_stack->currentWidget() == m_error ? m_error->text() : QString();
}

// An order of 100.00 with payments of 40.00 and 35.50 gives 24.50. Without an order the result is
// 0, the same as fully paid, so applyEnterRule() asks isReady() first.
Decimal FinishInvoiceContent::getRemainValue() const
{
    return m_invoice
        ? remainingValue(*m_invoice, paidNotifier().payments.value_or(QList<OrcamentoPag>()))
        : Decimal();
}

void FinishInvoiceContent::closeWith(std::optional<bool> result)
{
    if (m_active && m_close)
        m_close(result);
}

// Reloads may overlap, and the latest one wins. If a second starts before the first has answered,
// the first finds a higher m_generation and returns without touching the screen or m_reloading,
// which the second still needs.
QCoro::Task<void> FinishInvoiceContent::reload()
{
    QPointer<FinishInvoiceContent> self(this);
    const int generation = ++m_generation;
    m_reloading = true;
    std::optional<Orcamento> order;
    QString failure;
    try {
        order = co_await InvoiceRepository::getInvoiceByTable(
            m_table, { .displayClosed = isClosedSlot() });
        if (!order)
            failure = QStringLiteral("Orçamento não encontrado");
    } catch (...) {
        failure = messageOf(std::current_exception());
    }
    // The widget is tested before its generation, because it may have been deleted during the
    // request.
    if (!self || generation != self->m_generation)
        co_return;
    self->m_reloading = false;
    if (!failure.isEmpty()) {
        // What is on screen is the error, not an order: nothing may act on the one loaded before.
        self->m_invoice.reset();
        self->m_billingAsked = false;
        self->m_error->setText(QStringLiteral("Houve um erro \n") + failure);
        self->m_stack->setCurrentWidget(self->m_error);
        co_return;
    }
    // True for the first order of a checkout and also for the first one after a failed reload,
    // since a failure resets m_invoice. Just the payment section is told the difference.
    const bool opening = !self->m_invoice;
    self->m_invoice = order;
    self->m_saleNumber->setText(QStringLiteral("N° Venda: ")
        + StringFormater::toIdString(QString::number(order->id.value_or(0))));
    self->m_totals->setOrder(*order);
    if (!self->isClosedSlot()) {
        self->m_payment->setOrder(*order, opening);
        self->m_discount->setOrder(*order);
    }
    self->m_customer->setOrder(*order);
    // Needs m_invoice set and m_reloading cleared beforehand: the paymentsLoaded handler asks
    // isReady() and ignores the signal while either is missing.
    self->m_paid->setOrder(*order);
    self->m_stack->setCurrentWidget(self->m_body);
}

// Replaces all bindings, so it can run again whenever the titles arrive without leaving old
// handlers behind. The handlers hold a QPointer because they may be called after the widget is
// gone.
void FinishInvoiceContent::setupBindings(const QList<Titulo> &titles)
{
    KeyDispatcher *keys = KeyDispatcher::of(this);
    keys->clear();
    QPointer<FinishInvoiceContent> self(this);
    QMap<Keyboard, KeyHandler> handlers;
    handlers[Keyboard::exit] = [self] {
        // The key closes with false and the buttons with no value; the caller bills on true alone,
        // so both mean cancel.
        if (self)
            self->closeWith(false);
    };
    handlers[Keyboard::enter] = [self] {
        if (self)
            self->applyEnterRule();
    };
    handlers[Keyboard::finishPayment] = [self] {
        if (self)
            self->requestBilling();
    };
    handlers[Keyboard::selectDiscount] = [self] {
        if (!self)
            return;
        if (QWidget *first = self->m_fields.discountFields[0])
            first->setFocus();
    };
    handlers[Keyboard::changeCustomer] = [self] {
        if (self)
            detach(self->m_customer->onSelectCustomer());
    };
    bindKeys(*keys, fullKeyBindings(handlers));

    // Kept with the bindings because the handlers store an index, not a title; chooseTitle() looks
    // it up here.
    m_boundTitles = titles;
    const QList<Qt::Key> available = availableTitleKeys();
    for (int i = 0; i < titles.size(); ++i) {
        const std::optional<TitleKey> titleKey = titleKeyAt(i, available);
        // Titles past the last key combination get none, so the first miss ends the loop. With 10
        // free keys, 40 titles are bound, and the one at index 10 takes the first key with Shift.
        if (!titleKey)
            break;
        const bool modified = titleKey->modifiers != Qt::NoModifier;
        keys->bind(titleKey->key, titleKey->modifiers, [self, i, modified] {
            if (!self)
                return;
            self->m_debouncer.run([self, i, modified] {
                // Checked again because the debouncer runs this later, when the checkout may have
                // closed.
                if (self && self->m_active)
                    self->chooseTitle(i, modified);
            });
        });
    }
}

void FinishInvoiceContent::chooseTitle(int index, bool modified)
{
    // The titles may have been replaced by a shorter list between the key press and the debounced
    // call.
    if (index >= m_boundTitles.size())
        return;
    const Titulo title = m_boundTitles.at(index);
    finishInvoiceNotifier().updateCurrentTitle(title);
    qDebug().noquote() << (modified ? QStringLiteral("[yy]>>") : QStringLiteral("[xx]>>"))
            + title.descricao.value_or(QString());
    selectedTitle().setValue(title);
}

// What Enter does depends on the state: in the discount fields it moves on to the next one, with
// an amount still open it adds a payment, and with nothing left it asks for billing.
void FinishInvoiceContent::applyEnterRule()
{
    CheckoutFields &fields = m_fields;
    if (fields.discountSelected) {
        for (int i = 0; i < 4; ++i) {
            QWidget *field = fields.discountFields[i];
            if (!field || !field->hasFocus())
                continue;
            if (i == 3) {
                fields.discountSelected = false;
                field->clearFocus(); // sends the discount changes
                setFocus();
            } else if (QWidget *next = fields.discountFields[i + 1]) {
                next->setFocus();
            }
            return;
        }
        // The flag is up but none of the four fields has the focus; Enter is ignored here so that
        // it cannot turn into a payment.
        return;
    }
    // Until this order's payments are on screen nothing is known of what remains.
    if (!isReady())
        return;
    if (!getRemainValue().isZero()) {
        QPointer<FinishInvoiceContent> self(this);
        // Debounced, so that quick repeated presses of Enter do not each add a payment. The amount
        // is read when the call runs, not when the key was pressed.
        m_debouncer.run([self] {
            if (self && self->m_active && self->m_invoice)
                detach(InvoiceController::onAddPayment(
                    *self->m_invoice, self->m_fields.paymentValueController.text(), self.data()));
        });
        return;
    }
    requestBilling();
}

void FinishInvoiceContent::requestBilling()
{
    // One check at a time: a confirmation during it is not one for the list it may bring.
    if (!m_active || !m_close || m_checkingPayments)
        return;
    // Recorded even when the check cannot run yet; paymentsLoaded and settled call
    // billWhenUnchanged() again and find the wish.
    m_billingAsked = true;
    detach(billWhenUnchanged());
}

namespace {

// Takes the order by value, so the coroutine owns its copy while suspended. Failures leave as
// "show-" texts, the form for which the error dialog offers a retry.
QCoro::Task<QList<OrcamentoPag>> paymentsOnServer(Orcamento order)
{
    try {
        co_return co_await InvoiceRepository::getInvoicePayments(std::move(order));
    } catch (...) {
        throw shownFailure(std::current_exception());
    }
}

} // namespace

// Reads the payments from the server and compares them with the list on screen, so that an order
// changed elsewhere is not billed on an outdated view.
QCoro::Task<void> FinishInvoiceContent::billWhenUnchanged()
{
    // What is compared is this checkout's own latest state: a payment it is still sending, and
    // the reload after it, come first (their end calls this again).
    if (!m_billingAsked || m_checkingPayments || !isReady() || paidNotifier().isChanging())
        co_return;
    // The wish is used up and the check marked as running before the first await; otherwise
    // another signal arriving meanwhile would start a second check.
    m_billingAsked = false;
    m_checkingPayments = true;
    QPointer<FinishInvoiceContent> self(this);
    const int session = m_session;
    // A copy, because the notifier's list may change during the request, and the comparison must
    // be with what was shown at confirmation.
    const QList<OrcamentoPag> shown = paidNotifier().payments.value_or(QList<OrcamentoPag>());
    std::function<QCoro::Task<QList<OrcamentoPag>>()> read = [order = *m_invoice] {
        return paymentsOnServer(order);
    };
    LoadingWrapperOptions options;
    options.titleMessage = QStringLiteral("Não foi possivel finalizar o orçamento");
    const std::optional<QList<OrcamentoPag>> onServer
        = co_await loadingWrapper<QList<OrcamentoPag>>(std::move(read), std::move(options));
    if (!self)
        co_return;
    self->m_checkingPayments = false;
    self->m_billingAsked = false;
    // No list means that the read failed. A changed session means that the widget now serves
    // another checkout, which this old confirmation must not close.
    if (!onServer || !self->m_active || self->m_session != session)
        co_return;
    if (samePayments(*onServer, shown)) {
        self->closeWith(true);
        co_return;
    }
    // With 2 payments shown and 3 on the server, the checkout stays open and the user has to
    // confirm again.
    qDebug().noquote() << QStringLiteral(
        "[billWhenUnchanged]>> %1 payments shown, %2 on the server")
                              .arg(shown.size())
                              .arg(onServer->size());
    paidNotifier().notify();
    co_await kShowOverlaySnackBar(
        self, QStringLiteral("Os pagamentos mudaram: confira a lista e fature novamente"));
}

void FinishInvoiceContent::startFocusKeeper()
{
    m_focusTimer.setInterval(checkoutTimings().focusCheck);
    const int session = m_session;
    QTimer::singleShot(checkoutTimings().focusStart, this, [this, session] {
        // The checkout may close, and another one start, before the delay ends; without the
        // session test the old call would act on the new checkout.
        if (!m_active || session != m_session)
            return;
        // A user who is already in a discount field keeps the focus there.
        if (!m_fields.discountSelected)
            setFocus();
        m_focusTimer.start();
    });
}

// Brings the focus back when it has left the checkout, unless another route lies on top or a
// discount field is selected. In every other case it just arms the timer for the next check.
QCoro::Task<void> FinishInvoiceContent::checkFocus()
{
    if (!m_active)
        co_return;
    QPointer<FinishInvoiceContent> self(this);
    const Route *route = Route::of(this);
    const bool focusInside = hasFocus() || isAncestorOf(QApplication::focusWidget());
    const bool covered = route && !route->isCurrent();
    if (!focusInside && !covered && !m_fields.discountSelected && !m_refocusing) {
        // The checks go on during the waits below; this flag keeps them from starting a second
        // refocus.
        m_refocusing = true;
        m_focusTimer.start();
        const int step = checkoutTimings().refocusStep;
        // With the default timings this waits 400 ms, then clears the focus, and sets it again 100
        // ms later.
        co_await vn::sleepFor(std::chrono::milliseconds(checkoutTimings().focusStart + step));
        if (self && self->m_active)
            self->clearFocus();
        co_await vn::sleepFor(std::chrono::milliseconds(step));
        if (!self || !self->m_active)
            co_return;
        self->m_refocusing = false;
        // The content takes the focus first, so that it stays inside the checkout even when there
        // is no payment field to pass it to.
        self->setFocus();
        if (QWidget *field = self->m_fields.paymentValueField)
            field->setFocus();
        co_return;
    }
    m_focusTimer.start();
}

} // namespace vn
