/*
 * Turns a quantity field's text into a Decimal and back, and supplies the buttons, closing and
 * block width used around such fields. Each step parses the current text afresh and returns new
 * text with a point, whichever separator was typed.
 */
#include "app/modules/invoice/components/quantity_step.h"

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"

namespace vn {

namespace {

QString written(Decimal value, int decimals)
{
    // With one place, 1.25 is written as "1.3".
    return value.toString(decimals, Rounding::HalfUp, u'.');
}

} // namespace

std::optional<Decimal> typedQuantity(const QString &text)
{
    // Both separators read alike; thousands groups are not typed in a quantity.
    QString plain = text.trimmed();
    plain.replace(u',', u'.');
    // "1.234,5" has become "1.234.5" here and is refused, while "1.234" alone reads as a decimal
    // fraction.
    if (plain.count(u'.') > 1)
        return std::nullopt;
    return Decimal::parse(plain);
}

QString quantityPlusOne(const QString &text, int decimals)
{
    // With one place, "1,5" gives "2.5" and unreadable text gives "1.0".
    return written(typedQuantity(text).value_or(Decimal()) + Decimal::fromUnits(1), decimals);
}

std::optional<QString> quantityMinusOne(const QString &text, int decimals)
{
    // Unreadable text counts as 1 here, not 0, so "−" turns it into "0.0" instead of leaving it in
    // place.
    const Decimal value = typedQuantity(text).value_or(Decimal::fromUnits(1));
    if (value.isZero())
        return std::nullopt;
    const Decimal lower = value - Decimal::fromUnits(1);
    // "0,5" would give -0.5 and is written as "0.0".
    return written(lower.isNegative() ? Decimal() : lower, decimals);
}

void writeQuantity(TextEditingController &controller, const QString &text)
{
    controller.setText(text);
    // Set after the text, because the position is the new text's length.
    controller.setSelection(TextSelection::collapsed(int(text.size())));
}

AppElevatedButtonAtom *quantityDialogButton(
    const QString &text, std::optional<QColor> color, std::function<void()> tap, QWidget *parent)
{
    auto *button = new AppElevatedButtonAtom({ .onPressed = std::move(tap),
                                                 .text = text,
                                                 .color = color,
                                                 .padding = QMargins(8, 4, 8, 4) },
        parent);
    button->setAccessibleName(button->caption());
    button->setFixedHeight(45);
    // Copies all the caption's parameters, so only the size changes.
    AppTextAtom::Params caption = button->captionAtom()->params();
    caption.fontSize = 20;
    button->captionAtom()->setParams(caption);
    return button;
}

AppTextButtonIconAtom *quantityStepButton(
    const QString &sign, std::function<void()> tap, QWidget *parent)
{
    auto *button = new AppTextButtonIconAtom(
        { .label = sign, .filled = true, .expand = true, .onTap = std::move(tap) }, parent);
    button->setAccessibleName(sign);
    button->setFixedHeight(36);
    return button;
}

void closeDialogOf(QWidget *content, std::any result)
{
    Route *route = Route::of(content);
    // A second close, such as Enter right after a tap, finds no active route and its result is
    // dropped.
    if (route && route->isActive())
        route->navigator()->remove(route, std::move(result));
}

int itemBlockWidth(const QWidget *content, qreal across)
{
    const QWidget *screen
        = kGlobalKeyNavigator() ? static_cast<QWidget *>(kGlobalKeyNavigator()) : content->window();
    // A width of 1280 with 2.5 across gives 512; 500 gives 200, raised to 240.
    return qMax(240, int(screen->width() / across));
}

} // namespace vn
