/*
 * Lets the user choose how many of each additional to take, by mouse or keyboard, and returns the
 * choice through the dialog's route. AddtionalsDialogContent holds the state: the offered
 * additionals, the chosen quantities and the selected row. Each change of quantity or selection
 * ends in refresh(), which pushes the state into the AdditionalRow widgets and the confirm label,
 * so the rows keep no quantity of their own beyond the text they show. Keys and buttons lead to
 * the same increment, decrement, confirm and dismiss methods. showAddtionalsDialog() builds the
 * content and awaits its result.
 */
#include "app/modules/invoice/components/addtionals_dialog_content.h"

#include "app/core/enums.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/text/formats.h"
#include "app/global_widgets/default_dialogs.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/tappable.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/tokens/app_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace vn {

namespace {

// A missing price counts as zero in sums; the row tells the two apart by showing "Sem preço".
Decimal priceOf(const Adicional &a)
{
    return a.valorUnitario.value_or(Decimal());
}

// The minus or plus of a quantity box.
class StepButton : public Tappable
{
public:
    StepButton(QString sign, std::function<void()> action, QWidget *parent)
        : Tappable(parent), m_sign(std::move(sign))
    {
        setOnTap(std::move(action));
        setInkRadius(6);
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        // A click must not take the focus, or the arrow keys, Enter and Escape would no longer
        // reach the dialog content.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintInk(p);
        QFont f = font();
        f.setPixelSize(22);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(currentTheme().colors.text);
        p.drawText(rect(), Qt::AlignCenter, m_sign);
    }

private:
    QString m_sign;
};

} // namespace

// Drops trailing zeros but keeps one digit after the point: "1.500" becomes "1.5", and "2.000"
// stops at "2.0".
QString quantityWithPoint(Decimal quantity)
{
    QString text = quantity.toString(Decimal::kDecimals, Rounding::HalfUp, u'.');
    while (text.endsWith(u'0') && !text.endsWith(u".0"))
        text.chop(1);
    return text;
}

AdditionalRow::AdditionalRow(const Adicional &additional, std::function<void()> onMinus,
    std::function<void()> onPlus, QWidget *parent)
    : QWidget(parent), m_additional(additional)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    TextStyle title = currentTheme().textTheme.bodyLarge;
    title.weight = QFont::DemiBold;
    texts->addWidget(new AppTextAtom({ .text = additional.descricao.value_or(QStringLiteral("N/A")),
                                         .style = title,
                                         .maxLines = 2 },
        this));
    m_price = new AppTextAtom({ .text = QString(),
                                  .style = currentTheme().textTheme.bodyMedium,
                                  .color = currentTheme().colors.additionalPrice },
        this);
    texts->addWidget(m_price);
    row->addLayout(texts, 1);

    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("quantityBox"));
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(4, 2, 4, 2);
    boxRow->setSpacing(4);
    m_minus = new StepButton(QStringLiteral("−"), std::move(onMinus), box);
    m_quantity = new AppTextAtom(
        { .text = QString(), .fontWeight = QFont::DemiBold, .textAlign = Qt::AlignHCenter }, box);
    m_quantity->setMinimumWidth(48);
    m_plus = new StepButton(QStringLiteral("+"), std::move(onPlus), box);
    boxRow->addWidget(m_minus);
    boxRow->addWidget(m_quantity, 0, Qt::AlignVCenter);
    boxRow->addWidget(m_plus);
    // The #quantityBox selector limits the border to this widget; without it the child texts and
    // buttons would be matched by the rule too.
    box->setStyleSheet(QStringLiteral("#quantityBox { border: 1px solid %1; border-radius: 8px; }")
                           .arg(currentTheme().colors.muted.name()));
    row->addWidget(box, 0, Qt::AlignVCenter);
    // Fills the price and quantity texts, which were created empty above.
    setState(Decimal(), false);
}

// Rebuilds both texts from scratch, so it can be called with unchanged values. The line reads
// price, " / ", unit and, for a quantity other than zero, the total: a price of 2.50 taken 3 times
// adds a total of 7.50.
void AdditionalRow::setState(Decimal quantity, bool selected)
{
    const Decimal price = priceOf(m_additional);
    QString line
        = m_additional.valorUnitario ? DoubleFormater::toMoney(price) : QStringLiteral("Sem preço");
    line += QStringLiteral(" / ")
        + fromId<UnidadeEnum>(
            m_additional.unidadeId ? std::optional(int(*m_additional.unidadeId)) : std::nullopt)
              .value_or(QString());
    if (!quantity.isZero())
        line += QStringLiteral(" - Total ") + DoubleFormater::toMoney(price * quantity);
    m_price->setText(line);
    m_quantity->setText(quantityWithPoint(quantity));
    if (m_selected != selected) {
        m_selected = selected;
        // The selected row gets wider margins, so it grows slightly and its content stands clear
        // of the frame drawn in paintEvent().
        layout()->setContentsMargins(selected ? QMargins(12, 8, 12, 8) : QMargins(8, 6, 8, 6));
        update();
    }
}

QString AdditionalRow::priceText() const
{
    return m_price->text();
}

QString AdditionalRow::quantityText() const
{
    return m_quantity->text();
}

void AdditionalRow::paintEvent(QPaintEvent *)
{
    if (!m_selected)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(currentTheme().colors.selection, 2));
    // Inset by half the pen width of 2, so the frame is not cut at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}

AddtionalsDialogContent::AddtionalsDialogContent(
    QList<Adicional> additionals, int arrowDebounceMs, QWidget *parent)
    : FocusHolder(parent), m_additionals(std::move(additionals)), m_debouncer(arrowDebounceMs)
{
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    // Row i shows additional i, and the button actions capture that index, so m_rows and
    // m_additionals must keep the same order and length while the dialog lives.
    for (int i = 0; i < m_additionals.size(); ++i) {
        auto *row = new AdditionalRow(
            m_additionals.at(i), [this, i] { decrement(i); }, [this, i] { increment(i); }, list);
        m_rows.append(row);
        rows->addWidget(row);
    }
    rows->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    // The scroll area takes ownership of the list, which was created without a parent.
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which switches the list's background filling on.
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    m_dismiss = new AppTextButtonIconAtom({ .label = QStringLiteral("ESC - Sem adicional"),
                                              .onTap =
                                                  [this] {
                                                      dismiss();
                                                  } },
        this);
    m_confirm = new AppTextButtonIconAtom({ .label = QString(),
                                              .filled = true,
                                              .onTap =
                                                  [this] {
                                                      confirm();
                                                  } },
        this);
    // The content widget keeps the keyboard focus itself, so neither button may take it.
    m_dismiss->setFocusPolicy(Qt::NoFocus);
    m_confirm->setFocusPolicy(Qt::NoFocus);
    actions->addWidget(m_dismiss, 1);
    actions->addWidget(m_confirm, 1);
    column->addLayout(actions);
    // Must come last, since it uses the rows and the confirm button; it also gives that button its
    // first label.
    refresh();
}

// Zero stands both for an additional that was never chosen and for a row out of range. Entries
// match by id and description together, so two rows equal in both share one quantity.
Decimal AddtionalsDialogContent::quantityAt(int row) const
{
    if (row < 0 || row >= m_additionals.size())
        return {};
    const Adicional *key = &m_additionals.at(row);
    for (const auto &[additional, quantity] : m_chosen) {
        if (additional.id == key->id && additional.descricao == key->descricao)
            return quantity;
    }
    return {};
}

// Sums over the chosen entries, not the rows, so a shared entry counts once. Two at 3.00 and one
// at 1.50 give 7.50.
QString AddtionalsDialogContent::currentTotal() const
{
    Decimal total;
    for (const auto &[additional, quantity] : m_chosen)
        total += priceOf(additional) * quantity;
    return DoubleFormater::toMoney(total);
}

// Updates the entry with the same id and description, or appends one, so m_chosen holds at most
// one entry for each such pair, in the order of first choice. The row must be in range:
// increment() and decrement() check it before calling.
void AddtionalsDialogContent::setQuantity(int row, Decimal quantity)
{
    const Adicional &key = m_additionals.at(row);
    for (auto &[additional, chosen] : m_chosen) {
        if (additional.id == key.id && additional.descricao == key.descricao) {
            chosen = quantity;
            refresh();
            return;
        }
    }
    m_chosen.append({ key, quantity });
    refresh();
}

void AddtionalsDialogContent::increment(int row)
{
    if (row >= 0 && row < m_additionals.size())
        setQuantity(row, quantityAt(row) + 1);
}

// Does nothing at zero, so the minus cannot lead to a negative quantity.
void AddtionalsDialogContent::decrement(int row)
{
    if (row >= 0 && row < m_additionals.size() && quantityAt(row) > Decimal())
        setQuantity(row, quantityAt(row) - 1);
}

// Stops at the ends instead of wrapping: with three rows, -1 becomes 0 and 3 becomes 2.
void AddtionalsDialogContent::select(int row)
{
    m_selected = std::clamp(row, 0, int(m_additionals.size()) - 1);
    refresh();
}

void AddtionalsDialogContent::refresh()
{
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows.at(i)->setState(quantityAt(i), i == m_selected);
    m_confirm->setLabel(QStringLiteral("ENTER - Confirmar ") + currentTotal());
}

void AddtionalsDialogContent::keyPressEvent(QKeyEvent *event)
{
    handleKeyEvent(event);
}

void AddtionalsDialogContent::handleKeyEvent(QKeyEvent *event)
{
    // The row is captured when the key is pressed, so a debounced step that runs later still
    // changes that row even if the selection has moved on.
    const int row = m_selected;
    switch (event->key()) {
    case Qt::Key_Up:
        select(row - 1);
        break;
    case Qt::Key_Down:
        select(row + 1);
        break;
    case Qt::Key_Right:
        m_debouncer.run([this, row] { increment(row); });
        break;
    case Qt::Key_Left:
        m_debouncer.run([this, row] { decrement(row); });
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Repeats from a held key are swallowed, so an Enter still held down from opening the
        // dialog does not confirm it at once; Escape below is treated the same way.
        if (!event->isAutoRepeat())
            confirm();
        break;
    case Qt::Key_Escape:
        if (!event->isAutoRepeat())
            dismiss();
        break;
    default:
        // Other keys go to the base class, and the return skips accept(), so they can travel on to
        // the parent widget.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void AddtionalsDialogContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_focusArmed)
        return;
    m_focusArmed = true;
    // Takes the focus 300 ms after the first show only; with this object as context the timer is
    // dropped if the dialog is destroyed sooner.
    QTimer::singleShot(300, this, [this] { setFocus(Qt::OtherFocusReason); });
}

// With nothing chosen this returns an empty list, which differs from the missing result of
// dismiss().
void AddtionalsDialogContent::confirm()
{
    close(m_chosen);
}

void AddtionalsDialogContent::dismiss()
{
    close(std::nullopt);
}

void AddtionalsDialogContent::close(std::optional<AdditionalQuantities> result)
{
    Route *route = Route::of(this);
    // Only an active route is removed, so a second confirm or dismiss has no effect. The std::any
    // holds exactly AdditionalQuantities, the type the dialog is opened with, and stays empty for
    // a dismissal.
    if (route && route->isActive())
        route->navigator()->remove(route, result ? std::any(*result) : std::any());
}

QCoro::Task<std::optional<AdditionalQuantities>> showAddtionalsDialog(QList<Adicional> additionals)
{
    // Checked before the content is created, because that widget has no parent yet and nothing
    // would own it on this early return.
    if (!kGlobalKeyNavigator()) {
        logNoContext("kShowConfirmationDialogWithReturn");
        co_return std::nullopt;
    }
    ConfirmationDialogOptions<AdditionalQuantities> options;
    options.widthRatio = 0.5;
    options.expandContentWidget = true;
    // The dialog's own actions are off because the content brings its two buttons and handles
    // Enter and Escape itself.
    options.hasConfirmAction = false;
    options.hasCancelAction = false;
    options.hasCloseOnTitle = false;
    options.contentWidget = new AddtionalsDialogContent(std::move(additionals));
    co_return co_await kShowConfirmationDialogWithReturn<AdditionalQuantities>(
        QStringLiteral("Adicionais"), std::move(options));
}

} // namespace vn
