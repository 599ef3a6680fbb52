/*
 * Builds the card creation form and runs it in a confirmation dialog that gives back the typed
 * texts or nothing. The number field and the keypad share one text controller, so both edit the
 * same text, which form() reads. On confirm the dialog's callback asks accepted(): a form ends the
 * dialog with that result, while a refusal becomes keepOpen() and leaves the entries in place for
 * correction.
 */
#include "app/modules/card/components/create_card_dialog.h"

#include "app/core/text/digits_only_formatter.h"
#include "app/core/text/masked_input.h"
#include "app/global_widgets/default_dialogs.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/atoms/text_editing.h"
#include "app_design_system/modules/global/molecules/app_keyboard.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/core/detach.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace vn {

namespace {

constexpr auto kFocusDelay = std::chrono::milliseconds(300);
constexpr int kKeypadGap = 20;

} // namespace

// m_params is declared before m_numberText and so is initialised first. The controller has to take
// its text from m_params.number, since params has been moved from by then.
CreateCardContent::CreateCardContent(Params params, QWidget *parent)
    : QWidget(parent),
      m_params(std::move(params)),
      m_numberText(new TextEditingController(m_params.number, this))
{
    setObjectName(QStringLiteral("createCardContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_number
        = new AppTextfieldAtom({ .controller = m_numberText,
                                   .label = QStringLiteral("Número Comanda"),
                                   .fontSize = 18,
                                   .keyboardType = KeyboardType::Number,
                                   .inputFormatters = { std::make_shared<DigitsOnlyFormatter>() } },
            this);
    m_number->setObjectName(QStringLiteral("cardNumberField"));
    column->addWidget(m_number);
    column->addSpacing(10);

    auto *row = new QHBoxLayout;
    row->setSpacing(20);
    m_customer = new AppTextfieldAtom({ .label = QStringLiteral("Cliente"), .fontSize = 18 }, this);
    m_customer->setObjectName(QStringLiteral("customerField"));
    m_phone = new AppTextfieldAtom({ .label = QStringLiteral("Telefone"),
                                       .fontSize = 18,
                                       .keyboardType = KeyboardType::Phone,
                                       .inputFormatters = { phoneMask() } },
        this);
    m_phone->setObjectName(QStringLiteral("phoneField"));
    row->addWidget(m_customer, 1);
    row->addWidget(m_phone, 1);
    column->addLayout(row);
    column->addSpacing(kKeypadGap);

    m_keypad = new AppKeyboard(
        { .controller = m_numberText, .showDoubleZeroKey = false, .showEnterKey = false }, this);
    // With the vertical policy Ignored, the keypad's size hint asks for no height of its own.
    m_keypad->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    // The keypad takes all the height the fields leave, so that no empty band lies above it.
    column->addWidget(m_keypad, 1);

    // The timer has this as its context and is dropped with the content; the guard covers the
    // field being deleted before that.
    QPointer<AppTextfieldAtom> number = m_number;
    QTimer::singleShot(kFocusDelay, this, [number] {
        if (number)
            number->setFocus(Qt::OtherFocusReason);
    });
}

CardCreationForm CreateCardContent::form() const
{
    return { m_numberText->text(), m_customer->text(), m_phone->text() };
}

std::optional<CardCreationForm> CreateCardContent::accepted()
{
    const CardCreationForm typed = form();
    // Outside the fixed layout even an empty number passes: the card page then asks the server for
    // one.
    if (!m_params.isFixedCardAmount)
        return typed;
    if (typed.number.isEmpty()) {
        vn::detach(kShowOverlaySnackBar(this, QStringLiteral("Número de comanda necessário")));
        return std::nullopt;
    }
    // Digits only, so the text reads as a number unless it is too long for one.
    bool ok = false;
    // With totalCards at 100, "100" passes and "101" is refused. "007" is compared as 7, but the
    // form returned still holds "007". A text of 20 digits does not fit in 64 bits and leaves ok
    // false.
    const qint64 number = typed.number.toLongLong(&ok);
    if (!ok || number > m_params.totalCards)
        return std::nullopt;
    return typed;
}

QCoro::Task<std::optional<CardCreationForm>> showCreateCardDialog(CreateCardContent::Params params)
{
    auto *content = new CreateCardContent(std::move(params));
    QPointer<CreateCardContent> guard = content;
    ConfirmationDialogOptions<CardCreationForm> options;
    options.contentWidget = content;
    options.expandContentWidget = true;
    options.widthRatio = 0.5;
    options.heightRatio = 0.1;
    options.backgroundColor = currentTheme().colors.cardDialog;
    // Refusal needs its own value: an empty result is what a vanished content gives, and
    // keepOpen() is what tells the dialog to stay.
    options.onConfirm = [guard]() -> ConfirmResult<CardCreationForm> {
        if (!guard)
            return std::nullopt;
        const std::optional<CardCreationForm> form = guard->accepted();
        if (!form)
            return ConfirmResult<CardCreationForm>::keepOpen();
        return *form;
    };
    co_return co_await kShowConfirmationDialogWithReturn<CardCreationForm>(
        QStringLiteral("Criar Comanda"), std::move(options));
}

} // namespace vn
