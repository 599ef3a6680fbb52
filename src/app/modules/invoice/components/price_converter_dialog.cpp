/*
 * Converts between the quantity and the total price of one product inside a dialog. The quantity
 * lives in the text controller of the order screen's inputs, the total in a controller of the
 * dialog's own. An edit of one text is parsed, multiplied or divided by the unit price and written
 * to the other; a scale event is handled like an edit of the quantity. Key bindings and the first
 * focus are set up once, after the dialog is first shown. Confirming or cancelling removes the
 * dialog's route with a PriceConversion, which is what the awaiting opener function yields.
 */
#include "app/modules/invoice/components/price_converter_dialog.h"

#include "app/core/enums.h"
#include "app/core/hub/scale_link.h"
#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/streams/scale_stream.h"
#include "app/core/text/app_decimal_formatter.h"
#include "app/core/text/masked_input.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/atoms/tappable.h"
#include "app_design_system/modules/global/molecules/app_keyboard.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace vn {

namespace {

// The red clear mark inside a field; it never takes the focus.
class ClearButton : public Tappable
{
public:
    ClearButton(std::function<void()> action, QWidget *parent = nullptr) : Tappable(parent)
    {
        setOnTap(std::move(action));
        setFocusPolicy(Qt::NoFocus);
        setInkRadius(12);
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintInk(p);
        p.setPen(QPen(currentTheme().colors.error, 2.2, Qt::SolidLine, Qt::RoundCap));
        // Insetting the 24 by 24 button by 7 on each side leaves a centred 10 by 10 square, whose
        // diagonals are the cross.
        const QRectF box = QRectF(rect()).adjusted(7, 7, -7, -7);
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomLeft());
    }
};

// Gives an empty text when the product has no unit or its id matches no enum value, so the label
// built from it then reads "QTD ()".
QString unitName(const Produto &product)
{
    return fromId<UnidadeEnum>(
        product.unidadeId ? std::optional(int(*product.unidadeId)) : std::nullopt)
        .value_or(QString());
}

} // namespace

// "2,5" and "2.5" read the same, since the comma becomes a point before parsing. Blank text gives
// none without reaching the parser; each caller picks its own fallback for none.
std::optional<Decimal> readTypedNumber(const QString &text)
{
    QString plain = text;
    plain.replace(u',', u'.');
    if (plain.trimmed().isEmpty())
        return std::nullopt;
    return Decimal::parse(plain);
}

// The number of decimals is read from the global settings on each call, so both texts follow the
// configured precision for money and for quantities.
QString PriceConverterDialog::formatValue(bool money, Decimal value)
{
    const GlobalNotifier &settings = globalNotifier();
    return value.toString(money ? settings.casasDecimaisValor : settings.casasDecimaisQuantidade);
}

TextInputFormatterPtr PriceConverterDialog::buildMask()
{
    const GlobalNotifier &settings = globalNotifier();
    return std::make_shared<MaskTextInputFormatter>(ReverseMask {
        settings.valueDecimalsMask(), QLatin1Char('0'), settings.casasDecimaisValor });
}

// m_unitPrice must be read from m_product, as the parameter has been moved from by then; this
// relies on m_product being declared first in the class. m_amount points into `inputs` and is
// valid only while the guarded m_inputs is not null. A product without a sale price gets a unit
// price of zero.
PriceConverterDialog::PriceConverterDialog(OrderScreenInputs &inputs, Produto product,
    std::optional<Decimal> initialAmount, bool amountFocus, QWidget *parent)
    : FocusHolder(parent),
      m_product(std::move(product)),
      m_unitPrice(m_product.valorVenda.value_or(Decimal())),
      m_amountFocus(amountFocus),
      m_inputs(&inputs),
      m_amount(&inputs.amount()),
      m_total(new TextEditingController(this))
{
    setFocusPolicy(Qt::StrongFocus);

    // Without an initial amount the total shows the price of one unit and the quantity text stays
    // as the order screen left it. With an initial amount of 2.5 and a unit price of 4, the total
    // becomes 10.
    m_total->setText(formatValue(true, m_unitPrice));
    if (initialAmount) {
        m_amount->setText(formatValue(false, *initialAmount));
        m_total->setText(formatValue(true, initialAmount->multiply(m_unitPrice)));
    }
    // The handler rereads the quantity text instead of taking a weight from the signal, so a
    // weight counts once it stands in that text.
    connect(&scaleStream(), &ScaleStream::stream, this, &PriceConverterDialog::updateByAmount);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    const QList<TextInputFormatterPtr> decimalOnly { std::make_shared<AppDecimalInputFormatter>() };
    m_amountField = new AppTextfieldAtom(
        {
            .controller = m_amount,
            .label = QStringLiteral("QTD (") + unitName(m_product) + u')',
            .floatingLabelBehavior = FloatingLabelBehavior::Always,
            .fontSize = 18,
            .keyboardType = KeyboardType::Decimal,
            .inputFormatters = decimalOnly,
            .suffixIcon = new ClearButton([this] {
                // The total is recalculated explicitly after clearing: an empty quantity counts as
                // zero, so the total becomes zero too.
                m_amount->clear();
                m_amountField->setFocus(Qt::OtherFocusReason);
                updateByAmount();
            }),
            .onChanged = [this](const QString &) { updateByAmount(); },
        },
        this);
    column->addWidget(m_amountField);

    m_totalField = new AppTextfieldAtom(
        {
            .controller = m_total,
            .label = QStringLiteral("Total (R$)"),
            .floatingLabelBehavior = FloatingLabelBehavior::Always,
            .fontSize = 18,
            .keyboardType = KeyboardType::Decimal,
            .inputFormatters = decimalOnly,
            .suffixIcon = new ClearButton([this] {
                m_total->clear();
                m_totalField->setFocus(Qt::OtherFocusReason);
                updateByTotal();
            }),
            .onChanged = [this](const QString &) { updateByTotal(); },
        },
        this);
    column->addWidget(m_totalField);

    // The connection is checked once, while the dialog is built. Without it m_weigh stays null, so
    // users of weighButton() must expect that; the hot key is bound either way.
    const HubConnection *hub = scaleLink().connection();
    if (hub && hub->isConnected()) {
        m_weigh = new AppTextButtonIconAtom(
            {
                .label = QStringLiteral("Capturar Peso"),
                .sublabel = key(Keyboard::balanceWeigth),
                .leadingIcon = Assets::icons::refresh,
                .onTap = [this] { weigh(); },
            },
            this);
        m_weigh->setFocusPolicy(Qt::NoFocus);
        column->addWidget(m_weigh);
    }

    // The keypad writes to the total's controller whichever field has the focus, and its changes
    // take the same path as typing in the total field.
    m_keypad = new AppKeyboard(
        {
            .controller = m_total,
            .mask = buildMask(),
            .showDoubleZeroKey = true,
            .showEnterKey = false,
            .onChanged = [this](const QString &) { updateByTotal(); },
        },
        this);
    column->addWidget(m_keypad, 1);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    auto *cancelButton = new AppTextButtonIconAtom({ .label = QStringLiteral("ESC - Cancelar"),
                                                       .onTap =
                                                           [this] {
                                                               cancel();
                                                           } },
        this);
    auto *confirmButton = new AppTextButtonIconAtom({ .label = QStringLiteral("ENTER - Confirmar"),
                                                        .filled = true,
                                                        .onTap =
                                                            [this] {
                                                                onFinish();
                                                            } },
        this);
    // Without a focus policy a click on these buttons leaves the keyboard in the field being
    // edited.
    cancelButton->setFocusPolicy(Qt::NoFocus);
    confirmButton->setFocusPolicy(Qt::NoFocus);
    actions->addWidget(cancelButton, 1);
    actions->addWidget(confirmButton, 1);
    column->addLayout(actions);

    // A total cannot become a quantity without a unit price.
    if (m_unitPrice.isZero()) {
        m_totalField->setEnabled(false);
        m_keypad->setEnabled(false);
    }
}

// Quantity to total: at a unit price of 12.50, "2" gives 25. Text that cannot be read counts as
// zero.
void PriceConverterDialog::updateByAmount()
{
    // The screen whose amount this is went.
    if (!m_inputs)
        return;
    const Decimal quantity = readTypedNumber(m_amount->text()).value_or(Decimal());
    m_total->setText(formatValue(true, m_unitPrice.multiply(quantity)));
}

void PriceConverterDialog::updateByTotal()
{
    // Both checks must come first: the quantity's controller belongs to the inputs, and a zero
    // unit price cannot be divided by.
    if (!m_inputs || m_unitPrice.isZero())
        return;
    // Text that cannot be read falls back to Decimal(1) here, unlike the zero used for the
    // quantity. A total of 20 at a unit price of 3 is cut to 6.666666, and only then rounded to
    // the shown decimals, 6.667 with three.
    const Decimal total = readTypedNumber(m_total->text()).value_or(Decimal(1));
    // Cut, not rounded, at the millionth, so the rounding to the shown decimals is the only one.
    m_amount->setText(formatValue(false, total.divide(m_unitPrice, Rounding::TowardZero)));
}

// Once the order screen's inputs are gone there is no quantity to read, so confirming turns into
// cancelling. Otherwise the text is handed over as it stands, with a point for the comma: "2,500"
// becomes "2.500", and an empty field gives an empty string, not a missing quantity.
void PriceConverterDialog::onFinish()
{
    if (!m_inputs) {
        cancel();
        return;
    }
    QString quantity = m_amount->text();
    quantity.replace(u',', u'.');
    close(PriceConversion { quantity });
}

void PriceConverterDialog::cancel()
{
    close(PriceConversion {});
}

// The notice is detached, not awaited, so the weight is requested at once. The recalculation
// afterwards covers a quantity already changed during the call; later weights arrive through the
// scale stream connection.
void PriceConverterDialog::weigh()
{
    detach(kShowOverlaySnackBar(this, QStringLiteral("Obtendo peso...")));
    InvoiceController::onGetWeight(this, this, m_inputs);
    updateByAmount();
}

// A spontaneous hide comes from the window system, as when the window is minimised. The dialog is
// still open then, so the weighing goes on.
void PriceConverterDialog::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Closed: a weight still on its way belongs to no sale.
    if (!event->spontaneous())
        InvoiceController::onEndWeighing(this, m_inputs);
}

void PriceConverterDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the dialog again must neither bind the keys twice nor take the focus away from where
    // the user put it.
    if (m_started)
        return;
    m_started = true;
    // The timer has this widget as its context, so it is dropped if the dialog is destroyed within
    // the 200 ms. Selecting the whole quantity lets the first typed digit replace it.
    QTimer::singleShot(200, this, [this] {
        m_amount->selectAll();
        setFocus(Qt::OtherFocusReason);
        if (m_amountFocus)
            m_amountField->setFocus(Qt::OtherFocusReason);
        else
            m_totalField->setFocus(Qt::OtherFocusReason);
    });
    // Runs on the next turn of the event loop, when the show event has been dealt with.
    QTimer::singleShot(0, this, &PriceConverterDialog::setupBindings);
}

void PriceConverterDialog::setupBindings()
{
    Route *route = Route::of(this);
    if (!route || !route->keys())
        return;
    // The handlers are handed to the route's keys, not kept by this widget, so each one checks the
    // guarded pointer before touching the dialog.
    QPointer<PriceConverterDialog> self(this);
    QMap<Keyboard, KeyHandler> handlers;
    handlers[Keyboard::balanceWeigth] = [self] {
        if (!self)
            return;
        detach(kShowOverlaySnackBar(self.data(), QStringLiteral("Obtendo peso...")));
        InvoiceController::onGetWeight(self.data(), self.data(), self->m_inputs);
    };
    handlers[Keyboard::enter] = [self] {
        if (self)
            self->onFinish();
    };
    handlers[Keyboard::exit] = [self] {
        if (self)
            self->cancel();
    };
    bindKeys(*route->keys(), fullKeyBindings(handlers));
}

// Does nothing when the dialog is in no route or its route is not active. The std::any holds the
// PriceConversion itself, not the optional around it, to match the type the opener asks for; no
// result becomes an empty std::any.
void PriceConverterDialog::close(std::optional<PriceConversion> result)
{
    Route *route = Route::of(this);
    if (route && route->isActive())
        route->navigator()->remove(route, result ? std::any(*result) : std::any());
}

// Yields none straight away when there is no navigator to show the dialog on.
QCoro::Task<std::optional<PriceConversion>> showPriceConverterDialog(OrderScreenInputs &inputs,
    Produto product, std::optional<Decimal> initialAmount, bool amountFocus)
{
    if (!kGlobalKeyNavigator()) {
        logNoContext("kShowConfirmationDialogWithReturn");
        co_return std::nullopt;
    }
    ConfirmationDialogOptions<PriceConversion> options;
    options.widthRatio = 5.0 / 9.0;
    options.heightRatio = 0.1;
    options.expandContentWidget = true;
    // The content brings its own cancel and confirm buttons, so the frame's are switched off; with
    // both sets, the frame's would bypass onFinish and cancel.
    options.hasConfirmAction = false;
    options.hasCancelAction = false;
    options.hasCloseOnTitle = false;
    options.contentWidget
        = new PriceConverterDialog(inputs, std::move(product), initialAmount, amountFocus);
    co_return co_await kShowConfirmationDialogWithReturn<PriceConversion>(
        QStringLiteral("Converter Valores"), std::move(options));
}

} // namespace vn
