#pragma once

#include "app/core/streams/debouncer.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace vn {

class AppTextAtom;
class AppTextButtonIconAtom;
class CardsBadgeService;
class HomePage;
class Tappable;
class TablesBadgeService;
class ToggleButtonAtom;

// The home page on screen, for the pages it hosts and the settings button (null without one).
HomePage *homeScaffoldKey();

// The shell a login opens: the header with the company and the employee, one tab button per
// enabled sale module ("Mesas", "Comandas", "Balcão") with the open-order badges, the
// "Configurações" button; below it the page of the chosen tab, and on the tables and cards tabs
// the "Atualizar" button with the seconds left until the next refresh. The settings drawer opens
// over the page from the right.
class HomePage : public QWidget
{
    Q_OBJECT
public:
    // Tab ids.
    static constexpr int kTablesTab = 1;
    static constexpr int kCardsTab = 2;
    static constexpr int kTicketTab = 3; // no page
    static constexpr int kCounterTab = 4;

    explicit HomePage(QWidget *parent = nullptr);
    ~HomePage() override;

    // The tab of an order-type code (5 tables, 4 cards, 6 tickets, 2 counter); none for others.
    static std::optional<int> tabOfOrderType(int code);

    std::optional<int> currentBody() const { return m_currentBody; }
    // The tab ids that have a button, in order (1, 2, 4 as the modules allow).
    QList<int> presentTabs() const;
    QWidget *currentPage() const { return m_page; }
    QWidget *header() const { return m_header; }
    int countdown() const { return m_countdown; }
    ToggleButtonAtom *tabButton(int tab) const { return m_buttons.value(tab); }
    QWidget *refreshButton() const;
    AppTextButtonIconAtom *settingsButton() const { return m_settings; }
    TablesBadgeService *tablesBadge() const { return m_tablesBadge; }
    CardsBadgeService *cardsBadge() const { return m_cardsBadge; }
    // razaoSocial of the chosen company.
    std::optional<QString> companyName() const;

    // The settings drawer, over the whole window while it is open.
    bool isEndDrawerOpen() const;
    void openEndDrawer();

    // The tab buttons' handlers (the questions first, then the debounced switch).
    QCoro::Task<void> onTablesPressed();
    QCoro::Task<void> onCardsPressed();
    QCoro::Task<void> onCounterPressed();
    // The "Atualizar" button.
    void onRefreshPressed();

    // Starts the countdown from Keys.updateDelay.
    QCoro::Task<void> startTimer();

    // Shorter periods for tests: one second of countdown and the badges' counting period.
    static void setTimings(std::chrono::milliseconds second, std::chrono::milliseconds badges);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> pressTab(int tab);
    void buildHeader();
    void showTab(int tab);
    void switchTo(int tab);
    void tick();
    void layoutOverlays();
    void updateCountdownText();
    static QCoro::Task<bool> ask(QString title, QString message);

    std::optional<int> m_currentBody;
    QWidget *m_header = nullptr;
    QWidget *m_bodyHost = nullptr;
    QPointer<QWidget> m_page;
    QHash<int, ToggleButtonAtom *> m_buttons;
    AppTextButtonIconAtom *m_settings = nullptr;
    Tappable *m_refresh = nullptr;
    AppTextAtom *m_countdownText = nullptr;
    bool m_drawerOpen = false;
    TablesBadgeService *m_tablesBadge;
    CardsBadgeService *m_cardsBadge;
    VDebouncer m_debouncer;
    QTimer m_countdownTimer;
    int m_countdown = 0;
    int m_delay = 45;
};

} // namespace vn
