// The history dialog and its period filter, driven through the window against the back-office.
#include "app/core/navigation/navigator.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/date_filter.h"
#include "app/global_widgets/dialog_panel.h"
#include "app/global_widgets/view_pdf_dialog.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/tables/components/history_dialog.h"
#include "app/modules/tables/components/slots_grid.h"
#include "app/modules/tables/repository/tables_respository.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "support/dialog_driver.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QApplication>

#include <QtTest>

using namespace vn;

using vn::test::RootWindow;
using vn::test::syncWait;
using vn::test::topPanel;
using namespace Qt::StringLiterals;

namespace {

// The ways a periodChoices row leaves the range dialog. The first four map to buttons inside it;
// CloseIcon maps to none and is clicked on the surrounding ConfirmationDialog.
enum class Choice { LastWeek, LastMonth, Confirm, Cancel, CloseIcon };

// Leaving out hour and minute gives local midnight. The expected periods rely on it: days picked
// in the calendar come back at 00:00, while ends taken from the clock keep their time, such as
// 15:00.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

} // namespace

// Makes Choice known to the meta type system, which addColumn<Choice> and QFETCH go through. The
// macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Choice)

class TestHistoryDialog : public QObject
{
    Q_OBJECT
    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;
    // Built anew by init and dropped by cleanup for each test row, while m_fixture and its server
    // last for the whole class.
    std::unique_ptr<RootWindow> m_root;
    // The picker's clock callback reads this field at each call, so a test has to set it before it
    // opens the dialog and picks a period.
    QDateTime m_now;

    backoffice::Server &server() { return m_fixture->server(); }
    // Gives the raw query strings of the history searches the server holds. Tests call
    // clearRequests first when they want to see only what one step sent.
    QStringList sentQueries()
    {
        QStringList out;
        for (const auto &r : server().requestsTo(u"GET"_s, u"/v2/vendas/venda"_s))
            out.append(r.query);
        return out;
    }
    // Looks only in the top panel, so it is null before the dialog opens and also while the range
    // or details dialog lies above it. Tests poll it to learn that the history is on top again.
    HistoryDialog *history() const
    {
        QWidget *panel = topPanel(nav());
        return panel ? panel->findChild<HistoryDialog *>() : nullptr;
    }

    vn::Navigator &nav() const { return m_root->navigator(); }

    // A picker on the root page whose clock reads m_now, recording what it tells its owner.
    AppDatePicker *picker(QList<DatePeriod> *changes, int *todays)
    {
        // The callbacks keep the two raw pointers, so the caller's list and counter must outlive
        // the last click. The picker belongs to the top route's widget and must not be deleted by
        // the test.
        auto *p = new AppDatePicker({ .onToday = [todays] { ++*todays; },
                                        .onChanged =
                                            [changes](const QDateTime &s, const QDateTime &e) {
                                                changes->append({ s, e });
                                            },
                                        .now =
                                            [this] {
                                                return m_now;
                                            } },
            nav().top()->widget());
        // No layout places the picker here, and a child added to a parent already on screen stays
        // hidden until shown, so size and visibility are set by hand.
        p->resize(600, 60);
        p->show();
        return p;
    }

    // Null both before the dialog opens and after it closes, so the tests can wait in either
    // direction. Look it up again for each use rather than keep the pointer past a closing click.
    RangeSelectContent *rangeDialog() const
    {
        QWidget *panel = topPanel(nav());
        return panel ? panel->findChild<RangeSelectContent *>() : nullptr;
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<vn::test::ServerAccessFixture>();
        globalNotifier().tempoEsperaPesquisaProduto = 60;
    }
    void init()
    {
        // The server is shared by all rows, and historyQueries compares its first list of requests
        // without clearing it, so requests of an earlier row must be gone by now.
        m_fixture->reset();
        m_root = std::make_unique<RootWindow>(true, QSize(1600, 900));
    }
    // Qt Test calls this after a failed row too. It also ends the dialog that todayAfterPeriod
    // leaves open.
    void cleanup() { m_root.reset(); }

    // The kind stays text because it is pasted into the expected query as TipoPedido; only the
    // repository call turns it into a number.
    void historyQueries_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("kind");
        QTest::newRow("tables") << u"Mesas"_s << u"5"_s;
        QTest::newRow("cards") << u"Comanda"_s << u"4"_s;
    }

    // Follows one open dialog through its first load, a typed number, an emptied number and a new
    // period, checking after each step which queries reached the server.
    void historyQueries()
    {
        QFETCH(QString, label);
        QFETCH(QString, kind);
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // Captures kind by value, since the dialog calls this again for each new number or period,
        // not just on opening.
        HistoryFetch fetch = [kind](HistoryFilters f) {
            return TablesRespository::getClosedSlots(kind.toInt(), f, {});
        };
        // The result is held while the test drives the dialog; syncWait takes it at the end, after
        // the close click lets the dialog finish.
        auto shown = historyDialog(fetch, label);
        QTRY_VERIFY(history());
        auto *dialog = qobject_cast<ConfirmationDialog *>(topPanel(nav()));
        QCOMPARE(dialog->setup().title, u"Histórico "_s + label);
        QCOMPARE(history()->numberField()->decoration().label,
            std::optional(u"Pesquisar número "_s + label));
        const QString base = u"Situacao=2&TipoPedido="_s + kind + u"&Sort=id:asc&Skip=0"_s;
        const QString period = u"&DataInicial="_s + today + u"&DataFinal="_s + today;
        // Comparing the whole list proves that opening sends exactly one query. It carries today
        // as both ends of the period and no NumeroMesa, as nothing has been typed.
        QTRY_COMPARE(sentQueries(), QStringList { base + period });
        QTRY_VERIFY(!history()->grid()->isLoading());
        const qsizetype billedToday = history()->grid()->tiles().size();
        // Guards the first() calls below, which must not run on an empty list.
        QVERIFY(billedToday > 0);
        QCOMPARE(history()->grid()->tiles().first()->label(), label);
        QVERIFY(!history()->grid()->tiles().first()->showsLock());
        QVERIFY(!history()->grid()->tiles().first()->customerText());

        // One query once the typing stops; an emptied field still sends the number, empty.
        QTRY_VERIFY(history()->numberField()->hasFocus());
        server().clearRequests();
        // The field drops the letter, so the three keys leave 12, and the single query carries
        // NumeroMesa=12 rather than one query going out per key.
        QTest::keyClicks(QApplication::focusWidget(), u"1x2"_s);
        QTRY_COMPARE(sentQueries(), QStringList { base + u"&NumeroMesa=12"_s + period });
        // Two keys take 12 to an empty field within one pause. The list was not cleared since the
        // first query, so the total becomes 2, not 3.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTRY_COMPARE(sentQueries().size(), 2);
        QCOMPARE(sentQueries().constLast(), base + u"&NumeroMesa="_s + period);

        // A period from the filter.
        server().clearRequests();
        m_root->clickOn(history()->datePicker()->periodButton());
        QTRY_VERIFY(rangeDialog());
        m_root->clickOn(rangeDialog()->findChild<QWidget *>(u"lastWeekButton"_s));
        QTRY_COMPARE(sentQueries().size(), 1);
        // The start is today less seven days: on 10 March it would be 3 March. Only this part of
        // the query is checked.
        QVERIFY2(sentQueries().constFirst().contains(
                     u"&DataInicial="_s + QDate::currentDate().addDays(-7).toString(Qt::ISODate)),
            qPrintable(sentQueries().constFirst()));
        m_root->clickOn(dialog->closeButton());
        syncWait(std::move(shown));
    }

    void emptyAndFailedHistory()
    {
        // Set before the dialog opens, because opening it already sends the first query. An empty
        // data array has to lead to the empty state, not to the error.
        server().override(backoffice::Override::json(u"GET"_s, u"/v2/vendas/venda"_s, 200,
            backoffice::Json { { "data", backoffice::Json::array() } }, 1));
        HistoryFetch fetch = [](HistoryFilters f) {
            return TablesRespository::getClosedTables(f);
        };
        auto shown = historyDialog(fetch, u"Mesas"_s);
        QTRY_VERIFY(history() && history()->grid()->showsEmpty());
        // The failing answer goes in only after the empty state is seen, so it meets the next
        // query and not the first.
        server().override(
            backoffice::Override::text(u"GET"_s, u"/v2/vendas/venda"_s, 500, u"falha"_s));
        // The dialog already stands on today, yet the click asks the server again; that repeated
        // query is what brings the failure to the grid.
        m_root->clickOn(history()->datePicker()->todayButton());
        QTRY_VERIFY(history()->grid()->showsError());
        m_root->clickOn(qobject_cast<ConfirmationDialog *>(topPanel(nav()))->closeButton());
        syncWait(std::move(shown));
    }

    // Goes down three levels, from history to details to the report, then back up, checking that
    // closing one dialog uncovers the one beneath.
    void detailsAndReport()
    {
        HistoryFetch fetch = [](HistoryFilters f) {
            return TablesRespository::getClosedTables(f);
        };
        auto shown = historyDialog(fetch, u"Mesas"_s);
        QTRY_VERIFY(history() && !history()->grid()->isLoading());
        TableCardWidget *tile = history()->grid()->tileFor(5);
        QVERIFY(tile);
        QCOMPARE(tile->model().invoiceId(), std::optional<qint64>(1004));
        m_root->clickOn(tile);
        QTRY_VERIFY(topPanel(nav())->findChild<TableInfosSection *>());
        auto *details = qobject_cast<ConfirmationDialog *>(topPanel(nav()));
        QCOMPARE(details->setup().title, u"Detalhes Histórico"_s);
        auto *panel = details->findChild<TableInfosSection *>();
        QVERIFY(panel->historyOnly());
        QCOMPARE(panel->table().invoiceId(), std::optional<qint64>(1004));
        // The buttons may come later than the panel, hence the wait. They share one object name,
        // so they are told apart by caption.
        QTRY_VERIFY(details->findChild<AppElevatedButtonAtom *>(u"reportButton"_s));
        QStringList codes;
        for (auto *b : details->findChildren<AppElevatedButtonAtom *>(u"reportButton"_s))
            codes.append(b->caption());
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(codes, (QStringList { u"Pedido.PED0001"_s, u"Pedido.PED0002"_s }));

        server().clearRequests();
        // Index 1 is Pedido.PED0002. Picking the second button shows that the request follows the
        // button clicked and not simply the first report.
        m_root->clickOn(details->findChildren<AppElevatedButtonAtom *>(u"reportButton"_s).at(1));
        QTRY_VERIFY(topPanel(nav())->findChild<ReportDialogContent *>());
        const auto asked
            = server().requestsTo(u"POST"_s, u"/relatorios/relatorio/gerarRelatorio"_s);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().json()["codigoRelatorio"], backoffice::Json("Pedido.PED0002"));
        // The report is asked for by order id, sent as the text "1004", and not by the table
        // number 5.
        QCOMPARE(asked.first().json()["parametros"],
            backoffice::Json::array(
                { backoffice::Json { { "nome", "id" }, { "valor", "1004" } } }));
        auto *pdf = qobject_cast<ConfirmationDialog *>(topPanel(nav()));
        QVERIFY(pdf);
        QCOMPARE(pdf->setup().title, u"Documento pedido 1004"_s);
        // Escape must close the report alone; the details have to be on top again before their
        // close button can be looked up.
        m_root->pressKey(Qt::Key_Escape);
        QTRY_VERIFY(topPanel(nav())->findChild<TableInfosSection *>());
        m_root->clickOn(qobject_cast<ConfirmationDialog *>(topPanel(nav()))->closeButton());
        QTRY_VERIFY(history());
        m_root->clickOn(qobject_cast<ConfirmationDialog *>(topPanel(nav()))->closeButton());
        syncWait(std::move(shown));
    }

    // Each row fixes the clock, the days clicked and the way out, then states what the owner hears
    // and what the box shows. The two can differ, as in the rows that dismiss the dialog.
    void periodChoices_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<QList<QDate>>("clicks"); // calendar days picked first
        QTest::addColumn<QList<DatePeriod>>("told"); // what onChanged heard
        QTest::addColumn<QString>("shown"); // the period box afterwards: start - end

        const QDateTime march10 = at(2024, 3, 10, 15, 0);
        // Goes back seven days from the clock and keeps its time: 10 March 15:00 gives 3 March
        // 15:00 as the start.
        QTest::newRow("7 dias") << march10 << Choice::LastWeek << QList<QDate> {}
                                << QList<DatePeriod> { { at(2024, 3, 3, 15, 0), march10 } }
                                << "03/03/24 - 10/03/24";
        // Despite its label this choice means the calendar month of the clock, not thirty days: 17
        // February 2024 gives the 1st to the 29th, both at midnight.
        QTest::newRow("30 dias in a leap February")
            << at(2024, 2, 17, 9, 30) << Choice::LastMonth << QList<QDate> {}
            << QList<DatePeriod> { { at(2024, 2, 1), at(2024, 2, 29) } } << "01/02/24 - 29/02/24";
        // The month's end must not slip into the next year. The end is midnight of the 31st, which
        // here lies 23 hours before the clock.
        QTest::newRow("30 dias in December")
            << at(2023, 12, 31, 23, 0) << Choice::LastMonth << QList<QDate> {}
            << QList<DatePeriod> { { at(2023, 12, 1), at(2023, 12, 31) } } << "01/12/23 - 31/12/23";
        QTest::newRow("a range confirmed")
            << march10 << Choice::Confirm << QList<QDate> { QDate(2024, 3, 4), QDate(2024, 3, 8) }
            << QList<DatePeriod> { { at(2024, 3, 4), at(2024, 3, 8) } } << "04/03/24 - 08/03/24";
        // With no second day the period runs up to the clock, so the end is 10 March 15:00, not
        // the end of 6 March.
        QTest::newRow("one day confirmed ends now")
            << march10 << Choice::Confirm << QList<QDate> { QDate(2024, 3, 6) }
            << QList<DatePeriod> { { at(2024, 3, 6), march10 } } << "06/03/24 - 10/03/24";
        // The 2nd lies before the 6th, so it becomes a new start instead of an end; the 5th then
        // closes the range as 2 to 5 March.
        QTest::newRow("an earlier day starts again")
            << march10 << Choice::Confirm
            << QList<QDate> { QDate(2024, 3, 6), QDate(2024, 3, 2), QDate(2024, 3, 5) }
            << QList<DatePeriod> { { at(2024, 3, 2), at(2024, 3, 5) } } << "02/03/24 - 05/03/24";
        // The box follows the calendar, the owner keeps its period.
        QTest::newRow("cancelled")
            << march10 << Choice::Cancel << QList<QDate> { QDate(2024, 3, 4), QDate(2024, 3, 8) }
            << QList<DatePeriod> {} << "04/03/24 - 08/03/24";
        // Only the 1st was picked, so the box fills its end from the clock, the 10th, while the
        // owner hears nothing.
        QTest::newRow("closed by its mark")
            << march10 << Choice::CloseIcon << QList<QDate> { QDate(2024, 3, 1) }
            << QList<DatePeriod> {} << "01/03/24 - 10/03/24";
    }

    void periodChoices()
    {
        QFETCH(QDateTime, now);
        QFETCH(Choice, choice);
        QFETCH(QList<QDate>, clicks);
        QFETCH(QList<DatePeriod>, told);
        QFETCH(QString, shown);
        // Has to be set before the picker is used, as its clock callback returns this value.
        m_now = now;
        QList<DatePeriod> changes;
        int todays = 0;
        AppDatePicker *p = picker(&changes, &todays);
        QVERIFY(!p->periodBox()->isVisible());

        m_root->clickOn(p->periodButton());
        QTRY_VERIFY(rangeDialog());
        // The period button switches the picker away from today as soon as it is clicked, before
        // anything is chosen in the dialog.
        QVERIFY(!p->isToday());
        QVERIFY(p->periodButton()->isFilled());
        QVERIFY(!p->todayButton()->isFilled());
        for (const QDate &day : clicks)
            rangeDialog()->calendar()->pick(day);
        // Stays null for CloseIcon, which sends the code below to the ConfirmationDialog's own
        // close button.
        const char *button = nullptr;
        switch (choice) {
        case Choice::LastWeek:
            button = "lastWeekButton";
            break;
        case Choice::LastMonth:
            button = "lastMonthButton";
            break;
        case Choice::Confirm:
            button = "confirmButton";
            break;
        case Choice::Cancel:
            button = "cancelButton";
            break;
        case Choice::CloseIcon:
            break;
        }
        if (button) {
            m_root->clickOn(rangeDialog()->findChild<QWidget *>(QLatin1String(button)));
        } else {
            auto *dialog = qobject_cast<ConfirmationDialog *>(topPanel(nav()));
            QVERIFY(dialog);
            m_root->clickOn(dialog->closeButton());
        }
        QTRY_VERIFY(!rangeDialog());
        // Compares the whole list, so a period reported twice fails as well as a wrong one; the
        // dismissed rows expect an empty list.
        QCOMPARE(changes, told);
        QCOMPARE(todays, 0);
        QVERIFY(!p->isToday());
        QVERIFY(p->periodBox()->isVisible());
        QCOMPARE(p->startText() + u" - " + p->endText(), shown);
    }

    void todayAfterPeriod()
    {
        m_now = at(2024, 3, 10, 15, 0);
        QList<DatePeriod> changes;
        int todays = 0;
        AppDatePicker *p = picker(&changes, &todays);
        m_root->clickOn(p->periodButton());
        QTRY_VERIFY(rangeDialog());
        m_root->clickOn(rangeDialog()->findChild<QWidget *>(QStringLiteral("lastWeekButton")));
        QTRY_VERIFY(!rangeDialog());
        // Drops the week just reported, so that the check after the Today click sees only what
        // that click causes.
        changes.clear();

        m_root->clickOn(p->todayButton());
        QCOMPARE(todays, 1);
        QVERIFY(changes.isEmpty());
        QVERIFY(p->isToday());
        QVERIFY(p->todayButton()->isFilled());
        QVERIFY(!p->periodBox()->isVisible());

        // The box, shown again, opens the dialog on the period kept.
        m_root->clickOn(p->periodButton());
        QTRY_VERIFY(rangeDialog());
        // The 3rd and the 10th come from the week chosen earlier: Today hid the period without
        // dropping it.
        QCOMPARE(rangeDialog()->calendar()->first(), QDate(2024, 3, 3));
        QCOMPARE(rangeDialog()->calendar()->last(), std::optional<QDate>(QDate(2024, 3, 10)));
        m_root->clickOn(qobject_cast<ConfirmationDialog *>(topPanel(nav()))->closeButton());
        QTRY_VERIFY(!rangeDialog());
        // The box is a second way into the dialog, beside the period button.
        m_root->clickOn(p->periodBox());
        QTRY_VERIFY(rangeDialog());
    }
};

QTEST_MAIN(TestHistoryDialog)
#include "tst_history_dialog.moc"
