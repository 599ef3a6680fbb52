#pragma once

#include "app/modules/tables/components/slots_page.h"
#include "app/modules/tables/repository/tables_respository.h"

namespace vn {

// The tables screen: the tables 1 to n in their status colours, the search by number that opens a
// table's order, the join of several tables onto one, and the history of billed tables. The body
// of the home page's "Mesas" tab; with the selection mode on, the destination picker of the item
// transfer, whose route closes with the tapped table's slot.
class TablesPage : public SlotsPage
{
    Q_OBJECT
public:
    explicit TablesPage(bool isSelectionMode = false, QWidget *parent = nullptr);
    ~TablesPage() override;

    bool isSelectionMode() const { return m_isSelectionMode; }
    bool displayCustomerName() const { return m_displayCustomerName; }

protected:
    QCoro::Task<QList<TableModel>> fetchSlots() override;
    HistoryFetch historyFetch() const override;
    void onNumberSubmitted(const QString &text) override;
    std::function<void(const TableModel &)> tapOutsideJoin() override;
    QCoro::Task<void> beforeRefresh() override;

    JoinNotifier &join() const override;

private:
    QCoro::Task<void> readCustomerNameSetting();
    static QCoro::Task<void> search(QPointer<TablesPage> self, QString text);

    bool m_isSelectionMode;
    bool m_displayCustomerName = false;
};

} // namespace vn
