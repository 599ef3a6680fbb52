#pragma once

#include "app/core/streams/debouncer.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app_design_system/modules/global/atoms/focus_holder.h"
#include "shared/models/orcamento.h"
#include "shared/money/decimal.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>
#include <utility>

namespace vn {

class AppTextAtom;
class AppTextButtonIconAtom;
class AdditionalRow;

// The content of the "Adicionais" dialog: one row per additional with its price, its chosen
// quantity between a minus and a plus button and, once chosen, its total (the quantities are kept
// in the order each was first changed; one lowered back to 0 stays); the selected row is
// outlined in orange. ArrowUp and ArrowDown move the selection, ArrowRight and ArrowLeft raise and
// lower the selected quantity (presses closer than the debounce count as one), Enter confirms,
// Escape leaves without additionals. Closes its dialog with the quantities (confirm) or with
// nothing ("ESC - Sem adicional").
class AddtionalsDialogContent : public FocusHolder
{
    Q_OBJECT
public:
    static constexpr int kArrowDebounceMs = 80;

    explicit AddtionalsDialogContent(QList<Adicional> additionals,
        int arrowDebounceMs = kArrowDebounceMs, QWidget *parent = nullptr);

    const AdditionalQuantities &chosen() const { return m_chosen; }
    // 0 for an additional not chosen.
    Decimal quantityAt(int row) const;
    int selectedRow() const { return m_selected; }
    // The money text of Σ unit price × quantity (an additional without a price counts 0).
    QString currentTotal() const;

    void increment(int row);
    void decrement(int row);
    // Closes the dialog with the chosen quantities.
    void confirm();
    // Closes the dialog with nothing.
    void dismiss();

    AdditionalRow *row(int index) const { return m_rows.value(index); }
    AppTextButtonIconAtom *confirmButton() const { return m_confirm; }
    AppTextButtonIconAtom *dismissButton() const { return m_dismiss; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void handleKeyEvent(QKeyEvent *event);
    void setQuantity(int row, Decimal quantity);
    void select(int row);
    void refresh();
    void close(std::optional<AdditionalQuantities> result);

    QList<Adicional> m_additionals;
    AdditionalQuantities m_chosen;
    int m_selected = 0;
    VDebouncer m_debouncer;
    QList<AdditionalRow *> m_rows;
    AppTextButtonIconAtom *m_dismiss = nullptr;
    AppTextButtonIconAtom *m_confirm = nullptr;
    bool m_focusArmed = false;
};

// One additional: description, "price / unit[ - Total total]", and the quantity between its
// buttons.
class AdditionalRow : public QWidget
{
    Q_OBJECT
public:
    AdditionalRow(const Adicional &additional, std::function<void()> onMinus,
        std::function<void()> onPlus, QWidget *parent = nullptr);

    void setState(Decimal quantity, bool selected);
    bool isSelected() const { return m_selected; }
    QString priceText() const;
    QString quantityText() const;
    QWidget *minusButton() const { return m_minus; }
    QWidget *plusButton() const { return m_plus; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Adicional m_additional;
    AppTextAtom *m_price = nullptr;
    AppTextAtom *m_quantity = nullptr;
    QWidget *m_minus = nullptr;
    QWidget *m_plus = nullptr;
    bool m_selected = false;
};

// A quantity written with a point and at least one decimal: 0.0, 2.0, 2.5.
QString quantityWithPoint(Decimal quantity);

// `onAddAditionals`: the "Adicionais" dialog for the list; its result (nothing when dismissed).
QCoro::Task<std::optional<AdditionalQuantities>> showAddtionalsDialog(QList<Adicional> additionals);

} // namespace vn
