#pragma once

#include "app/data/slot/table_model.h"
#include "shared/models/orcamento.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace vn {

class AppDatePicker;
class AppTextButtonIconAtom;
class AppTextfieldAtom;
class SlotSearchBar;
class SlotsGrid;

// "Selecionar orçamento": the counter orders of a period, or the one whose number is typed, as
// tiles; billed ones only with "Faturados" on. A tap on a tile, or Enter on the number of an order
// typed in full, closes the dialog with that order, after asking to discard the pending items
// when there are any.
class OpenInvoicesSelection : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        std::function<QDateTime()> now {}; // the clock; the current local date-time when absent
        std::optional<int> debounceMilliseconds {}; // the product-search wait when absent
    };

    explicit OpenInvoicesSelection(Params params, QWidget *parent = nullptr);
    explicit OpenInvoicesSelection(QWidget *parent = nullptr);
    ~OpenInvoicesSelection() override;

    // Lists the orders again with the filters; only the latest answer is shown.
    void reload();
    // `_onSelect`: asks "Descartar itens" when items are pending (declined: the dialog stays),
    // then closes the dialog with the order.
    QCoro::Task<void> select(Orcamento order);
    // Enter in the number field: selects the order whose number is the one typed, from the list
    // when it already answers that number, else asked for at once; nothing when there is none.
    QCoro::Task<void> resumeTyped();

    bool showBilled() const { return m_showBilled; }
    std::optional<QString> numberFilter() const;
    QDateTime start() const;
    QDateTime end() const;

    AppTextfieldAtom *numberField() const;
    AppDatePicker *datePicker() const;
    AppTextButtonIconAtom *billedButton() const { return m_billed; }
    SlotsGrid *grid() const { return m_grid; }

    // The columns of the list for a width: one per 270, never fewer than 3.
    static int columnsFor(qreal width);
    // A tile's slot for a counter order.
    static TableModel slotOf(const Orcamento &order);
    // The day of a local date-time as the list request takes it: "2026-12-16".
    static QString dayText(const QDateTime &dateTime);

private:
    void toggleBilled();

    bool m_showBilled = false;
    SlotSearchBar *m_search;
    AppTextButtonIconAtom *m_billed;
    SlotsGrid *m_grid;
    bool m_selecting = false;
    bool m_lookingUp = false;
};

} // namespace vn
