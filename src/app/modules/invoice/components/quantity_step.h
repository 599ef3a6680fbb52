#pragma once

#include "app/global_widgets/default_dialogs.h"
#include "app_design_system/modules/global/atoms/text_editing.h"
#include "shared/money/decimal.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <any>
#include <functional>
#include <optional>

class QWidget;

namespace vn {

class AppElevatedButtonAtom;
class AppTextButtonIconAtom;

// The quantity fields of the transfer and reprint dialogs, where a person types "1,5" or "1.5".

// The quantity typed: a comma or a point as decimal separator; none when the text is no number.
std::optional<Decimal> typedQuantity(const QString &text);

// The text after "+": the typed quantity (0 when it is no number) plus 1, written with `decimals`
// places and a point.
QString quantityPlusOne(const QString &text, int decimals);

// The text after "−": none when the typed quantity is 0 (nothing changes); otherwise the quantity
// (1 when it is no number) minus 1, never below 0, written with `decimals` places and a point.
std::optional<QString> quantityMinusOne(const QString &text, int decimals);

// Writes a stepped quantity into its field with the caret at the end.
void writeQuantity(TextEditingController &controller, const QString &text);

// "ESC - Cancelar" or "ENTER - Confirmar" under the items: 45 high, text size 20.
AppElevatedButtonAtom *quantityDialogButton(
    const QString &text, std::optional<QColor> color, std::function<void()> tap, QWidget *parent);
// The "+" or "−" beside a quantity field, 36 high.
AppTextButtonIconAtom *quantityStepButton(
    const QString &sign, std::function<void()> tap, QWidget *parent);
// Closes the dialog that holds `content` with `result`, when it is still open.
void closeDialogOf(QWidget *content, std::any result = {});
// The width of an item block: the screen's width (the root navigator's, else the window's) divided
// by `across`, at least 240.
int itemBlockWidth(const QWidget *content, qreal across);

// Enter confirms the content and Escape cancels it, while it lives.
template<typename Content> KeyHandlers confirmAndCancelKeys(QPointer<Content> content)
{
    return KeyHandlers {
        { Qt::Key_Return,
            [content] {
                if (content)
                    content->confirm();
            } },
        { Qt::Key_Escape,
            [content] {
                if (content)
                    content->cancel();
            } },
    };
}

} // namespace vn
