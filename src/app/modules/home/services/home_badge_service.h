#pragma once

#include "app_design_system/modules/global/molecules/badge_listenable.h"

#include <QCoro/QCoroTask>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace vn {

// A badge that counts open orders: once at construction and then every `interval` (60 s). The
// text is the count in decimal, none until the first count arrives; a failed count leaves it as
// it was (debug line "[] >> " and the failure). Only the answer to the newest count is taken, so
// a slow earlier answer never overwrites a later one. Each new count is also published.
class OpenOrdersBadgeService : public BadgeListenable
{
    Q_OBJECT
public:
    using Counter = std::function<QCoro::Task<int>()>;

    OpenOrdersBadgeService(
        Counter counter, std::chrono::milliseconds interval, QObject *parent = nullptr);

    std::optional<QString> badgeText() const override { return m_text; }

    // Counts now.
    QCoro::Task<void> _updateCount();

    static constexpr std::chrono::milliseconds kInterval { 60000 };

signals:
    // Every new count, as its text.
    void published(const QString &text);

private:
    Counter m_counter;
    QTimer m_timer;
    std::optional<QString> m_text;
    quint64 m_generation = 0;
};

// The open tables of the "Mesas" button.
class TablesBadgeService : public OpenOrdersBadgeService
{
    Q_OBJECT
public:
    explicit TablesBadgeService(
        std::chrono::milliseconds interval = kInterval, QObject *parent = nullptr);
};

// The open cards of the "Comandas" button.
class CardsBadgeService : public OpenOrdersBadgeService
{
    Q_OBJECT
public:
    explicit CardsBadgeService(
        std::chrono::milliseconds interval = kInterval, QObject *parent = nullptr);
};

} // namespace vn
