#pragma once

#include "app/core/hotkeys/keyboard.h"
#include "app_design_system/modules/global/atoms/focus_holder.h"
#include "app_design_system/modules/global/atoms/text_editing.h"
#include "shared/models/produto.h"
#include "shared/money/decimal.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace vn {

class AppKeyboard;
class AppTextButtonIconAtom;
class AppTextfieldAtom;
class OrderScreenInputs;
class Route;

// What the converter closed with: the quantity (a point as decimal separator), or none when it was
// cancelled. A dialog closed by a click outside gives no result at all.
struct PriceConversion
{
    std::optional<QString> quantity;
};

// The content of "Converter Valores": the quantity (the order screen's amount text, which the scale
// writes) and the total price, each kept in step with the other through the product's unit price;
// the weigh button while the scale hub is connected; a keypad for the total. The hot keys are
// bound to their actions here, and every other action to nothing: balanceWeigth asks the scale,
// enter confirms, exit cancels. The weights the scale sends reach the converter once it asked for
// one, and none after it closed. A product without a unit price cannot be converted from a total:
// its total field and keypad are disabled.
class PriceConverterDialog : public FocusHolder
{
    Q_OBJECT
public:
    // The quantity is the amount of `inputs`, the order screen's that asked.
    PriceConverterDialog(OrderScreenInputs &inputs, Produto product,
        std::optional<Decimal> initialAmount, bool amountFocus, QWidget *parent = nullptr);

    // The number with the money decimals (money) or the quantity decimals, comma-separated.
    static QString formatValue(bool money, Decimal value);
    // The keypad's mask: money decimals filled from the right ("5" gives "0,05").
    static TextInputFormatterPtr buildMask();

    void updateByAmount();
    void updateByTotal();
    // Closes the dialog with the quantity.
    void onFinish();
    void cancel();

    Decimal unitPrice() const { return m_unitPrice; }
    TextEditingController *totalController() const { return m_total; }
    AppTextfieldAtom *amountField() const { return m_amountField; }
    AppTextfieldAtom *totalField() const { return m_totalField; }
    AppTextButtonIconAtom *weighButton() const { return m_weigh; }
    AppKeyboard *keypad() const { return m_keypad; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setupBindings();
    void weigh();
    void close(std::optional<PriceConversion> result);

    Produto m_product;
    Decimal m_unitPrice;
    bool m_amountFocus;
    QPointer<OrderScreenInputs> m_inputs;
    TextEditingController *m_amount;
    TextEditingController *m_total;
    AppTextfieldAtom *m_amountField = nullptr;
    AppTextfieldAtom *m_totalField = nullptr;
    AppTextButtonIconAtom *m_weigh = nullptr;
    AppKeyboard *m_keypad = nullptr;
    bool m_started = false;
};

// A number typed with a comma or a point; none when it cannot be read.
std::optional<Decimal> readTypedNumber(const QString &text);

// Opens "Converter Valores" for the product on the screen's amount and yields what it closed with.
QCoro::Task<std::optional<PriceConversion>> showPriceConverterDialog(OrderScreenInputs &inputs,
    Produto product, std::optional<Decimal> initialAmount, bool amountFocus);

} // namespace vn
