/*
 * Runs the dialog that follows an order's billing, from finding the customer to closing the page
 * below. onNFCEDialog first awaits the customer and the emission setting, then builds the content
 * in one of two forms: the full recipient form, or the printing button alone. Authorising copies
 * the form's values, emits under the loading wrapper and closes the dialog only when that
 * succeeds. Hot keys and the steps that wait hold the content through a QPointer, as it can be
 * destroyed under them. The open flag and the route are shared with other code and are reset once
 * the dialog has closed.
 */
#include "app/modules/invoice/components/nfce_dialog.h"

#include "app/core/hotkeys/keyboard.h"
#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/nfce_dialog_flag.h"
#include "app/core/navigation/route.h"
#include "app/core/printing/printer_choice.h"
#include "app/core/storage/memory.h"
#include "app/core/text/masked_input.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/data/global_notifier.h"
#include "app/data/person_repository.h"
#include "app/data/report_repository.h"
#include "app/global_widgets/dialog_parts.h"
#include "app/global_widgets/retry_button.h"
#include "app/global_widgets/uf_city_picker.h"
#include "app/global_widgets/view_pdf_dialog.h"
#include "app/modules/invoice/components/customer_form_parts.h"
#include "app/modules/invoice/components/finish/checkout_rules.h"
#include "app/modules/invoice/components/nfce_status.h"
#include "app/modules/invoice/components/quantity_step.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/repository/invoice_repository.h"
#include "app_design_system/modules/global/atoms/app_dash_divider.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/core/detach.h"
#include "shared/core/loop_waits.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <map>
#include <memory>

namespace vn {

using namespace std::chrono_literals;

namespace {

using customer_form::kRowGap;
constexpr auto kFocusDelay = 300ms;
constexpr auto kEmergencyCloseDelay = 200ms;

QCoro::Task<std::optional<Pessoa>> lookUpCustomer(std::optional<qint64> clienteId)
{
    try {
        co_return co_await PersonRepository::getPersonById(clienteId);
    } catch (...) {
        throw shownFailure(std::current_exception());
    }
}

// The order's customer, looked up under the loading spinner before the dialog opens. A failed
// lookup shows its error with "ENTER - REPETIR", which looks it up again. Closed without a retry,
// the dialog opens all the same (a billed order always gets it), its customer known by the id
// alone: a document typed then still reaches the note.
QCoro::Task<std::optional<Pessoa>> orderCustomer(std::optional<qint64> clienteId)
{
    if (!clienteId)
        co_return std::nullopt;
    for (;;) {
        // New for each round, so an earlier retry cannot count again. It is shared because the
        // button's handler sets it from inside the error dialog, while this coroutine reads it
        // afterwards.
        auto again = std::make_shared<bool>(false);
        std::function<QCoro::Task<std::optional<Pessoa>>()> lookup = [clienteId] {
            return lookUpCustomer(clienteId);
        };
        LoadingWrapperOptions options;
        options.titleMessage = QStringLiteral("Não foi possível concluir");
        options.customAction = [again]() -> QWidget * {
            return new RetryButton([again](QWidget *button) {
                *again = true;
                closeDialogOf(button);
            });
        };
        // Two levels of absence: an empty outer value means the lookup did not finish, an empty
        // inner one that it finished and found nobody. Only the first leads to a retry or to the
        // customer with the id alone.
        const std::optional<std::optional<Pessoa>> found
            = co_await loadingWrapper<std::optional<Pessoa>>(std::move(lookup), std::move(options));
        if (found)
            co_return *found;
        if (!*again)
            co_return Pessoa { .id = clienteId };
    }
}

// The page under the dialogs: the order page after a billing.
void closeTopPage()
{
    Navigator *navigator = kGlobalKeyNavigator();
    // With one route left there is nothing beneath it to go back to, so it stays.
    if (!navigator || navigator->depth() < 2)
        return;
    const QList<Route *> &stack = navigator->stack();
    // From the top down, past dialogs that are still open, to the first real page. The loop has to
    // end with the removal, since stack refers to the navigator's own list and the iterator may
    // not survive the change.
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        if (!(*it)->isDialog()) {
            navigator->remove(*it);
            return;
        }
    }
}

} // namespace

NFCEDialogContent::NFCEDialogContent(Params params, QWidget *parent)
    : FocusHolder(parent), m_params(std::move(params))
{
    setObjectName(QStringLiteral("nfceDialogContent"));
    // Lets the content itself hold the keyboard focus, outside any text field, which showEvent and
    // the city picker rely on.
    setFocusPolicy(Qt::StrongFocus);
    if (m_params.emissionEnabled)
        buildRecipientForm();
    else
        buildPrintingOnly();
}

void NFCEDialogContent::buildPrintingOnly()
{
    // No text fields are made in this form, so the methods that use them first check that they
    // exist.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *print = new AppElevatedButtonAtom(
        { .onPressed = [this] { openPrintingMenu(); }, .text = QStringLiteral("IMPRESSÕES") },
        this);
    print->setObjectName(QStringLiteral("printButton"));
    print->setAccessibleName(print->caption());
    print->setFixedHeight(100);
    m_print = print;
    column->addStretch(1);
    column->addWidget(print);
    column->addStretch(1);
}

void NFCEDialogContent::buildRecipientForm()
{
    // Without a customer the address and document fields start empty. The name does not depend on
    // it: it comes from the invoice.
    const Pessoa customer = m_params.customer.value_or(Pessoa {});
    struct FieldDef
    {
        Field field;
        const char *name;
        QString label;
        QString text;
        TextInputFormatterPtr mask;
    };
    // The order has to match the values of Field: the fields are appended in this order and looked
    // up later by m_fields.at(Name) and the like.
    const QList<FieldDef> defs {
        { Name, "razaoSocial", QStringLiteral("Razão Social"),
            m_params.invoice.clienteNome.value_or(QString()), {} },
        { Document, "cnpjCpf", QStringLiteral("CPF/CNPJ"), customer.cnpjCpf.value_or(QString()),
            cpfCnpjMask() },
        { Street, "logradouro", QStringLiteral("Logradouro"),
            customer.logradouro.value_or(QString()), {} },
        { Number, "numero", QStringLiteral("Número"), customer.numero.value_or(QString()), {} },
        { Neighbourhood, "bairro", QStringLiteral("Bairro"), customer.bairro.value_or(QString()),
            {} },
    };
    for (const FieldDef &def : defs) {
        QList<TextInputFormatterPtr> formatters;
        // A field without a mask gets an empty formatter list and not a list with a null entry.
        if (def.mask)
            formatters.append(def.mask);
        auto *field = new AppTextfieldAtom(
            { .label = def.label, .fontSize = 18, .inputFormatters = formatters }, this);
        field->setObjectName(QString::fromLatin1(def.name));
        field->controller()->setText(def.text);
        m_fields.append(field);
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRowGap);
    customer_form::addRow(column, { { m_fields.at(Name), 1 }, { m_fields.at(Document), 1 } });

    auto *heading = new QWidget(this);
    auto *headingColumn = new QVBoxLayout(heading);
    headingColumn->setContentsMargins(0, 0, 0, 0);
    headingColumn->setSpacing(8);
    headingColumn->addWidget(new AppDashDivider({}, heading));
    auto *title = new AppTextAtom(
        { .text = QStringLiteral("Endereço"), .fontWeight = QFont::DemiBold, .fontSize = 16 },
        heading);
    title->setObjectName(QStringLiteral("addressHeading"));
    headingColumn->addWidget(title);
    headingColumn->addWidget(new AppDashDivider({}, heading));
    column->addWidget(heading);

    customer_form::addRow(column, { { m_fields.at(Street), 1 }, { m_fields.at(Number), 1 } });
    // A copy of the id alone, for the picker's callback: customer is a local of this method and is
    // gone when the callback runs later.
    const std::optional<qint64> customerCity = customer.cidadeId;
    m_ufCity = new UfCityPicker({ .uf = customer.uf,
                                    .cityIdToChoose = [customerCity] { return customerCity; },
                                    .onChanged = [this] { setFocus(Qt::OtherFocusReason); },
                                    .height = 50 },
        this);
    customer_form::addRow(column,
        { { m_fields.at(Neighbourhood), 2 }, { m_ufCity->ufBox(), 1 },
            { m_ufCity->cityBox(), 2 } });
    column->addStretch(1);

    auto *authorize = new AppElevatedButtonAtom(
        { .onPressed = [this] { detach(onGenerate()); },
            .text = key(Keyboard::authorizeNfce) + QStringLiteral(" - AUTORIZAR NFCE") },
        this);
    authorize->setObjectName(QStringLiteral("authorizeButton"));
    authorize->setAccessibleName(authorize->caption());
    m_authorize = authorize;
    auto *print = new AppTextButtonIconAtom(
        { .label = key(Keyboard::print) + QStringLiteral(" - IMPRESSÕES"),
            .expand = true,
            .onTap =
                [this] {
                    openPrintingMenu();
                } },
        this);
    print->setObjectName(QStringLiteral("printButton"));
    print->setAccessibleName(print->caption());
    // The two buttons are of different kinds; taking the first one's height as the minimum keeps
    // the second from being lower beside it.
    print->setMinimumHeight(authorize->sizeHint().height());
    m_print = print;
    auto *actions = new QHBoxLayout;
    actions->setSpacing(kRowGap);
    actions->addWidget(authorize, 1);
    actions->addWidget(print, 1);
    column->addLayout(actions);
}

void NFCEDialogContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The exchange returns the old value, so only the first showing passes. A later one leaves the
    // focus and the selection where the user had them.
    if (std::exchange(m_shownOnce, true))
        return;
    // The hot keys act at once, and typing replaces the name.
    QPointer<NFCEDialogContent> self(this);
    // With this object as its context the timer is dropped if the content is destroyed before the
    // delay ends.
    QTimer::singleShot(kFocusDelay, this, [self] {
        if (!self)
            return;
        self->setFocus(Qt::OtherFocusReason);
        // In the printing form there is no name field, and only the focus is set.
        if (AppTextfieldAtom *name = self->field(Name))
            name->controller()->selectAll();
    });
}

KeyHandlers NFCEDialogContent::keyBindings()
{
    if (!m_params.emissionEnabled)
        return {};
    QPointer<NFCEDialogContent> self(this);
    // Wraps a method so that a key pressed after the content is gone does nothing: the dialog
    // holds these handlers, not the content.
    const auto when = [self](void (NFCEDialogContent::*handler)()) {
        return [self, handler] {
            if (self)
                (self.data()->*handler)();
        };
    };
    // In declaration order, so that a later action takes a key that two of them share.
    std::map<Qt::Key, std::function<void()>> byKey;
    // The map alone would sort by key code. This list keeps the order in which the keys were first
    // bound and holds each key once.
    std::vector<Qt::Key> order;
    const auto bindAction = [&](Keyboard action, std::function<void()> handler) {
        const Qt::Key key = globalNotifier().getKeyboardKey(action);
        if (!byKey.contains(key))
            order.push_back(key);
        // A shared key keeps its first place but gets the later handler: with print and
        // authorizeNfce both on F5, the result is one F5 entry in print's place that authorises.
        byKey[key] = std::move(handler);
    };
    bindAction(Keyboard::print, when(&NFCEDialogContent::openPrintingMenu));
    bindAction(Keyboard::authorizeNfce, [self] {
        if (self)
            detach(self->onGenerate());
    });
    // The exit key is bound only when the dialog may be left without an emission.
    if (!m_params.requiresEmission)
        bindAction(Keyboard::exit, when(&NFCEDialogContent::closeDialog));
    bindAction(Keyboard::enter, when(&NFCEDialogContent::focusNextField));
    if (m_params.requiresEmission) {
        // F8 is fixed and bound last, so it overrides any configured action on that key. It is
        // added to the order only if no action used it, or it would be handed out twice.
        if (!byKey.contains(Qt::Key_F8))
            order.push_back(Qt::Key_F8);
        byKey[Qt::Key_F8] = [self] {
            if (self)
                detach(self->showEmergencyDialog());
        };
    }
    KeyHandlers handlers;
    for (Qt::Key key : order)
        handlers.append({ key, byKey[key] });
    return handlers;
}

void NFCEDialogContent::focusNextField()
{
    QWidget *focused = QApplication::focusWidget();
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        AppTextfieldAtom *field = m_fields.at(i);
        // The focus usually sits on the editor inside a field and not on the field itself, so
        // descendants count too.
        if (focused && (focused == field || field->isAncestorOf(focused))) {
            // Wraps around: with five fields, the last, at index 4, leads to (4 + 1) % 5 = 0, the
            // name.
            m_fields.at((i + 1) % m_fields.size())->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    // The focus is outside the text fields, as it is right after opening, so the cycle starts at
    // the first one. The state and city boxes are not part of it.
    if (!m_fields.isEmpty())
        m_fields.constFirst()->setFocus(Qt::TabFocusReason);
}

void NFCEDialogContent::openPrintingMenu()
{
    detach(InvoiceController::onReport(this, std::nullopt, m_params.invoice));
}

void NFCEDialogContent::closeDialog()
{
    closeDialogOf(this);
}

QCoro::Task<void> NFCEDialogContent::onGenerate()
{
    // The work is in a static coroutine that gets a QPointer, so nothing after its first wait goes
    // through this object directly.
    return generate(QPointer<NFCEDialogContent>(this));
}

QCoro::Task<void> NFCEDialogContent::generate(QPointer<NFCEDialogContent> self)
{
    // The printing form has no document field, and then there is nothing to emit from.
    if (!self || !self->field(Document))
        co_return;
    // What the body needs of the form, taken now: the form may close while it runs.
    const QString document = self->field(Document)->text();
    std::optional<Pessoa> recipient;
    // Only a known customer gives a recipient, made of its record with the form's present values
    // on top. Without one the document alone is passed on, and what was typed in the other fields
    // is not sent.
    if (self->m_params.customer) {
        const auto text = [&self](Field which) {
            return self->field(which)->text();
        };
        const std::optional<Cidade> &city = self->m_ufCity->city();
        // With no city chosen the id is passed as absent.
        recipient
            = self->m_params.customer->copyWith(text(Name), document, text(Street), text(Number),
                text(Neighbourhood), self->m_ufCity->uf(), city ? city->id : std::nullopt);
    }
    const Orcamento invoice = self->m_params.invoice;
    // This lambda is not a coroutine itself: it passes its captures by value to generateBody,
    // whose frame owns them. The emission therefore does not depend on the lambda staying alive
    // while it waits.
    std::function<QCoro::Task<void>()> body
        = [self, document, recipient, invoice]() -> QCoro::Task<void> {
        return generateBody(self, document, recipient, invoice);
    };
    LoadingWrapperOptions options;
    options.titleMessage = QStringLiteral("Não foi possível concluir");
    co_await loadingWrapper(std::move(body), std::move(options));
}

QCoro::Task<void> NFCEDialogContent::generateBody(QPointer<NFCEDialogContent> self,
    QString document, std::optional<Pessoa> recipient, Orcamento invoice)
{
    // A failure leaves here as an exception and skips the closing, so the form stays open with
    // what was typed and the emission can be started again.
    co_await InvoiceController::onEmitNfce(std::move(document), std::move(recipient), invoice);
    if (self)
        self->closeDialog();
}

QCoro::Task<void> NFCEDialogContent::showEmergencyDialog()
{
    return emergency(QPointer<NFCEDialogContent>(this));
}

QCoro::Task<void> NFCEDialogContent::emergency(QPointer<NFCEDialogContent> self)
{
    ConfirmationDialogOptions<bool> options;
    options.message = QStringLiteral("Tem certeza que deseja fechar sem emitir a NFC-e?\n\n"
                                     "Esta ação deve ser usada apenas em situações de emergência.");
    options.widthRatio = 1.0 / 3.0;
    options.heightRatio = 1.0 / 6.0;
    options.backgroundColor = currentTheme().colors.emergencyBackground;
    options.cancelText = QStringLiteral("CANCELAR");
    options.confirmText = QStringLiteral("SIM, FECHAR");
    options.onConfirm = [] {
        return ConfirmResult<bool>(true);
    };
    const std::optional<bool> close = co_await kShowConfirmationDialogWithReturn<bool>(
        QStringLiteral("Fechamento de Emergência"), std::move(options));
    // Closing the question without an answer counts as no. The form may also have gone while the
    // question was open, and then there is nothing left to close.
    if (!close.value_or(false) || !self)
        co_return;
    co_await vn::sleepFor(kEmergencyCloseDelay);
    // Checked a second time because the pause is another wait during which the form can be
    // destroyed.
    if (self)
        self->closeDialog();
}

QCoro::Task<void> onNFCEDialog(Orcamento invoice, NfceDialogOptions options)
{
    // Both waits come before the content is made, so no widget without an owner exists while they
    // run.
    const std::optional<Pessoa> customer = co_await orderCustomer(invoice.clienteId);
    // A setting that was never stored counts as off and gives the printing form.
    const bool enabled
        = (co_await Memory1::read(Keys::habilitarEmissaoNFCe)).as<bool>().value_or(false);

    auto *content = new NFCEDialogContent({ .invoice = invoice,
        .customer = customer,
        .emissionEnabled = enabled,
        .requiresEmission = options.requiresEmission });
    ConfirmationDialogOptions<bool> dialog;
    dialog.widthRatio = 0.25;
    dialog.heightRatio = 0.2;
    dialog.hasConfirmAction = false;
    dialog.contentWidget = content;
    dialog.expandContentWidget = true;
    // When an emission is required, the cancel button, the close icon and the click beside the
    // dialog are all turned off together. The recipient form then closes itself after a successful
    // emission or through the F8 confirmation.
    dialog.hasCancelAction = !options.requiresEmission;
    dialog.cancelText = QStringLiteral("FECHAR");
    dialog.hasCloseOnTitle = !options.requiresEmission;
    dialog.barrierDismissible = !options.requiresEmission;
    // Taken before the options are moved into the setup. The printing form binds no keys of its
    // own.
    if (enabled)
        dialog.bindings = content->keyBindings();
    ConfirmationSetup setup
        = confirmationSetup(QStringLiteral("Finalização orçamento"), std::move(dialog));
    // The focus starts on the content and not on a button or field, so the hot keys work from the
    // start.
    setup.initialFocus = content;

    // Set before the route is opened, so that code which runs during the opening already finds the
    // flag on.
    isNFCEDialogOpen = true;
    Route *route = openConfirmationDialog(std::move(setup), "onNFCEDialog");
    if (route) {
        setNfceDialogRoute(route);
        // The result is not used; this only waits until the dialog has closed, whichever way that
        // happened.
        co_await Navigator::resultOf<bool>(route);
    } else {
        // No route was opened to take the content over, so it is deleted here.
        delete content;
    }
    // Both are reset after either branch, and before the page below is touched.
    isNFCEDialogOpen = false;
    setNfceDialogRoute(nullptr);

    // Comes last, when the dialog is no longer on the stack. It also runs when no route could be
    // opened.
    if (invoice.tipoPedido != 2 && options.closeOnDone)
        closeTopPage();
}

} // namespace vn
