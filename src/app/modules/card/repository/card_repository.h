#pragma once

#include "app/data/slot/table_model.h"
#include "app/modules/tables/repository/tables_respository.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace vn {

// The server calls of the cards. Failed requests reach the caller as the request layer reports
// them; the creation's refusal of a number already open reads "{message: Já existe…".
class CardRepository
{
public:
    CardRepository() = delete;

    // At most `top` open cards, by number (a number that is not a whole one reads as 0).
    static QCoro::Task<QList<TableModel>> getOpenCards(int top);
    // The cards 1 to count (free ones included; the first order of a number wins), then every open
    // card numbered above count, in reply order. A card number that is not a whole number fails.
    static QCoro::Task<QList<TableModel>> getOpenCardsWithFixedSize(int count);
    // How many open cards there are (the home badge), up to 99999.
    static QCoro::Task<int> getOpenCardsNumber();
    // The open card of the number typed, without its total; empty when there is none.
    static QCoro::Task<QList<TableModel>> findCard(QString number);
    // A new card number reserved by the server; none when it gave none.
    static QCoro::Task<std::optional<QString>> generateCardNumber();
    // Creates the card's order: PUT on a generated number, POST otherwise. The created order, or
    // none when the reply holds none. An empty number fails with
    // "[createCard]>> cant generate invoice number".
    static QCoro::Task<std::optional<Orcamento>> createCard(
        QString number, bool generated, QString customerName, QString telephone);
    // The billed cards of the filters, one closed slot per order in reply order.
    static QCoro::Task<QList<TableModel>> getClosedCards(
        std::optional<HistoryFilters> filters, HistoryPage named = {});

    // The creation's body, 24 keys in their order, as of `now`.
    static vn::Json cardBody(const QString &number, const QString &customerName,
        const QString &telephone, const vn::Json &company, const vn::Json &employee,
        double serviceCharge, const QDateTime &now);
};

// The cards page's data source.
class CardController
{
public:
    // Keys.isFixedCardAmount (false when unset) chooses the fixed layout of Keys.totalCards cards
    // (100 when unset); otherwise at most that many open cards.
    QCoro::Task<QList<TableModel>> fetchCards() const;
};

} // namespace vn
