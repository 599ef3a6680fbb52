/*
 * Builds the customer form, runs its keyboard flow and hands back what was typed through the route
 * that shows it. The constructor fills the fields from the order or the cached customer. Enter in
 * a field goes through focusAfter, and the key handlers decide whether an Enter that reaches the
 * form confirms. Both confirm and cancel end in closeWith, which removes the route with or without
 * a form; customerSelectDialog opens that route and awaits its result. The handlers share
 * m_bairroEnter, which remembers an Enter that left "Bairro" until the form loses the focus.
 */
#include "app/modules/invoice/components/customer_select_dialog.h"

#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/text/masked_input.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/new_customer_dialog.h"
#include "app/global_widgets/uf_city_picker.h"
#include "app/modules/invoice/components/customer_form_parts.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app_design_system/modules/global/atoms/app_dash_divider.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/modules/global/atoms/tappable.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace vn {

namespace {

using customer_form::kRowGap;
constexpr auto kFocusDelay = std::chrono::milliseconds(300);

// The red cancel icon at the end of a field, which empties it.
class ClearTextButton : public Tappable
{
public:
    explicit ClearTextButton(std::function<void()> clear, QWidget *parent = nullptr)
        : Tappable(parent)
    {
        setObjectName(QStringLiteral("clearButton"));
        setAccessibleName(QStringLiteral("Limpar"));
        setInkRadius(14);
        auto *icon = new SvgIconView(Assets::icons::cancel, 22, 22, this);
        icon->setTint(currentTheme().colors.error);
        // Lets a press on the icon reach the button around it, which owns the tap.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(3, 3, 3, 3);
        layout->addWidget(icon);
        setOnTap(std::move(clear));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintInk(painter);
    }
};

} // namespace

CustomerSelectDialog::CustomerSelectDialog(std::optional<Orcamento> invoice, QWidget *parent)
    : FocusHolder(parent), m_invoice(invoice.value_or(Orcamento {}))
{
    setObjectName(QStringLiteral("customerSelectDialog"));
    // The form takes the focus itself on a tap outside its fields, and after "Bairro".
    setFocusPolicy(Qt::ClickFocus);

    const Pessoa cached = generalInvoiceNotifier().cachedCustomer().value_or(Pessoa {});
    const Orcamento &order = m_invoice;
    QString name;
    // A name set in the order settles it: "CONSUMIDOR FINAL" gives an empty text and does not fall
    // back to the cached name.
    if (order.clienteNome)
        name = *order.clienteNome == u"CONSUMIDOR FINAL" ? QString() : *order.clienteNome;
    else
        name = cached.razaoSocial.value_or(QString());
    // Only an unset value falls back. An order value that is set but empty wins over the cached
    // one and opens the field empty.
    const auto either = [](const std::optional<QString> &own, const std::optional<QString> &other) {
        return own ? *own : other.value_or(QString());
    };
    // City id and state fall back separately, each to the cached customer's value when the order
    // has none.
    m_cityId = order.entregaCidadeId ? order.entregaCidadeId : cached.cidadeId;
    const std::optional<QString> uf = order.entregaUf ? order.entregaUf : cached.uf;

    struct FieldDef
    {
        Field field;
        const char *name;
        QString label;
        QString text;
        TextInputFormatterPtr mask;
        bool clearable;
    };
    // Must stay in the order of the enum Field: m_fields is filled from this list, read with
    // at(Name) and the like, and focusAfter steps to the next field by adding 1.
    const QList<FieldDef> defs {
        { Name, "nome", QStringLiteral("Nome"), name, {}, true },
        { Phone, "telefone", QStringLiteral("Telefone"),
            either(order.entregaTelefoneCliente, cached.telefone), phoneMask(), true },
        { Street, "logradouro", QStringLiteral("Logradouro"),
            either(order.entregaLogradouro, cached.logradouro), {}, false },
        { Number, "numero", QStringLiteral("Número"), either(order.entregaNumero, cached.numero),
            {}, false },
        { Neighbourhood, "bairro", QStringLiteral("Bairro"),
            either(order.entregaBairro, cached.bairro), {}, false },
    };
    for (const FieldDef &def : defs) {
        QList<TextInputFormatterPtr> formatters;
        if (def.mask)
            formatters.append(def.mask);
        // Owned by the form, so it outlives neither the fields nor the clear button's lambda,
        // which holds it as a plain pointer.
        auto *controller = new TextEditingController(def.text, this);
        QWidget *clear = nullptr;
        if (def.clearable)
            clear = new ClearTextButton([controller] { controller->clear(); });
        auto *field = new AppTextfieldAtom({ .controller = controller,
                                               .label = def.label,
                                               .fontSize = 18,
                                               .inputFormatters = formatters,
                                               .suffixIcon = clear,
                                               .onFieldSubmitted =
                                                   [this, which = def.field](const QString &) {
                                                       focusAfter(which);
                                                   } },
            this);
        field->setObjectName(QString::fromLatin1(def.name));
        m_fields.append(field);
    }

    m_ufCity = new UfCityPicker({ .uf = uf,
                                    .fallbackUf = order.entregaUf,
                                    .cityIdToChoose =
                                        [this] {
                                            if (m_invoice.entregaCidadeId)
                                                m_cityId = m_invoice.entregaCidadeId;
                                            return m_cityId;
                                        },
                                    .onChanged = [this] { keepFocus(); },
                                    .height = 50 },
        this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRowGap);
    column->addWidget(m_fields.at(Name));
    column->addWidget(m_fields.at(Phone));
    column->addWidget(new AppDashDivider({}, this));
    customer_form::addRow(column, { { m_fields.at(Street), 1 }, { m_fields.at(Number), 1 } });
    // The picker supplies two separate boxes, placed here beside "Bairro" so that all three share
    // one line.
    customer_form::addRow(column,
        { { m_fields.at(Neighbourhood), 2 }, { m_ufCity->ufBox(), 1 },
            { m_ufCity->cityBox(), 2 } });

    m_cancel = new AppTextButtonIconAtom({ .label = QStringLiteral("ESC - Cancelar"),
                                             .expand = true,
                                             .onTap =
                                                 [this] {
                                                     cancel();
                                                 } },
        this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAccessibleName(m_cancel->caption());
    m_confirm = new AppElevatedButtonAtom(
        { .onPressed = [this] { confirm(); }, .text = QStringLiteral("ENTER - Confirmar") }, this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setAccessibleName(m_confirm->caption());
    // Keeps the text button from being lower than the elevated one beside it.
    m_cancel->setMinimumHeight(m_confirm->sizeHint().height());
    auto *actions = new QHBoxLayout;
    actions->setSpacing(kRowGap);
    actions->addWidget(m_cancel, 1);
    actions->addWidget(m_confirm, 1);
    column->addLayout(actions);

    QPointer<CustomerSelectDialog> self(this);
    // Bound to the form as context object, so a form destroyed within the 300 ms gets no call.
    QTimer::singleShot(kFocusDelay, this, [self] {
        if (!self)
            return;
        self->setFocus(Qt::OtherFocusReason);
        self->m_fields.at(Name)->setFocus(Qt::OtherFocusReason);
    });
}

// Reads the fields and the picker at the moment of the call. The city id comes from m_cityId,
// which keeps the id the form opened with, while city and state are the picker's current ones.
CustomerForm CustomerSelectDialog::result() const
{
    return CustomerForm { .name = m_fields.at(Name)->text(),
        .phone = m_fields.at(Phone)->text(),
        .numero = m_fields.at(Number)->text(),
        .bairro = m_fields.at(Neighbourhood)->text(),
        .cidadeId = m_cityId,
        .cidade = m_ufCity->city(),
        .logradouro = m_fields.at(Street)->text(),
        .uf = m_ufCity->uf() };
}

void CustomerSelectDialog::confirm()
{
    closeWith(result());
}

void CustomerSelectDialog::cancel()
{
    closeWith(std::nullopt);
}

void CustomerSelectDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        event->accept();
        return;
    }
    // Only Key_Return drives the form; the keypad's Enter has a code of its own, Key_Enter, and
    // goes to the base class with the other keys.
    if (event->key() != Qt::Key_Return) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // One Enter in "Bairro" arrives here twice over: the field submits, focusAfter sets Leaving
    // and moves the focus, then the same press is passed up to the form. Confirming on it would
    // end the form before the key is released. A repeat is a new event and falls through to
    // confirm.
    if (m_bairroEnter == BairroEnter::Leaving && !event->isAutoRepeat())
        return; // the press that left "Bairro", passed on by the field
    if (m_bairroEnter != BairroEnter::None) {
        confirm(); // that Enter held down, or the next one
        return;
    }
    // With no Enter from "Bairro" pending, a key held down since an earlier press must not
    // confirm.
    if (event->isAutoRepeat())
        return;
    // Tells an Enter passed up by a field from one pressed elsewhere on the form. Enter in "Nome"
    // has already moved the focus to "Telefone" by now, which still counts as in a field, so the
    // form stays open. The focus may sit in a field's inner editor, hence the ancestor test. The
    // state and city boxes are not in m_fields, so an Enter that reaches the form from them
    // confirms.
    QWidget *focused = QApplication::focusWidget();
    bool inField = false;
    for (AppTextfieldAtom *field : std::as_const(m_fields))
        inField = inField || (focused && (focused == field || field->isAncestorOf(focused)));
    qDebug().noquote() << QStringLiteral("[]>> ")
            + (inField ? QStringLiteral("true") : QStringLiteral("false"));
    if (!inField)
        confirm();
}

void CustomerSelectDialog::keyReleaseEvent(QKeyEvent *event)
{
    // The release of the Enter that left "Bairro" confirms; a release whose press this form did
    // not see (the key that opened it) does not.
    if (event->key() == Qt::Key_Return && m_bairroEnter != BairroEnter::None) {
        event->accept();
        confirm();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void CustomerSelectDialog::focusOutEvent(QFocusEvent *event)
{
    FocusHolder::focusOutEvent(event);
    // Once the focus goes elsewhere, the Enter that left "Bairro" no longer counts, and its late
    // release cannot confirm. A popup only borrows the focus, so the state survives it.
    if (event->reason() != Qt::PopupFocusReason)
        m_bairroEnter = BairroEnter::None;
}

void CustomerSelectDialog::focusAfter(Field which)
{
    if (which == Neighbourhood) {
        // Set before the current press travels on to keyPressEvent, which would otherwise find
        // None, see the focus outside the fields and confirm at once.
        m_bairroEnter = BairroEnter::Leaving;
        setFocus(Qt::OtherFocusReason);
        // Once the press has gone its way, the next Enter event here confirms.
        QTimer::singleShot(0, this, [this] {
            // A focus loss in the meantime has put the state back to None, and that must stand.
            if (m_bairroEnter == BairroEnter::Leaving)
                m_bairroEnter = BairroEnter::Down;
        });
    } else {
        // Adding 1 stays inside the list because the last field, Neighbourhood, is handled above:
        // Phone is 1 and leads to Street, 2.
        m_fields.at(which + 1)->setFocus(Qt::OtherFocusReason);
    }
}

void CustomerSelectDialog::keepFocus()
{
    // Called after a change in the picker. If the focus ended up outside the form, or nowhere, the
    // form takes it back so that Enter and Escape still reach its handlers; a focus already inside
    // is left where it is.
    QWidget *focused = QApplication::focusWidget();
    if (focused != this && !isAncestorOf(focused))
        setFocus(Qt::OtherFocusReason);
}

void CustomerSelectDialog::closeWith(std::optional<CustomerForm> form)
{
    // Can be reached more than once, for instance when a held Enter confirms and its release then
    // confirms again. Only an active route is removed. The std::any must hold exactly a
    // CustomerForm, the type resultOf asks for; an empty one stands for no result.
    Route *route = Route::of(this);
    if (route && route->isActive())
        route->navigator()->remove(route, form ? std::any(*form) : std::any());
}

QCoro::Task<std::optional<CustomerForm>> customerSelectDialog(std::optional<Orcamento> invoice)
{
    auto *content = new CustomerSelectDialog(std::move(invoice));
    ConfirmationDialogOptions<CustomerForm> options;
    options.backgroundColor = customerDialogBackground();
    options.contentWidget = content;
    // The form brings its own two buttons, so the dialog's are turned off.
    options.hasCancelAction = false;
    options.hasConfirmAction = false;
    options.widthRatio = 0.5;
    ConfirmationSetup setup
        = confirmationSetup(QStringLiteral("Infos Cliente"), std::move(options));
    setup.initialFocus = content;
    Route *route = openConfirmationDialog(std::move(setup), "kShowConfirmationDialogWithReturn");
    if (!route) {
        // Without a route nothing has taken the parentless form over, so it is deleted here.
        delete content;
        co_return std::nullopt;
    }
    co_return co_await Navigator::resultOf<CustomerForm>(route);
}

} // namespace vn
