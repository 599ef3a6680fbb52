#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace vn {

// What the home page takes from the modules it hosts: the page of each tab, the counts of its
// badges, the settings drawer, and the pending items and joins its tab buttons ask about.
struct HomeHosts
{
    HomeHosts() = delete;

    static QWidget *tablesPage(); // the tables grid, selection mode off
    static QWidget *cardsPage();
    static QWidget *counterPage(); // the order page for a fresh counter sale, not padded
    // Opens the settings drawer over the window; completes when it has closed.
    static QCoro::Task<void> showSettingsDrawer();

    static QCoro::Task<int> openTablesNumber();
    static QCoro::Task<int> openCardsNumber();

    static bool hasPendingItems();
    static void clearPendingItems();
    static bool isTablesJoinActive();
    static bool isCardsJoinActive();
    static void clearTablesJoin();
    static void clearCardsJoin();
};

} // namespace vn
