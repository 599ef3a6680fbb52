/*
 * Keeps a badge's text equal to the latest count of open orders by running the given counter on a
 * timer. The two subclasses differ only in the counter they pass.
 */
#include "app/modules/home/services/home_badge_service.h"

#include "app/modules/home/home_hosts.h"
#include "shared/core/detach.h"

#include <QDebug>
#include <QPointer>

namespace vn {

OpenOrdersBadgeService::OpenOrdersBadgeService(
    Counter counter, std::chrono::milliseconds interval, QObject *parent)
    : BadgeListenable(parent), m_counter(std::move(counter))
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, [this] { detach(_updateCount()); });
    m_timer.start();
    // Counts once right away, so the badge does not wait a whole interval for its first number.
    detach(_updateCount());
}

QCoro::Task<void> OpenOrdersBadgeService::_updateCount()
{
    QPointer<OpenOrdersBadgeService> self(this);
    // Each run takes a new number. If run 2 starts while run 1 still waits, run 1 finds 2 here
    // later and drops its older result.
    const quint64 generation = ++m_generation;
    std::optional<int> count;
    try {
        count = co_await m_counter();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[] >> ") + QString::fromUtf8(e.what());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[] >> unknown failure");
    }
    // A failed count leaves the previous text in place.
    if (!self || !count || generation != m_generation)
        co_return;
    m_text = QString::number(*count);
    emit published(*m_text);
    emit changed();
}

TablesBadgeService::TablesBadgeService(std::chrono::milliseconds interval, QObject *parent)
    : OpenOrdersBadgeService(&HomeHosts::openTablesNumber, interval, parent)
{ }

CardsBadgeService::CardsBadgeService(std::chrono::milliseconds interval, QObject *parent)
    : OpenOrdersBadgeService(&HomeHosts::openCardsNumber, interval, parent)
{ }

} // namespace vn
