// vn-service-day: one terminal of a long day of service, in its own process, window and store,
// against a back-office that runs elsewhere (scripts/service-day starts it and two of these).
//
//   vn-service-day --backoffice URL [--hub URL] --orders N --seed S --name A --ledger FILE
//                  [--faults]
//       runs the day and writes what the person did (the ledger and the figures) to FILE
//   vn-service-day --backoffice URL --snapshot FILE
//       writes the back-office's state to FILE (the state before the day)
//   vn-service-day --backoffice URL --compare BEFORE LEDGER...
//       compares the back-office's state with every ledger; exit 1 on a difference (a ledger
//       missing, unreadable or of a terminal that did not finish its day is one)
//   vn-service-day --backoffice URL --switch-faults on|off [--seed S]
//       the back-office's fault shares of the day, on or off
// A terminal prints "logged in" once it is on the home page; with --faults it leaves the
// switching of the back-office's shares to --switch-faults.
#include "app/bootstrap/main_window.h"
#include "backoffice/http.h"
#include "support/recording_printing.h"
#include "support/service_day.h"
#include "support/service_day_comparison.h"
#include "support/terminal_fixture.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>

#include <cstdio>
#include <set>

using namespace vn;
using backoffice::Json;

namespace {

// Replaces what the file held. False means that it could not be opened, which --snapshot turns
// into exit code 1.
bool writeJson(const QString &path, const Json &json)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(QByteArray::fromStdString(json.dump(1)));
    return true;
}

// Does not throw on a bad file: one that cannot be opened gives null, and broken JSON gives a
// discarded value. Neither is an object, so callers need the one test is_object() for both.
Json readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Json();
    // The last argument turns off the parser's exceptions.
    return Json::parse(file.readAll().toStdString(), nullptr, false);
}

// What the day left on the back-office: its new orders by outcome, their items and payments,
// the notes authorised (a payment or note counts once, whichever terminal made it).
Json dayOnBackoffice(const Json &before, const Json &after)
{
    // A field that is missing, null or not an integer reads as 0, so one incomplete record does
    // not end the whole count with an exception.
    const auto num = [](const Json &r, const char *key) -> qint64 {
        const auto it = r.find(key);
        return it != r.end() && it->is_number_integer() ? it->get<qint64>() : 0;
    };
    // A missing flag counts as false, so records without "cancelado" are taken as live.
    const auto flag = [](const Json &r, const char *key) {
        const auto it = r.find(key);
        return it != r.end() && it->is_boolean() && it->get<bool>();
    };
    // Orders that existed before the day, left out of every count below. With ids 1 to 3 before
    // and 1 to 5 after, the day made two orders.
    std::set<qint64> known;
    for (const Json &o : before.value("orcamentos", Json::array()))
        known.insert(num(o, "id"));
    std::set<qint64> orders;
    qint64 billed = 0;
    qint64 cancelled = 0;
    for (const Json &o : after.value("orcamentos", Json::array())) {
        if (known.count(num(o, "id")))
            continue;
        orders.insert(num(o, "id"));
        // Tested before "situacao", so an order that was both billed and cancelled counts as
        // cancelled only. A joined order carries "cancelado" as well, hence the name
        // cancelledOrJoined in the result.
        if (flag(o, "cancelado"))
            ++cancelled;
        else if (num(o, "situacao") == 2)
            ++billed;
    }
    qint64 items = 0;
    qint64 payments = 0;
    qint64 notes = 0;
    // Counts records, not quantities: an item of quantity 3 adds 1. The condition binds tighter
    // than the ?:, so each record adds 1 or 0.
    for (const Json &i : after.value("itens", Json::array()))
        items += orders.count(num(i, "orcamentoId")) && !flag(i, "cancelado") ? 1 : 0;
    for (const Json &p : after.value("pagamentos", Json::array()))
        payments += orders.count(num(p, "orcamentoId")) ? 1 : 0;
    // The same field means different things by table: 3 is an authorised note, while 2 above is a
    // billed order.
    for (const Json &n : after.value("notasFiscais", Json::array()))
        notes += orders.count(num(n, "orcamentoId")) && num(n, "situacao") == 3 ? 1 : 0;
    // "orders" includes those still open, so billed and cancelledOrJoined need not add up to it.
    return Json { { "orders", qint64(orders.size()) }, { "items", items }, { "payments", payments },
        { "billed", billed }, { "cancelledOrJoined", cancelled }, { "notesAuthorised", notes } };
}

// The first file is the state before the day, the rest are ledgers. Problems are collected rather
// than ending the run, so that one report names every bad file along with the differences. The
// return value is the program's exit code.
int compare(const QString &backoffice, const QStringList &files)
{
    QStringList differences;
    // value(0) gives an empty path when no file was named, where first() would need a non-empty
    // list; it then fails to open and is reported like a missing file.
    const Json before = readJson(files.value(0));
    if (!before.is_object())
        differences << QStringLiteral("the state before the day (%1) is missing or unreadable")
                           .arg(files.value(0));
    QList<test::OrderLedger> ledgers;
    Json totals = Json::object();
    // Without this, a call with no ledgers would pass whenever the back-office had nothing new.
    if (files.size() < 2)
        differences << QStringLiteral("no ledger to compare");
    for (const QString &file : files.mid(1)) {
        const Json day = readJson(file);
        // The object test must come first, because value() throws on anything that is not an
        // object.
        if (!day.is_object() || !day.value("ledger", Json()).is_array()) {
            differences << QStringLiteral("ledger %1 is missing or unreadable").arg(file);
            continue;
        }
        // A missing "ran" counts as not finished. The ledger is still used below: what the
        // terminal did before it stopped has to be on the back-office too.
        if (day.value("ran", false) != true)
            differences << QStringLiteral("ledger %1: the terminal did not finish its day: %2")
                               .arg(file,
                                   QString::fromStdString(
                                       day.value("problem", std::string("(no reason)"))));
        // The terminals' ledgers are put in one list before comparing. Checked one by one, an
        // order shared by two terminals would show the other's items as surplus.
        ledgers += test::ledgerFromJson(day["ledger"]);
        const Json figures = day.value("figures", Json::object());
        if (!figures.is_object())
            continue;
        // Sums the terminals' counts: 40 billed on one and 35 on another make 75. The keys with
        // "Kb" are memory sizes of separate processes, for which a sum says nothing.
        for (const auto &[key, value] : figures.items()) {
            if (value.is_number_integer() && key.find("Kb") == std::string::npos)
                totals[key] = totals.value(key, qint64(0)) + value.get<qint64>();
        }
    }
    const Json after = test::readBackofficeState(backoffice);
    // An unreadable state is one difference of its own; comparing against it would report each
    // order of the day as lost and bury the cause.
    if (after.empty())
        differences << QStringLiteral("the back-office's state could not be read");
    else if (before.is_object())
        differences += test::compareDay(ledgers, before, after);
    for (const QString &d : differences)
        std::printf("difference: %s\n", qPrintable(d));
    // The back-office's fault counts are for the reader of the report; they do not enter the
    // differences or the exit code.
    test::HttpClient control(backoffice);
    const Json faults = control.get(QStringLiteral("/__test/faults")).json().value("data", Json());
    // Added after the last difference is collected, so the printed total agrees with the exit
    // code.
    totals["differences"] = qint64(differences.size());
    std::printf("day: %s\nthe day on the back-office: %s\nfaults injected by the back-office: %s\n",
        totals.dump().c_str(), dayOnBackoffice(before, after).dump().c_str(),
        faults.dump().c_str());
    return differences.isEmpty() ? 0 : 1;
}

// Posts the shares made from the seed, or an empty object for off. True means a 2xx answer.
bool switchFaults(const QString &backoffice, bool on, quint32 seed)
{
    test::HttpClient control(backoffice);
    const Json shares = on ? test::ServiceDay::faultShares(seed) : Json::object();
    const int status = control.post(QStringLiteral("/__test/faults"), shares).status;
    return status >= 200 && status < 300;
}

} // namespace

// --snapshot, --compare and --switch-faults each do their work and return before a terminal is
// created; without them the program runs a day. Exit code 2 is a missing URL, 1 a failure or a
// difference, 0 success.
int main(int argc, char *argv[])
{
    // Qt picks its platform while the application object is constructed, so this has to come
    // first. A value set by the caller is kept, which allows a day in a visible window.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VN_TEST", "1");
    QApplication app(argc, argv);
    // Otherwise the closing of the last open window would ask the application to quit in the
    // middle of the day.
    QApplication::setQuitOnLastWindowClosed(false);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption backoffice(
        QStringLiteral("backoffice"), QStringLiteral("URL"), QStringLiteral("URL"));
    const QCommandLineOption hub(
        QStringLiteral("hub"), QStringLiteral("URL"), QStringLiteral("URL"));
    const QCommandLineOption orders(
        QStringLiteral("orders"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("500"));
    const QCommandLineOption seed(
        QStringLiteral("seed"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption name(
        QStringLiteral("name"), QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A"));
    const QCommandLineOption ledger(
        QStringLiteral("ledger"), QStringLiteral("FILE"), QStringLiteral("FILE"));
    const QCommandLineOption faults(QStringLiteral("faults"), QStringLiteral("faults on"));
    const QCommandLineOption minutes(QStringLiteral("minutes"),
        QStringLiteral("no new orders after M minutes"), QStringLiteral("M"), QStringLiteral("0"));
    const QCommandLineOption snapshot(
        QStringLiteral("snapshot"), QStringLiteral("FILE"), QStringLiteral("FILE"));
    // Takes no value itself: the files come as positional arguments, so that their number can vary
    // with the terminals.
    const QCommandLineOption comparison(QStringLiteral("compare"), QStringLiteral("files"));
    const QCommandLineOption switching(
        QStringLiteral("switch-faults"), QStringLiteral("on|off"), QStringLiteral("on|off"));
    parser.addOptions({ backoffice, hub, orders, seed, name, ledger, faults, minutes, snapshot,
        comparison, switching });
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("BEFORE LEDGER..."));
    // Ends the process by itself on --help or an unknown option.
    parser.process(app);
    const QString url = parser.value(backoffice);
    if (url.isEmpty()) {
        std::fprintf(stderr, "vn-service-day: --backoffice URL is needed\n");
        return 2;
    }
    if (parser.isSet(snapshot))
        return writeJson(parser.value(snapshot), test::readBackofficeState(url)) ? 0 : 1;
    if (parser.isSet(comparison))
        return compare(url, parser.positionalArguments());
    // Only the exact word "on" sends shares. The seed defaults to 1 here as it does for a day.
    if (parser.isSet(switching))
        return switchFaults(url, parser.value(switching) == u"on", parser.value(seed).toUInt()) ? 0
                                                                                                : 1;

    // As in the test of the short day, set before the fixture exists.
    test::useQuickTimings();
    test::TerminalOptions options;
    // Several of these processes share the back-office at this URL, so the fixture must not work
    // against one of its own.
    options.backofficeUrl = url;
    test::TerminalFixture terminal(options);
    if (!terminal.start(test::Installation::Configured))
        return 1;
    const QString hubUrl = parser.value(hub);
    // Only the port is stored, so the URL has to carry one explicitly: one ending in :9100 stores
    // 9100.
    if (!hubUrl.isEmpty())
        test::storeScaleHub(quint16(QUrl(hubUrl).port()));
    test::RecordingPrintingScope printing; // over the one the start-up registers
    printing->installed = { QStringLiteral("Cozinha"), QStringLiteral("Impressora Caixa") };
    printing->keepDocuments = false; // the day's memory is the terminal's, not the recorder's
    // switchFaults stays false because the shares belong to the shared back-office: a terminal
    // that changed them would change them for the others as well. faults still tells the day to
    // expect them.
    test::ServiceDay day(terminal,
        { .orders = parser.value(orders).toInt(),
            .seed = parser.value(seed).toUInt(),
            .name = parser.value(name),
            .backofficeUrl = url,
            .hubControlUrl = hubUrl,
            .faults = parser.isSet(faults),
            .switchFaults = false,
            .minutes = parser.value(minutes).toInt() });
    // The log-in is done here, ahead of run(), so that "logged in" can be announced before the
    // first order.
    if (!terminal.waitForRoute(QStringLiteral("/login/"), 20000) || !day.logIn()) {
        std::fprintf(stderr, "vn-service-day: the log-in did not reach the home page\n");
        return 1;
    }
    std::printf("logged in\n");
    // Output to a pipe is buffered in blocks; unflushed, a script waiting for this line might not
    // see it until the day was over.
    std::fflush(stdout);
    // Not acted on until the ledger is written: compare() needs the file of an unfinished day, and
    // takes its reason from "problem".
    const bool ran = day.run();
    const test::ServiceDayFigures &f = day.figures();
    // compare() adds up the integers by key, so all terminals must use the same names. A new
    // memory figure needs "Kb" in its name to be left out of the sums.
    const Json figures { { "orders", f.orders }, { "items", f.items }, { "payments", f.payments },
        { "billed", f.billed }, { "notesPrinted", f.notesPrinted }, { "errorsMet", f.errorsMet },
        { "refusals", f.refusals }, { "hubDrops", f.hubDrops }, { "logins", f.logins },
        { "stepsGivenUp", f.stepsGivenUp }, { "transfers", f.transfers }, { "parked", f.parked },
        { "resumed", f.resumed }, { "paidAgain", f.paidAgain },
        { "noteDialogsMissing", f.noteDialogsMissing }, { "steps", f.steps },
        { "rssAtOrder50Kb", f.rssAtOrder50Kb }, { "rssEndKb", f.rssEndKb },
        { "peakRssKb", f.peakRssKb }, { "printed", qint64(printing->jobs.size()) } };
    // "ran", "problem", "figures" and "ledger" are the keys compare() reads; a change of name has
    // to be made in both places.
    writeJson(parser.value(ledger),
        Json { { "seed", parser.value(seed).toStdString() }, { "ran", ran },
            { "problem", day.problem().toStdString() }, { "figures", figures },
            { "ledger", test::ledgerToJson(day.ledger().values()) } });
    std::printf("%s: %s\n", qPrintable(parser.value(name)), figures.dump().c_str());
    terminal.stop();
    return ran ? 0 : 1;
}
