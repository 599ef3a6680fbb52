/*
 * Takes the payment title and the value of the next payment for an order. The shared controller's
 * text is the source: setOrder() and the quick buttons write into it, and its changed signal
 * parses the text and passes the amount to finishInvoiceNotifier(). setOrder() also starts a timer
 * for the value field's first focus and a load of the titles, numbered so that a late answer for a
 * former order is dropped. A chosen title goes into two shared notifiers, whose signals lead back
 * to markChosenTitle().
 */
#include "app/modules/invoice/components/finish/payment_section.h"

#include "app/core/hotkeys/keyboard.h"
#include "app/core/text/masked_input.h"
#include "app/data/payment_repository.h"
#include "app/modules/invoice/components/finish/checkout_fields.h"
#include "app/modules/invoice/components/finish/checkout_rules.h"
#include "app/modules/invoice/components/finish/checkout_timings.h"
#include "app/modules/invoice/components/finish/finish_invoice_notifier.h"
#include "app/modules/invoice/components/finish/loading_area.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/modules/global/molecules/app_checkbox_button.h"
#include "app_design_system/modules/global/molecules/app_keyboard.h"
#include "app_design_system/modules/global/molecules/flow_layout.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace vn {

namespace {

// The asset constant of an icon path (its path lives as long as the program).
SvgGenImage iconOf(const QString &path)
{
    // Matches the exact path; a path not among the vectors gets the `other` icon.
    for (const SvgGenImage &icon : Assets::icons::vectors) {
        if (icon.path == path)
            return icon;
    }
    return Assets::icons::other;
}

// A quick button: an icon in an outlined box.
AppElevatedButtonAtom *iconButton(
    SvgGenImage icon, std::optional<QColor> tint, std::function<void()> action)
{
    auto *view = new SvgIconView(icon, 28, 28);
    view->setTint(tint);
    auto *button = new AppElevatedButtonAtom({ .onPressed = std::move(action),
        .child = view,
        .color = currentTheme().colors.quickPaymentBorder,
        .padding = QMargins(10, 10, 10, 10),
        .filled = false });
    return button;
}

// Compares what a title button rests on: id for the mark, descricao for the label, tipoTitulo for
// the icon. Position counts too, because it decides the hotkey in the label, so the same titles in
// another order are not the same.
bool sameTitles(const QList<Titulo> &a, const QList<Titulo> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].descricao != b[i].descricao
            || a[i].tipoTitulo != b[i].tipoTitulo)
            return false;
    }
    return true;
}

} // namespace

PaymentSection::PaymentSection(CheckoutFields &fields, QWidget *parent)
    : QWidget(parent), m_checkout(fields)
{
    m_firstFocus.setSingleShot(true);
    connect(&m_firstFocus, &QTimer::timeout, this, [this] { takeFirstFocus(); });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    column->addWidget(new AppTextAtom({ .text = QStringLiteral("Forma de Pagamento"),
                                          .style = currentTheme().textTheme.titleLarge },
        this));

    m_titleBox = new QWidget;
    // The layout has to be on the box before setWidget(): QScrollArea does not show a widget whose
    // layout comes later.
    new FlowLayout(5, 10, m_titleBox);
    auto *scroll = new QScrollArea;
    scroll->setWidget(m_titleBox);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() turns the box's background filling on, so it is turned off after
    // that call, not before.
    m_titleBox->setAutoFillBackground(false);
    m_titleArea = new LoadingArea(scroll, this);
    column->addWidget(m_titleArea, 2);

    // The value, with "R$" drawn over its left side.
    auto *valueBox = new QWidget(this);
    auto *valueGrid = new QGridLayout(valueBox);
    valueGrid->setContentsMargins(0, 0, 0, 0);
    m_valueField = new AppTextfieldAtom({ .controller = &fields.paymentValueController,
        .hint = QStringLiteral("0,00"),
        .fontSize = 35,
        .textAlign = Qt::AlignHCenter,
        .keyboardType = KeyboardType::Decimal,
        .inputFormatters = { moneyMask() },
        .hasBorder = false,
        .onTap = [this] {
            onSelectField();
        } });
    valueGrid->addWidget(m_valueField, 0, 0);
    valueGrid->addWidget(
        new AppTextAtom(
            { .text = QStringLiteral("R$"), .fontWeight = QFont::Bold, .fontSize = 22 }),
        0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(valueBox);
    fields.paymentValueField = m_valueField;

    auto *quick = new QHBoxLayout;
    quick->setSpacing(10);
    m_clear
        = iconButton(Assets::icons::cancel, currentTheme().colors.danger, [this] { onClear(); });
    m_remain = iconButton(
        Assets::icons::dollarSign, currentTheme().colors.quickRemainIcon, [this] { onRemain(); });
    m_half = iconButton(Assets::icons::half, std::nullopt, [this] { onHalf(); });
    for (QWidget *button : { m_clear, m_remain, m_half })
        quick->addWidget(button, 1);
    column->addLayout(quick, 1);

    m_keypad = new AppKeyboard({ .controller = &fields.paymentValueController,
                                   .mask = moneyMask(),
                                   .showDoubleZeroKey = true,
                                   .showEnterKey = false },
        this);
    column->addWidget(m_keypad, 2);

    // The order and the text are read at the press, so the button works on the order last given to
    // setOrder().
    m_add
        = new AppElevatedButtonAtom({ .onPressed =
                                          [this] {
                                              detach(InvoiceController::onAddPayment(m_order,
                                                  m_checkout.paymentValueController.text(), this));
                                          },
            .text = key(Keyboard::enter) + QStringLiteral(" - Inserir Pagamento") });
    column->addWidget(m_add);

    // The field's text is the value of the next payment.
    connect(&fields.paymentValueController, &TextEditingController::changed, this, [this] {
        const QString text = m_checkout.paymentValueController.text();
        FinishInvoiceNotifier &state = finishInvoiceNotifier();
        const std::optional<Decimal> value = parseTypedAmount(text);
        if (state.paymentValue() != value.value_or(Decimal()))
            state.updatePaymentValue(value.value_or(Decimal()));
    });
    connect(&selectedTitle(), &SelectedTitleNotifier::changed, this, [this] { markChosenTitle(); });
    connect(&finishInvoiceNotifier(), &FinishInvoiceNotifier::changed, this,
        [this] { markChosenTitle(); });
}

// Writing the text runs the changed handler, which carries the starting value to the notifier. A
// timer still running starts its wait again. The raised generation makes an earlier load stale:
// with loads 1 and 2 open, the answer to 1 finds m_generation at 2 and is dropped.
void PaymentSection::setOrder(const Orcamento &order, bool opening)
{
    m_order = order;
    m_checkout.paymentValueController.setText(paymentFieldText(initialPaymentValue(order)));
    m_checkout.keypadTarget = &m_checkout.paymentValueController;
    m_firstFocusYields = opening;
    m_firstFocus.start(checkoutTimings().focusStart);
    detach(loadTitles(++m_generation));
}

void PaymentSection::takeFirstFocus()
{
    // A section hidden when the timer fires goes without the focus; no new try is made until the
    // next setOrder().
    if (!m_valueField->isVisible())
        return;
    // A discount field chosen before then (F9 at once) keeps the focus until it is left.
    if (m_firstFocusYields && m_checkout.discountSelected) {
        m_firstFocus.start(checkoutTimings().focusStart);
        return;
    }
    m_valueField->setFocus();
}

// Runs detached, so the section may be destroyed or given another order during the request: `self`
// and `generation` are checked after the wait, before a member is touched. A failure passes the
// same check, so an old request cannot cover newer titles with its error.
QCoro::Task<void> PaymentSection::loadTitles(int generation)
{
    QPointer<PaymentSection> self(this);
    // Titles already on show stay visible during a reload.
    if (m_shownTitles.isEmpty())
        m_titleArea->showLoading();
    try {
        const QList<Titulo> titles = co_await PaymentRepository::getPaymentTitles();
        if (!self || generation != self->m_generation)
            co_return;
        // The buttons are in place before the signal, so a listener that asks for titleButtons()
        // gets those of these titles.
        self->showTitles(titles);
        emit self->titlesLoaded(titles);
    } catch (...) {
        if (self && generation == self->m_generation) {
            // Forgetting the shown titles makes the next load show its loading state and build the
            // buttons anew, though the old buttons still exist.
            self->m_shownTitles.clear();
            self->m_titleArea->showError(ErrorDetails(std::current_exception()));
        }
    }
}

void PaymentSection::showTitles(const QList<Titulo> &titles)
{
    if (!titles.isEmpty())
        finishInvoiceNotifier().updateTitles(titles);
    // The count check matters for an empty answer after a failed load: m_shownTitles was cleared
    // then, so two empty lists compare equal while the old buttons still wait to be deleted.
    if (!sameTitles(titles, m_shownTitles) || m_titleButtons.size() != titles.size()) {
        qDeleteAll(m_titleButtons);
        m_titleButtons.clear();
        m_shownTitles = titles;
        const QList<Qt::Key> keys = availableTitleKeys();
        for (qsizetype i = 0; i < titles.size(); ++i) {
            const Titulo &title = titles[i];
            auto *button = new AppCheckboxButton(
                { .label = getHotKeyLabel(int(i), keys) + QStringLiteral(" - ")
                        + title.descricao.value_or(QString()),
                    .onTap = [this, title] { onSelectTitle(title); },
                    .icon = iconOf(getAssetPath(title.tipoTitulo)),
                    .iconHeight = 22,
                    .iconWidth = 22 },
                m_titleBox);
            m_titleBox->layout()->addWidget(button);
            m_titleButtons.append(button);
        }
    }
    // New buttons need their mark at once, since no notifier has to change after they are built.
    markChosenTitle();
    m_titleArea->showContent();
}

void PaymentSection::markChosenTitle()
{
    const std::optional<Titulo> &current = finishInvoiceNotifier().currentTitle();
    // After a failed load the titles are cleared but the buttons kept, so the loop stops at the
    // shorter list. Without a current title `chosen` is false throughout.
    for (qsizetype i = 0; i < m_titleButtons.size() && i < m_shownTitles.size(); ++i) {
        // Only a change is drawn again.
        const bool chosen = current && current->id == m_shownTitles[i].id;
        if (m_titleButtons.at(i)->isSelected() != chosen)
            m_titleButtons.at(i)->setSelected(chosen);
    }
}

void PaymentSection::onClear()
{
    m_checkout.paymentValueController.setText(QStringLiteral("0,00"));
}

// Works from the order last given to setOrder(), so a new payment counts here once the order has
// been set again.
void PaymentSection::onRemain()
{
    m_checkout.paymentValueController.setText(paymentFieldText(remainOfOrder(m_order)));
}

void PaymentSection::onHalf()
{
    m_checkout.paymentValueController.setText(paymentFieldText(halfOfRemain(m_order)));
}

void PaymentSection::onSelectField()
{
    m_checkout.keypadTarget = &m_checkout.paymentValueController;
}

// Keeps both notifiers in step. Each is tied to markChosenTitle(), and a second run finds the
// marks already right and changes nothing.
void PaymentSection::onSelectTitle(const Titulo &title)
{
    finishInvoiceNotifier().updateCurrentTitle(title);
    selectedTitle().setValue(title);
}

} // namespace vn
