#pragma once

#include "app/data/slot/table_model.h"
#include "app/modules/invoice/repository/invoice_repository.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QSpacerItem;
class QStackedWidget;
class QVBoxLayout;

namespace vn {

class AppCheckboxButton;
class AppElevatedButtonAtom;
class AppTextAtom;
class AppTextButtonIconAtom;
class AppTextSwitcherAtom;
class CircularProgressIndicator;
class IconTapButton;
class InvoiceItemTile;
class LocalProductItemTile;
class TabController;

// The scroll area of the pending list on screen, which adding a product scrolls; null without one.
QScrollArea *localProductsScrollArea();

// The operator and customer line of the order panel.
class TableDetails : public QWidget
{
    Q_OBJECT
public:
    explicit TableDetails(TableModel table, QWidget *parent = nullptr);
    void setTable(TableModel table);

    QString operatorText() const; // "------" when there is nobody; empty while it loads
    QString customerLabel() const;
    QString customerName() const;
    QWidget *customerArea() const { return m_customer; }

private:
    QCoro::Task<void> loadOperator(
        QPointer<TableDetails> self, quint64 generation, std::optional<qint64> id);
    void showOperator(const QString &name);

    TableModel m_table;
    std::optional<qint64> m_operatorId;
    bool m_operatorLoaded = false;
    quint64 m_generation = 0;
    CircularProgressIndicator *m_spinner;
    AppTextAtom *m_operatorLabel;
    AppTextAtom *m_operatorName;
    QWidget *m_customer;
    AppTextAtom *m_customerLabel;
    AppTextAtom *m_customerName;
};

// How the sent list starts: reading the slot's items and order itself, or waiting for the order
// that its page is loading (followLoadedTable brings it), asking meanwhile only for the items of
// the order the slot already holds.
enum class SentListStart { Load, AwaitOrder };

// The sent list: the sent items with the order's total and the finish and cancel buttons. Changes
// that come in one turn of the event loop are read together, and an answer keeps the tiles,
// giving each its new item: only the difference in count is made or removed.
class TableHistoryProducts : public QWidget
{
    Q_OBJECT
public:
    TableHistoryProducts(TableModel table, bool historyOnly, QWidget *parent = nullptr,
        SentListStart start = SentListStart::Load);
    void setTable(TableModel table);
    // The slot with the order just loaded for it: the total is that order's, and the items are
    // read again only when they belong to another order than those asked for.
    void followLoadedTable(TableModel table);
    // Fetches the sent items and the order again.
    void reload();

    enum class State { Loading, Failed, Empty, Shown };
    State state() const { return m_state; }
    // Whether the latest fetch has not been shown yet.
    bool isLoading() const { return m_shownGeneration != m_generation; }
    // The items shown; the cards made for them come in their order, those of the view and a
    // screen beyond it, then the next ones as the list scrolls or the focus reaches its end.
    qsizetype itemCount() const { return m_items.size(); }
    QList<InvoiceItemTile *> tiles() const;
    AppElevatedButtonAtom *finishButton() const { return m_finish; }
    QWidget *cancelButton() const { return m_cancel; }
    QString finishText() const;
    QString totalText() const;
    QWidget *errorButton() const { return m_error; }

signals:
    // After each answer shown (the list, the empty view or the error).
    void settled();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reads the items, the order or both on the next turn, with the slot as it is then.
    void queueLoad(bool items, bool order);
    void startLoad();
    QCoro::Task<void> load(QPointer<TableHistoryProducts> self, quint64 generation,
        TableModel table, bool withItems, bool withOrder);
    void showItems(const QList<SentItem> &items);
    void showTotal(std::optional<Decimal> total);
    void showFailure(std::exception_ptr failure);
    // Makes the next cards until they reach bottom, in the list's coordinates, and sizes the
    // rest after them; whether any was made.
    bool makeCards(int bottom);
    // Makes the cards of the view and of a screen below it; whether any was made.
    bool fillView();
    // Keeps the room of the cards not made yet below those made.
    void sizeRest();
    int cardWidth() const;
    void updateButtons();
    void layoutBar();

    TableModel m_table;
    bool m_historyOnly;
    quint64 m_generation = 0;
    quint64 m_shownGeneration = 0;
    State m_state = State::Loading;
    bool m_loadQueued = false;
    bool m_queuedItems = false;
    bool m_queuedOrder = false;
    // The order whose items were asked for last; none before the first request.
    std::optional<std::optional<qint64>> m_itemsOrder;
    QList<SentItem> m_items; // as shown
    bool m_shownCanRemove = false;
    QList<QByteArray> m_shownItems; // what each tile shows, to skip an unchanged one
    QList<InvoiceItemTile *> m_tileList;
    QSpacerItem *m_rest; // the cards not made yet
    QStackedWidget *m_views;
    QWidget *m_list;
    QVBoxLayout *m_tiles;
    QScrollArea *m_scroll;
    QWidget *m_bar;
    AppElevatedButtonAtom *m_finish = nullptr;
    AppTextAtom *m_finishText = nullptr;
    AppTextAtom *m_totalText = nullptr;
    QWidget *m_cancel = nullptr;
    AppTextAtom *m_cancelText = nullptr;
    QWidget *m_cancelIcon = nullptr;
    QWidget *m_error = nullptr;
    QWidget *m_errorHolder;
};

// The pending list: the pending items, their sub total and the clear and send buttons.
class TableLocalProducts : public QWidget
{
    Q_OBJECT
public:
    explicit TableLocalProducts(TableModel table, QWidget *parent = nullptr);
    void setTable(TableModel table);

    // Σ of each item's total (see LocalProductItemTile::getTotalItem); 0 for an empty list.
    static Decimal getTotalList(const QList<PendingItem> &items);

    QList<LocalProductItemTile *> tiles() const;
    QString subTotalText() const;
    AppTextButtonIconAtom *clearButton() const { return m_clear; }
    AppTextButtonIconAtom *confirmButton() const { return m_confirm; }
    // Null for a counter sale.
    AppTextButtonIconAtom *continueButton() const { return m_continue; }
    QScrollArea *scrollArea() const { return m_scroll; }

private:
    void rebuild();
    void relabel();

    TableModel m_table;
    QScrollArea *m_scroll;
    QVBoxLayout *m_tiles;
    AppTextAtom *m_subTotal;
    AppTextButtonIconAtom *m_clear;
    AppTextButtonIconAtom *m_confirm;
    AppTextButtonIconAtom *m_continue = nullptr;
};

// The order panel: who serves the slot and for which customer, and two lists under a switch,
// the sent items ("Histórico", tab 0) and the pending ones ("Atual", tab 1). The tab follows
// invoiceProductNotifier().pendingTab(). In the history-only mode there is no switch, no
// unregistered-customer control, no pending list and no cancel button.
class TableInfosSection : public QWidget
{
    Q_OBJECT
public:
    // `start`: AwaitOrder on the order page, which loads the slot's order and hands it over
    // through followLoadedTable.
    TableInfosSection(TableModel table, bool historyOnly, QWidget *parent = nullptr,
        SentListStart start = SentListStart::Load);

    const TableModel &table() const { return m_table; }
    bool historyOnly() const { return m_historyOnly; }
    // Follows the slot on screen.
    void setTable(TableModel table);
    // Follows the slot whose order was just loaded, reading again only what it changes.
    void followLoadedTable(TableModel table);

    // The order's "Sem Cadastro" flag, else the one chosen before the order exists, else false.
    bool noRegistredCustomer() const;
    // Switches the unregistered-customer mode: the cached flag while the slot has no order,
    // otherwise on the server and then on the slot.
    QCoro::Task<void> toggleRegistredCustomer();

    TabController *tabController() const { return m_tabs; }
    TableDetails *details() const { return m_details; }
    TableHistoryProducts *historyProducts() const { return m_history; }
    TableLocalProducts *localProducts() const { return m_local; }
    AppTextSwitcherAtom *switcher() const { return m_switch; }
    // The unregistered-customer control shown for the width it has (null in history-only mode).
    QWidget *customerModeControl() const;
    int currentTab() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(TableModel table, bool loaded);
    void followTab();
    void updateCustomerMode();
    void chooseCustomerModeControl();

    TableModel m_table;
    bool m_historyOnly;
    TabController *m_tabs;
    TableDetails *m_details;
    AppTextSwitcherAtom *m_switch = nullptr;
    QWidget *m_modeHost = nullptr;
    AppCheckboxButton *m_modeCheck = nullptr;
    AppElevatedButtonAtom *m_modeTextOn = nullptr;
    AppElevatedButtonAtom *m_modeTextOff = nullptr;
    IconTapButton *m_modeIcon = nullptr;
    QWidget *m_modeTooltip = nullptr;
    QStackedWidget *m_lists;
    TableHistoryProducts *m_history;
    TableLocalProducts *m_local = nullptr;
};

} // namespace vn
