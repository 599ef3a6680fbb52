#pragma once

#include "app/modules/card/repository/card_repository.h"
#include "app/modules/tables/components/slots_page.h"

#include <optional>

class QBoxLayout;

namespace vn {

struct CardCreationForm;

// The cards screen, the body of the home page's "Comandas" tab: the open cards (or a fixed set of
// numbered cards) in their status colours; the number field that opens a card's order or offers
// to create it; the creation of a card with its customer's name and telephone; the join of
// several cards onto one; the history of billed cards.
class CardPage : public SlotsPage
{
    Q_OBJECT
public:
    explicit CardPage(QWidget *parent = nullptr);
    ~CardPage() override;

    AppTextButtonIconAtom *createButton() const { return m_createButton; }

    // `_onCreateCard`: opens the open card of the number, or else the creation dialog.
    QCoro::Task<void> onCreateCard(std::optional<QString> number);

protected:
    QCoro::Task<QList<TableModel>> fetchSlots() override;
    HistoryFetch historyFetch() const override;
    void onNumberSubmitted(const QString &text) override;

    JoinNotifier &join() const override;
    void onZeroTotalRefused() override;

    void resizeEvent(QResizeEvent *event) override;

private:
    // Empties the number field, tells the grids and opens the order page of the card, on the
    // next turn of the event loop.
    void openCardLater(const Orcamento &order);
    static QCoro::Task<void> create(QPointer<CardPage> self, CardCreationForm form);
    // After a refusal: opens the card already open with that number, or throws the failure on.
    static QCoro::Task<void> openExisting(QPointer<CardPage> self, QString text, QString number);

    CardController m_controller;
    AppTextButtonIconAtom *m_createButton = nullptr;
    QBoxLayout *m_header = nullptr;
    QWidget *m_titleGroup = nullptr;
    QWidget *m_actionGroup = nullptr;
};

} // namespace vn
