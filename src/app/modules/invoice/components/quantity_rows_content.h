#pragma once

#include "app/modules/invoice/repository/invoice_repository.h"
#include "shared/money/decimal.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QHBoxLayout;

namespace vn {

class AppTextAtom;
class AppTextfieldAtom;

// Every item with the quantity chosen for it, in the order of the items.
using ItemQuantities = QList<std::pair<SentItem, Decimal>>;

// The content of a dialog that asks a quantity for each sent item: every row has a quantity field
// stepped by "+" and "−", marked while it holds more than the item's quantity, and
// "ESC - Cancelar" and "ENTER - Confirmar" go under the rows. The dialog lays its rows out.
class QuantityRowsContent : public QWidget
{
    Q_OBJECT
public:
    int itemCount() const { return int(m_rows.size()); }
    const QList<SentItem> &items() const { return m_items; }
    const SentItem &item(int index) const { return m_items.at(index); }
    AppTextfieldAtom *quantityField(int index) const { return m_rows.at(index).field; }
    QWidget *plusButton(int index) const { return m_rows.at(index).plus; }
    QWidget *minusButton(int index) const { return m_rows.at(index).minus; }
    bool isOverQuantity(int index) const { return m_rows.at(index).over; }
    QWidget *cancelButton() const { return m_cancel; }
    QWidget *confirmButton() const { return m_confirm; }

    void plus(int index);
    void minus(int index);
    virtual void confirm() = 0;
    void cancel();

protected:
    struct Row
    {
        QWidget *block = nullptr; // what sizeRows() gives its width
        AppTextfieldAtom *field = nullptr;
        AppTextAtom *note = nullptr; // shown while over, where the dialog has one
        QWidget *plus = nullptr;
        QWidget *minus = nullptr;
        bool over = false;
    };

    // `decimals`: the places a stepped quantity is written with.
    QuantityRowsContent(int decimals, QWidget *parent);

    // A row's quantity field, holding `text`.
    static AppTextfieldAtom *newQuantityField(const QString &text, QWidget *parent,
        std::optional<QString> label = std::nullopt,
        std::function<void(const QString &)> onChanged = {});
    // "ESC - Cancelar" and "ENTER - Confirmar", side by side.
    QHBoxLayout *actionRow();
    // Every item with the quantity typed in its row, 0 when it is no number.
    ItemQuantities quantities() const;
    // Marks the row when its quantity is above the item's.
    void validate(int index);
    virtual void showOver(const Row &row) = 0;
    virtual void sizeRows() = 0;
    static QColor alertColor();

    void resizeEvent(QResizeEvent *event) override;

    QList<SentItem> m_items;
    QList<Row> m_rows;

private:
    int m_decimals;
    QWidget *m_cancel = nullptr;
    QWidget *m_confirm = nullptr;
};

} // namespace vn
