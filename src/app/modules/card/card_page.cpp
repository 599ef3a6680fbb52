#include "app/modules/card/card_page.h"

#include "app/core/storage/memory.h"
#include "app/core/storage/unset_settings.h"
#include "app/core/streams/update_stream.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/error_dialog.h"
#include "app/modules/card/components/create_card_dialog.h"
#include "app/modules/tables/models/card_notifier.h"
#include "app/modules/tables/repository/slot_numbers.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"

#include <QBoxLayout>
#include <QFrame>
#include <QTimer>

namespace vn {

namespace {

SlotsPage::Config cardsConfig()
{
    return { .texts = { .title = QStringLiteral("Comandas"),
                 .tileLabel = QStringLiteral("Comanda"),
                 .historyLabel = QStringLiteral("Comanda"),
                 .joinIdle = QStringLiteral("Junção"),
                 .joinChoose = QStringLiteral("Escolha o Destino"),
                 .sentenceStart = QStringLiteral("As comandas "),
                 .sentenceMiddle = QStringLiteral(" serão movidas para a comanda "),
                 .noDestination
                 = QStringLiteral("Escolha a comanda de destino antes de finalizar a junção.") },
        .maxFieldWidth = 200,
        .maxTileWidth = 280,
        .keeperWait = std::chrono::milliseconds(100) };
}

const QString kAlreadyOpen = QStringLiteral("{message: Já existe");

} // namespace

CardPage::CardPage(QWidget *parent) : SlotsPage(cardsConfig(), parent)
{
    setObjectName(QStringLiteral("cardPage"));
    buildParts(true);
    m_createButton = new AppTextButtonIconAtom({ .label = QStringLiteral("Criar/Localizar"),
                                                   .leadingIcon = Assets::icons::add,
                                                   .onTap =
                                                       [this] {
                                                           vn::detach(onCreateCard(std::nullopt));
                                                       } },
        this);
    m_createButton->setObjectName(QStringLiteral("createCardButton"));

    m_titleGroup = new QWidget(this);
    auto *title = new QHBoxLayout(m_titleGroup);
    title->setContentsMargins(0, 0, 0, 0);
    title->setSpacing(0);
    title->addWidget(new AppTextAtom(
        { .text = config().texts.title, .fontWeight = QFont::Bold, .fontSize = 20 }, m_titleGroup));
    title->addSpacing(10);
    numberField()->setParent(m_titleGroup);
    numberField()->setMinimumWidth(160);
    title->addWidget(numberField());

    m_actionGroup = new QWidget(this);
    auto *actions = new QHBoxLayout(m_actionGroup);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(10);
    m_createButton->setParent(m_actionGroup);
    actions->addWidget(m_createButton);
    actions->addWidget(headerSeparator(m_actionGroup));
    joinButton()->setParent(m_actionGroup);
    actions->addWidget(joinButton());
    actions->addWidget(headerSeparator(m_actionGroup));
    historyButton()->setParent(m_actionGroup);
    actions->addWidget(historyButton());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_header = new QBoxLayout(QBoxLayout::LeftToRight);
    m_header->setSpacing(10);
    m_header->addWidget(m_titleGroup, 0, Qt::AlignLeft);
    m_header->addStretch(1);
    m_header->addWidget(m_actionGroup, 0, Qt::AlignRight);
    column->addLayout(m_header);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    column->addWidget(line);
    column->addWidget(grid(), 1);

    start({ { Keyboard::createNew, [this] {
                 vn::detach(onCreateCard(std::nullopt));
             } } });
    m_createButton->setSublabel(keyLabel(Keyboard::createNew));
}

// The cards' join state is kept: the home page asks before it leaves the tab with a join.
CardPage::~CardPage() = default;

void CardPage::resizeEvent(QResizeEvent *event)
{
    // The two header groups on one line while they fit, else one under the other.
    const int needed = m_titleGroup->sizeHint().width() + m_actionGroup->sizeHint().width() + 10;
    m_header->setDirection(width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    SlotsPage::resizeEvent(event);
}

QCoro::Task<QList<TableModel>> CardPage::fetchSlots()
{
    return m_controller.fetchCards();
}

HistoryFetch CardPage::historyFetch() const
{
    return [](HistoryFilters filters) {
        return CardRepository::getClosedCards(filters);
    };
}

void CardPage::onNumberSubmitted(const QString &text)
{
    vn::detach(onCreateCard(text));
}

void CardPage::openCardLater(const Orcamento &order)
{
    QPointer<CardPage> self(this);
    QTimer::singleShot(0, this, [self, order] {
        if (!self)
            return;
        self->numberText()->clear();
        updateStream().notify();
        self->openOrderPageLater(TableModel { .invoice = order,
            .status = TableStatus::busy,
            .number = slotNumberOf(order).value_or(0),
            .invoiceType = invoiceTypeOf(order) });
    });
}

QCoro::Task<void> CardPage::onCreateCard(std::optional<QString> number)
{
    QPointer<CardPage> self(this);
    const QString typed = number.value_or(QString());
    if (!typed.isEmpty()) {
        std::optional<Orcamento> open;
        try {
            const QList<TableModel> found = co_await CardRepository::findCard(typed);
            if (!found.isEmpty() && found.first().invoice)
                open = found.first().invoice;
        } catch (...) {
            // A failed look-up offers the creation instead.
        }
        if (!self)
            co_return;
        if (open) {
            self->openCardLater(*open);
            co_return;
        }
    }
    const vn::BoxValue fixed = co_await Memory1::read(Keys::isFixedCardAmount);
    const vn::BoxValue total = co_await Memory1::read(Keys::totalCards);
    // Named: g++ 12 destroys a braced argument of an awaited call twice.
    CreateCardContent::Params params { .number = typed,
        .isFixedCardAmount = fixed.as<bool>().value_or(false),
        .totalCards = total.as<qint64>().value_or(unset::kTotalCards) };
    const std::optional<CardCreationForm> form = co_await showCreateCardDialog(std::move(params));
    if (!self || !form)
        co_return;
    // The creation runs under its spinner; the flow does not wait for it.
    vn::detach(create(self, *form));
}

namespace {

// The card of the form: its number typed or, when none was, one the server reserves.
QCoro::Task<std::optional<Orcamento>> createFromForm(CardCreationForm form)
{
    QString number = form.number;
    bool generated = false;
    if (number.isEmpty()) {
        number = (co_await CardRepository::generateCardNumber()).value_or(QString());
        generated = true;
        // Without a number there is no card to create: said, not left to the error tracking.
        if (number.isEmpty())
            throw vn::Error(
                QStringLiteral("snack-O servidor não informou o número da nova comanda."));
    }
    const QString name
        = (form.customer.isEmpty() ? QStringLiteral("consumidor final") : form.customer).toUpper();
    co_return co_await CardRepository::createCard(number, generated, name, form.phone);
}

} // namespace

QCoro::Task<void> CardPage::openExisting(QPointer<CardPage> self, QString text, QString number)
{
    if (!text.startsWith(kAlreadyOpen)) {
        // Any other failure is reported as the wrapper reports a technical one: thrown from here
        // it would only reach the log, and the person would see nothing happen.
        // Named: g++ 12 destroys a temporary argument of an awaited call twice.
        ErrorDetails details(text.isEmpty() ? QStringLiteral("--") : text);
        ErrorDialogOptions dialog;
        dialog.title = QStringLiteral("Não foi possivel criar a comanda");
        co_await showErrorDialog(std::move(details), std::move(dialog));
        co_return;
    }
    const QList<TableModel> found = co_await CardRepository::findCard(number);
    if (self && !found.isEmpty() && found.first().invoice)
        self->openCardLater(*found.first().invoice);
}

QCoro::Task<void> CardPage::create(QPointer<CardPage> self, CardCreationForm form)
{
    std::function<QCoro::Task<std::optional<Orcamento>>()> action = [form] {
        return createFromForm(form);
    };
    LoadingWrapperOptions options;
    options.titleMessage = QStringLiteral("Não foi possivel criar a comanda");
    // The server refuses a number already open (on another terminal, say): that card opens.
    // Any other failure goes on to the error reporting.
    const QString typed = form.number;
    options.customError = [self, typed](QString text, QString) {
        return openExisting(self, text, typed);
    };
    std::function<void(const std::optional<Orcamento> &)> done
        = [self](const std::optional<Orcamento> &created) {
              // A reply without the order opens nothing: there is no card to show.
              if (self && created)
                  self->openCardLater(*created);
          };
    co_await loadingWrapper<std::optional<Orcamento>>(
        std::move(action), std::move(options), std::move(done));
}

JoinNotifier &CardPage::join() const
{
    return cardJoinTableNotifier();
}

void CardPage::onZeroTotalRefused()
{
    kDefaultSnackBar(SnackbarKind::Warning, QStringLiteral("Não foi possivel adicionar"),
        QStringLiteral("Valor do orçamento zero."), 1);
}

} // namespace vn
