/*
 * Gathers a new customer's data in a form, has PersonRepository register it and hands the created
 * person back through the dialog's route. newCustomerDialog opens the form and waits for the
 * route's result, which closeWith supplies for a cancel as well as for a success. Choosing a state
 * clears the city and loads that state's cities into the slot beside it. A key press that begins
 * in a field is marked by eventFilter before handleKeyEvent sees it, so that Return there does not
 * register. The loading flag keeps a second registration from starting while one is under way.
 */
#include "app/global_widgets/new_customer_dialog.h"

#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/text/masked_input.h"
#include "app/data/person_repository.h"
#include "app/global_widgets/app_async_builder.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/dialog_parts.h"
#include "app/global_widgets/dropdown_widget.h"
#include "app_design_system/modules/global/atoms/app_dash_divider.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_rounded_container.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/core/detach.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace vn {

namespace {

constexpr int kRowGap = 20;
constexpr int kSideGap = 10;
constexpr int kBoxHeight = 50;
constexpr int kDropDownHeight = 32; // the drop-down's own height, centred in its box
constexpr auto kFocusDelay = std::chrono::milliseconds(300);

QColor dropDownColor()
{
    return vn::currentTheme().colors.settingsBox;
}

// A drop-down in its box: 50 high, 10 free on the left and the right, the drop-down centred.
QWidget *dropDownBox(QWidget *dropDown)
{
    auto *box = new AppRoundedContainer(dropDown,
        { .alignment = Qt::AlignVCenter,
            .color = dropDownColor(),
            .height = kBoxHeight,
            .padding = QMargins(kSideGap, 0, kSideGap, 0),
            .radius = 8 });
    // The box got a plain colour value when it was built, so a theme switch has to set it again.
    vn::onThemeChange(box, [box] { box->setColor(dropDownColor()); });
    return box;
}

QString cityName(const Cidade &city)
{
    return city.nome.value_or(QString());
}

} // namespace

QColor customerDialogBackground()
{
    // Lighter than the keypad and the list (#1A1A1A) when dark, darker than them (white) when
    // light.
    return currentTheme().colors.customerDialog;
}

const QStringList &NewCustomerDialogContent::ufs()
{
    // Built on the first call and shared from then on, so the returned reference stays valid. The
    // drop-down shows the 27 entries in this order, and the chosen text goes unchanged into the
    // request body as "uf".
    static const QStringList list { QStringLiteral("RO"), QStringLiteral("AC"),
        QStringLiteral("AP"), QStringLiteral("AM"), QStringLiteral("RR"), QStringLiteral("PA"),
        QStringLiteral("MA"), QStringLiteral("TO"), QStringLiteral("PI"), QStringLiteral("CE"),
        QStringLiteral("RN"), QStringLiteral("PE"), QStringLiteral("PB"), QStringLiteral("SE"),
        QStringLiteral("AL"), QStringLiteral("BA"), QStringLiteral("MG"), QStringLiteral("DF"),
        QStringLiteral("GO"), QStringLiteral("MT"), QStringLiteral("MS"), QStringLiteral("SP"),
        QStringLiteral("RJ"), QStringLiteral("ES"), QStringLiteral("SC"), QStringLiteral("PR"),
        QStringLiteral("RS") };
    return list;
}

NewCustomerDialogContent::NewCustomerDialogContent(QWidget *parent) : FocusHolder(parent)
{
    setObjectName(QStringLiteral("newCustomerDialogContent"));
    // The form takes the focus itself (the form's focus) on a tap outside its fields.
    setFocusPolicy(Qt::ClickFocus);

    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("newCustomerForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRowGap);

    struct FieldDef
    {
        Field field;
        const char *name;
        QString label;
        vn::KeyboardType keyboard;
        vn::TextInputFormatterPtr mask;
    };
    // The entries must stand in the order of the Field enum: m_fields is filled in this order but
    // read by enum value, and focusAfter takes which + 1 as the next field. Swapping two rows here
    // would send one field's text under the other's key.
    const QList<FieldDef> fieldDefs {
        { Nome, "nome", QStringLiteral("Nome"), vn::KeyboardType::Text, {} },
        { CpfCnpj, "cpfCnpj", QStringLiteral("CPF/CNPJ"), vn::KeyboardType::Number,
            vn::cpfCnpjMask() },
        { Telefone, "telefone", QStringLiteral("Telefone"), vn::KeyboardType::Phone,
            vn::phoneMask() },
        { Logradouro, "logradouro", QStringLiteral("Logradouro"), vn::KeyboardType::Text, {} },
        { Numero, "numero", QStringLiteral("Número"), vn::KeyboardType::Text, {} },
        { Bairro, "bairro", QStringLiteral("Bairro"), vn::KeyboardType::Text, {} },
    };
    for (const FieldDef &def : fieldDefs) {
        QList<vn::TextInputFormatterPtr> formatters;
        if (def.mask)
            formatters.append(def.mask);
        auto *field = new AppTextfieldAtom({ .label = def.label,
                                               .fontSize = 18,
                                               .keyboardType = def.keyboard,
                                               .inputFormatters = formatters,
                                               .onFieldSubmitted =
                                                   [this, which = def.field](const QString &) {
                                                       // The field is captured by copy, since def refers to
                                                       // a local list that is gone by the time anything is
                                                       // submitted.
                                                       focusAfter(which);
                                                   } },
            form);
        field->setObjectName(QString::fromLatin1(def.name));
        field->editor()->installEventFilter(this);
        m_fields.append(field);
    }

    column->addWidget(m_fields.at(Nome));
    column->addWidget(m_fields.at(CpfCnpj));
    column->addWidget(m_fields.at(Telefone));
    column->addWidget(new AppDashDivider({}, form));

    auto *street = new QHBoxLayout;
    street->setSpacing(kSideGap);
    street->addWidget(m_fields.at(Logradouro), 1);
    street->addWidget(m_fields.at(Numero), 1);
    column->addLayout(street);

    auto *place = new QHBoxLayout;
    place->setSpacing(kSideGap);
    // Two parts, one part, two parts of the row, whatever each would take.
    const auto share = [](QWidget *w) {
        // Ignoring the widgets' own widths leaves the division to the stretch factors: in a row
        // 520 wide, the two gaps of 10 leave 500, shared as 200, 100 and 200.
        w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
        return w;
    };
    place->addWidget(share(m_fields.at(Bairro)), 2);
    m_ufDropDown = new AppDropDownWidget<QString>({ .items = ufs(),
        .hint = QStringLiteral("UF"),
        .onChanged =
            [this](const QString &uf) {
                setUf(uf);
                keepFocus();
            },
        .color = dropDownColor(),
        .height = kDropDownHeight,
        .width = 180 });
    m_ufDropDown->setObjectName(QStringLiteral("ufDropDown"));
    place->addWidget(share(dropDownBox(m_ufDropDown)), 1, Qt::AlignVCenter);
    // Stays empty until the first setUf puts the async builder into its layout; the minimum height
    // already reserves the room of a drop-down box.
    m_citySlot = new QWidget(form);
    m_citySlot->setObjectName(QStringLiteral("citySlot"));
    m_citySlot->setMinimumHeight(kBoxHeight);
    auto *slotLayout = new QVBoxLayout(m_citySlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    place->addWidget(share(m_citySlot), 2, Qt::AlignVCenter);
    column->addLayout(place);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(kRowGap);
    m_cancel = new AppTextButtonIconAtom({ .label = QStringLiteral("ESC - Cancelar"),
                                             .filled = false,
                                             .expand = true,
                                             .onTap =
                                                 [this] {
                                                     closeWith(std::nullopt);
                                                 } },
        form);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAccessibleName(m_cancel->caption());
    m_submit = new AppElevatedButtonAtom({ .onPressed = [this] { vn::detach(onSubmit()); },
                                             .text = QStringLiteral("ENTER - Cadastrar") },
        form);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setAccessibleName(m_submit->caption());
    m_cancel->setMinimumHeight(m_submit->sizeHint().height()); // the two actions alike in height
    actions->addWidget(m_cancel, 1);
    actions->addWidget(m_submit, 1);
    column->addLayout(actions);
    column->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click on an empty part of the form has to pass up to this widget, which takes the focus on
    // a click; by default the scroll area would take it instead.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(form);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns the form's background filling on; set only before it,
    // this would be undone.
    form->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    QPointer<NewCustomerDialogContent> self(this);
    QTimer::singleShot(kFocusDelay, this, [self] {
        if (!self)
            return;
        // A field that has the focus already (a person quicker than the delay, a slow machine)
        // keeps it.
        QWidget *focused = QApplication::focusWidget();
        if (focused && focused != self && self->isAncestorOf(focused))
            return;
        self->setFocus(Qt::OtherFocusReason);
        self->m_fields.at(Nome)->setFocus(Qt::OtherFocusReason);
    });
}

AppDropDownWidget<Cidade> *NewCustomerDialogContent::cityDropDown() const
{
    return m_cityDropDown;
}

QWidget *NewCustomerDialogContent::citySlotView() const
{
    return m_cities ? m_cities->current() : nullptr;
}

// Stores the state, drops the city and loads the new list. The first call creates the async
// builder and later ones only give it another future, so the slot holds a single builder. The city
// is cleared before the load because the builder function reads m_city for its selection: a city
// of the old state would otherwise be selected under the new one.
void NewCustomerDialogContent::setUf(const QString &uf)
{
    m_uf = uf;
    m_city.reset();
    m_ufDropDown->setSelectedItem(uf);
    if (!m_cities) {
        m_cities
            = new AppAsyncBuilder<std::optional<QList<Cidade>>>(PersonRepository::getCitiesByUf(uf),
                { .builder = [this](const std::optional<QList<Cidade>> &cities) -> QWidget * {
                    // m_city is read when this function runs, not when setUf is called, so a city
                    // passed to setCity before the drop-down exists comes out selected. A missing
                    // result gives an empty list.
                    auto *dropDown
                        = new AppDropDownWidget<Cidade>({ .items = cities.value_or(QList<Cidade>()),
                            .selectedItem = m_city,
                            .hint = QStringLiteral("Cidade"),
                            .onChanged =
                                [this](const Cidade &city) {
                                    setCity(city);
                                    keepFocus();
                                },
                            .color = dropDownColor(),
                            .height = kDropDownHeight,
                            .width = 300,
                            .itemLabel = &cityName });
                    dropDown->setObjectName(QStringLiteral("cityDropDown"));
                    m_cityDropDown = dropDown;
                    return dropDownBox(dropDown);
                } },
                m_citySlot);
        m_citySlot->layout()->addWidget(m_cities);
    } else {
        m_cities->setFuture(PersonRepository::getCitiesByUf(uf));
    }
}

void NewCustomerDialogContent::setCity(const Cidade &city)
{
    m_city = city;
    if (m_cityDropDown)
        m_cityDropDown->setSelectedItem(city);
}

vn::Json NewCustomerDialogContent::requestBody() const
{
    const auto text = [this](Field which) {
        return m_fields.at(which)->text().trimmed();
    };
    const QString name = text(Nome).toUpper();
    vn::Json body = vn::Json::object();
    body["razaoSocial"] = name;
    body["nomeFantasia"] = name;
    body["cnpjCpf"] = text(CpfCnpj);
    body["cliente"] = true;
    body["telefone"] = text(Telefone);
    body["logradouro"] = text(Logradouro);
    body["numero"] = text(Numero);
    body["bairro"] = text(Bairro);
    // Without a state the "uf" key is still sent, with a default-made JSON value, while "cidadeId"
    // is left out when no city is chosen or the city has no id.
    body["uf"] = m_uf ? vn::Json(*m_uf) : vn::Json();
    if (m_city && m_city->id)
        body["cidadeId"] = *m_city->id;
    return body;
}

// Not a coroutine itself: it hands a guarded pointer to the static submit, whose frame therefore
// holds no bare this that could dangle while the request runs.
QCoro::Task<void> NewCustomerDialogContent::onSubmit()
{
    return submit(QPointer<NewCustomerDialogContent>(this));
}

QCoro::Task<void> NewCustomerDialogContent::submit(QPointer<NewCustomerDialogContent> self)
{
    if (!self || self->m_isLoading)
        co_return;
    // The name is the one field checked here, and spaces alone count as empty. Returning before
    // setLoading leaves the buttons usable.
    if (self->m_fields.at(Nome)->text().trimmed().isEmpty()) {
        kDefaultSnackBar(vn::SnackbarKind::Failure, QStringLiteral("Informe o nome"));
        co_return;
    }
    // Set before the wait, so that another Return or click in the meantime ends at the check at
    // the top.
    self->setLoading(true);
    std::optional<Pessoa> person;
    std::optional<QString> failure;
    vn::Json body = self->requestBody();
    try {
        person = co_await PersonRepository::createPerson(std::move(body));
    } catch (...) {
        // Only the text is kept here. Showing it waits until after the check of self, as the form
        // may be gone by then.
        failure = ErrorDetails(std::current_exception()).text;
    }
    if (!self)
        co_return; // closed meanwhile: nobody takes the outcome
    if (failure) {
        QString text = *failure;
        // Cuts out the first marker, 5 characters long, wherever it stands, and keeps the text on
        // both sides: "Erro: show-CPF inválido" becomes "Erro: CPF inválido".
        const qsizetype prefix = text.indexOf(QStringLiteral("show-"));
        if (prefix >= 0)
            text.remove(prefix, 5);
        kDefaultSnackBar(vn::SnackbarKind::Failure, text);
    } else if (person) {
        // The loading flag stays set on success, so nothing can be registered a second time while
        // the dialog closes.
        self->closeWith(person);
        co_return;
    } else {
        kDefaultSnackBar(
            vn::SnackbarKind::Failure, QStringLiteral("Não foi possível cadastrar o cliente"));
    }
    self->setLoading(false);
}

bool NewCustomerDialogContent::handleKeyEvent(QKeyEvent *event)
{
    // Taken and cleared before any return, so a mark serves one event at most. Qt offers a key
    // press the editor did not accept to its parents as the same event object, which is why
    // addresses are compared. Asking who has the focus would not do: Return in Bairro has already
    // moved it to the form by then.
    const bool inField = std::exchange(m_keyInField, nullptr) == event;
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat())
        return false;
    if (event->key() == Qt::Key_Escape) {
        // Works from inside a field and during a registration too, since neither inField nor
        // m_isLoading is asked.
        closeWith(std::nullopt);
        return true;
    }
    if (event->key() == Qt::Key_Return) {
        if (inField || m_isLoading)
            return false;
        vn::detach(onSubmit());
        return true;
    }
    return false;
}

void NewCustomerDialogContent::keyPressEvent(QKeyEvent *event)
{
    if (handleKeyEvent(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool NewCustomerDialogContent::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        m_keyInField = event;
    // The press is only marked, not swallowed: the base filter returns false, so the editor still
    // handles the key.
    return QWidget::eventFilter(watched, event);
}

void NewCustomerDialogContent::setLoading(bool loading)
{
    m_isLoading = loading;
    m_cancel->setEnabled(!loading);
    m_submit->setEnabled(!loading);
}

void NewCustomerDialogContent::keepFocus()
{
    // A drop-down's list floats outside the form: a tap on it must not leave the form's keys
    // without a listener.
    QWidget *focused = QApplication::focusWidget();
    // With no focus widget at all, isAncestorOf gives false for null, so the form takes the focus
    // in that case as well.
    if (focused != this && !isAncestorOf(focused))
        setFocus(Qt::OtherFocusReason);
}

// Bairro is the last field: which + 1 would be 6, one past the end of m_fields. The focus goes to
// the form instead, where the next Return registers.
void NewCustomerDialogContent::focusAfter(Field which)
{
    if (which == Bairro)
        setFocus(Qt::OtherFocusReason);
    else
        m_fields.at(which + 1)->setFocus(Qt::OtherFocusReason);
}

// Ends the route with the person, or with an empty std::any when there is none. The std::any holds
// the Pessoa itself and not the optional, matching the resultOf<Pessoa> that newCustomerDialog
// waits on. Without a route, or once the route is no longer active, the call does nothing.
void NewCustomerDialogContent::closeWith(std::optional<Pessoa> person)
{
    vn::Route *route = vn::Route::of(this);
    if (route && route->isActive())
        route->navigator()->remove(route, person ? std::any(*person) : std::any());
}

QCoro::Task<std::optional<Pessoa>> newCustomerDialog(QWidget *context)
{
    Q_UNUSED(context);
    // Checked before the content is made, because that widget starts without a parent and nothing
    // would delete it on this early return.
    if (!kGlobalKeyNavigator()) {
        vn::logNoContext("kShowConfirmationDialogWithReturn");
        co_return std::nullopt;
    }
    auto *content = new NewCustomerDialogContent;
    vn::ConfirmationDialogOptions<Pessoa> options;
    options.backgroundColor = vn::customerDialogBackground();
    options.contentWidget = content;
    options.expandContentWidget = true;
    options.hasCancelAction = false;
    options.hasConfirmAction = false;
    options.widthRatio = 0.5;
    options.heightRatio = 1.0 / 3.0;
    vn::ConfirmationSetup setup
        = vn::confirmationSetup(QStringLiteral("Cadastrar novo cliente"), std::move(options));
    setup.initialFocus = content->field(NewCustomerDialogContent::Nome);
    vn::Route *route
        = vn::openConfirmationDialog(std::move(setup), "kShowConfirmationDialogWithReturn");
    if (!route)
        co_return std::nullopt;
    co_return co_await vn::Navigator::resultOf<Pessoa>(route);
}

} // namespace vn
