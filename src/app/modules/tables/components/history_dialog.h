#pragma once

#include "app/data/slot/table_model.h"
#include "app/modules/tables/components/history_filters.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace vn {

class AppDatePicker;
class AppTextfieldAtom;
class SlotSearchBar;
class SlotsGrid;

// The query of a history: the closed slots of the filters.
using HistoryFetch = std::function<QCoro::Task<QList<TableModel>>(HistoryFilters)>;

// The content of the history dialog: the number field and the period filter above the grid of
// the closed slots that the query gives; a tap on a slot opens its details.
class HistoryDialog : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        HistoryFetch fetch;
        QString label; // "Mesas" or "Comanda"
        std::function<QDateTime()> now {}; // the clock; the current local date-time when absent
        std::optional<int> debounceMilliseconds {}; // the product-search wait when absent
    };

    explicit HistoryDialog(Params params, QWidget *parent = nullptr);
    ~HistoryDialog() override;

    // The filters of the next query.
    HistoryFilters filters() const;
    // Queries again with the filters; only the latest answer is shown.
    void reload();

    AppTextfieldAtom *numberField() const;
    AppDatePicker *datePicker() const;
    SlotsGrid *grid() const { return m_grid; }

private:
    Params m_params;
    SlotSearchBar *m_search;
    SlotsGrid *m_grid;
};

// The report list of the details dialog: the order's report settings, each a button that
// generates its report and shows it.
class HistoryReportList : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryReportList(std::optional<qint64> orderId, QWidget *parent = nullptr);

private:
    std::optional<qint64> m_orderId;
};

// `historyDialog`: "Histórico " + label over the closed slots of `fetch`; completes once closed.
QCoro::Task<void> historyDialog(HistoryFetch fetch, QString label);

// `_onHistoryDetailsDialog`: "Detalhes Histórico" for one closed slot (its order panel and the
// report list), opened without waiting for it.
void onHistoryDetailsDialog(const TableModel &model);

// Generates one report of an order and shows it (the caller's spinner stays until it is closed).
QCoro::Task<void> printHistoryReport(QString codigoRelatorio, std::optional<qint64> orderId);

} // namespace vn
