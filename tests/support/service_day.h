#pragma once

// A day of service at one terminal, as a person works it: tables and cards opened by their
// numbers, items added by number, multiplied, from the grid, by a weighted barcode and weighed on
// the scale, sent in rounds, tables joined, orders closed, paid in several payments with a
// discount, billed and their NFC-e authorised and printed, counter sales sent and parked. Every
// choice comes from a random source with a given start value. What the terminal showed as done
// goes into a ledger (service_day_ledger.h), which is compared at the end with the back-office's
// state (service_day_comparison.h).
//
//     vn::test::ServiceDay day(terminal, { .orders = 20, .seed = seed, .hubUrl = ... });
//     QVERIFY(day.run());
//     const QStringList differences = vn::test::compareDay(
//         day.ledger().values(), day.seedState(), vn::test::readBackofficeState(url));
//
// Faults (the back-office's switches, the hub's dropped link) are met as a person meets them: the
// error dialog's retry ("ENTER - REPETIR") or its "FECHAR" and the step once more, and waiting.

#include "backoffice/http.h"
#include "support/service_day_ledger.h"

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <random>

namespace vn::test {

class TerminalFixture;

// Shorter focus-keeper, log-in and checkout delays, as the terminal's tests use them.
void useQuickTimings();
// Stores the scale hub's address (127.0.0.1:port) in the running terminal's settings.
bool storeScaleHub(quint16 port);

struct ServiceDayOptions
{
    int orders = 20; // orders this terminal opens
    quint32 seed = 1;
    QString name = QStringLiteral("A"); // prefix of the log lines
    QList<qint64> tables {}; // table numbers used; empty: 21 to 40
    QList<qint64> cards {}; // card numbers used; empty: 51 to 70
    QString backofficeUrl; // "http://127.0.0.1:port" of the back-office (its /__test/ hooks)
    QString hubControlUrl; // "http://127.0.0.1:port" of the scale hub; empty: nothing is weighed
    bool faults = false; // the back-office's faults, refusals and the hub's drops
    // The back-office's fault shares switched on by the day itself; off where another program
    // (scripts/service-day) switches them once every terminal is logged in.
    bool switchFaults = true;
    int timeoutMs = 20000; // longest wait for one screen
    int minutes = 0; // no new orders after that many minutes (0: none); those open are billed
};

struct ServiceDayFigures
{
    int orders = 0;
    int items = 0;
    int payments = 0;
    int billed = 0;
    int notesPrinted = 0;
    int errorsMet = 0; // error dialogs the person answered
    int refusals = 0; // port closings asked for
    int hubDrops = 0;
    int logins = 0; // times the person was sent back to the login page
    int stepsGivenUp = 0; // steps the terminal kept failing, left for later
    int transfers = 0;
    int parked = 0;
    int resumed = 0;
    int paidAgain = 0; // checkouts paid again for what the other terminal added meanwhile
    int noteDialogsMissing = 0; // billings whose NFC-e dialog never opened
    int steps = 0;
    qint64 rssAtOrder50Kb = 0;
    qint64 rssEndKb = 0;
    qint64 peakRssKb = 0;
};

class ServiceDay
{
public:
    ServiceDay(TerminalFixture &terminal, ServiceDayOptions options);

    // Runs the day; false (with problem()) when the terminal was left in a state the person
    // could not get out of.
    bool run();
    // The log-in on the keypad as a person does it: again after an error, until the home page.
    bool logIn();
    QString problem() const { return m_problem; }

    const QMap<qint64, OrderLedger> &ledger() const { return m_ledger; }
    const ServiceDayFigures &figures() const { return m_figures; }
    const backoffice::Json &seedState() const { return m_seedState; }

    // The back-office's fault shares of a day (POST /__test/faults).
    static backoffice::Json faultShares(quint32 seed);

    static qint64 residentKb(); // VmRSS of this process
    static qint64 peakResidentKb(); // VmHWM

private:
    struct Slot
    {
        int kind = 5;
        qint64 number = 0;
    };

    // The steps.
    std::optional<qint64> chooseSlot(
        const QList<qint64> &open, const QList<qint64> &all, bool &revisit);
    bool serveTable();
    bool serveCard();
    bool serveCounter();
    bool joinTables();
    bool transferItem(qint64 orderId, qint64 number);
    bool resumeParked();
    bool closeAndBill(qint64 orderId, const Slot &slot);
    bool reopen(const Slot &slot, qint64 orderId);
    QString openOrdersOf(const Slot &slot) const;
    bool cancelEmpty(qint64 orderId);

    // Screens.
    bool goHome();
    // The pending items are given up: the first, when its post got no reply, may be on the order.
    void noteGivenUpItems();
    bool openTab(int body);
    bool openSlot(const Slot &slot);
    bool addItems(int count);
    bool addOneItem();
    void leaveGrid();
    bool sendRound(bool stay);
    bool leaveOrderPage();
    bool checkout(qint64 orderId);
    bool checkoutReady() const;
    bool checkoutBroken() const;
    void notePaymentsShown(qint64 orderId);
    bool waitForCheckout();
    bool leaveCheckout(const QString &why);
    bool pay(qint64 orderId, int payments);
    bool bill(qint64 orderId);
    // How the NFC-e dialog ended: closed after an F1 that met no error (the note authorised and
    // printed), closed after an error (a forced log-out took it: no note), or not at all.
    enum class NoteOutcome { Authorised, Left, Failed };
    NoteOutcome authoriseNote();

    // Waiting and faults.
    bool settle(int quietMs = 150);
    // After a key that may reach the back-office: its spinner given a moment, then settle(300).
    bool settleAfterKey();
    bool waitFor(const std::function<bool()> &condition, int timeoutMs = -1);
    bool answerError(); // true when an error dialog was on top and was answered
    QString topTitle() const;
    bool waitForTitle(const QString &title);
    void maybeInjectOutage();

    OrderLedger &entry(qint64 id, const Slot &slot);
    // The ledger of an order this terminal may not have touched yet (the other one opened it),
    // made with the slot on screen.
    OrderLedger &ledgerOf(qint64 id);
    LedgerItem item(qint64 product, const Decimal &quantity, const QString &how) const;
    void touch(qint64 id, const QString &what);
    void log(const QString &line) const;
    void trace(const QString &line) const; // with VN_SERVICE_DAY_TRACE set
    bool fail(const QString &why);
    int pick(int bound); // 0 .. bound-1
    bool chance(double p);
    std::optional<qint64> orderOnScreen() const;

    TerminalFixture &m_terminal;
    ServiceDayOptions m_options;
    std::mt19937 m_random;
    QMap<qint64, OrderLedger> m_ledger;
    QMap<QString, qint64> m_openBySlot; // "kind/number" -> order id of this terminal's last visit
    QList<qint64> m_openTables; // table numbers this terminal left in service
    QList<qint64> m_openCards;
    std::optional<qint64> m_counterOrder; // the counter sale in progress
    QList<qint64> m_parked; // counter sales this terminal set aside
    QList<qint64> m_closing; // of those, the ones already closed
    // "kind/number" -> items a send took for an order the page did not show
    QMap<QString, QList<LedgerItem>> m_unplaced;
    bool m_checkoutAgain = false; // the checkout was left to be closed once more
    qint64 m_billPressed = 0; // the order "Faturar" was last pressed for
    bool m_billingShown = false; // the window said the order was billed since F1
    backoffice::Json m_seedState;
    ServiceDayFigures m_figures;
    QString m_step;
    QString m_lastError; // the message of the last error dialog answered
    QString m_problem;
    int m_ordersOpened = 0;
    QElapsedTimer m_clock;
    QElapsedTimer m_lastAnswer; // since the last error dialog was answered
};

} // namespace vn::test
