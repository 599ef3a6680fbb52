// The period filter of the history screens, driven through the window.
#include "app/core/navigation/navigator.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/date_filter.h"
#include "app/global_widgets/dialog_panel.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "support/dialog_driver.h"
#include "support/root_window.h"

#include <QtTest>

using namespace vn;

using vn::test::RootWindow;
using vn::test::topPanel;

namespace {

// The ways out of the range dialog that a row can ask for. The first four are buttons found by
// object name; CloseIcon is the mark on the surrounding ConfirmationDialog.
enum class Choice { LastWeek, LastMonth, Confirm, Cancel, CloseIcon };

// Hour and minute default to midnight, the time that the whole-day periods in the rows carry.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

} // namespace

// Lets QtTest carry Choice in a data column. The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Choice)

class TestHistoryDialog : public QObject
{
    Q_OBJECT
    std::unique_ptr<RootWindow> m_root;
    // Read by the picker through its now callback. A test sets it before it builds the picker, so
    // the expected dates do not depend on the day of the run.
    QDateTime m_now;

    vn::Navigator &nav() const { return m_root->navigator(); }

    // A picker on the root page whose clock reads m_now, recording what it tells its owner.
    AppDatePicker *picker(QList<DatePeriod> *changes, int *todays)
    {
        // The picker becomes a child of the root page and is destroyed with it in cleanup(). Its
        // callbacks write through the caller's pointers, so the list and the counter must exist
        // while the test clicks.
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
        // Nothing adds the picker to a layout, so it gets its size here. A child created under a
        // parent that is already visible stays hidden until show().
        p->resize(600, 60);
        p->show();
        return p;
    }

    // Null when no panel is open or the top one holds no range content, so the tests use it to
    // wait for the dialog to open as well as to close.
    RangeSelectContent *rangeDialog() const
    {
        QWidget *panel = topPanel(nav());
        return panel ? panel->findChild<RangeSelectContent *>() : nullptr;
    }

private slots:
    void init() { m_root = std::make_unique<RootWindow>(true, QSize(1600, 900)); }
    void cleanup() { m_root.reset(); }

    // told and shown are separate columns because they can differ: a dialog left without a choice
    // tells the owner nothing, yet the box shows the days picked.
    void periodChoices_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<QList<QDate>>("clicks"); // calendar days picked first
        QTest::addColumn<QList<DatePeriod>>("told"); // what onChanged heard
        QTest::addColumn<QString>("shown"); // the period box afterwards: start - end

        const QDateTime march10 = at(2024, 3, 10, 15, 0);
        // Goes seven days back and keeps the time of day: 10 March 15:00 gives 3 March 15:00 to 10
        // March 15:00.
        QTest::newRow("7 dias") << march10 << Choice::LastWeek << QList<QDate> {}
                                << QList<DatePeriod> { { at(2024, 3, 3, 15, 0), march10 } }
                                << "03/03/24 - 10/03/24";
        // This choice yields the calendar month of now and not thirty days back: 17 February 2024
        // gives 1 to 29 February, both at midnight.
        QTest::newRow("30 dias in a leap February")
            << at(2024, 2, 17, 9, 30) << Choice::LastMonth << QList<QDate> {}
            << QList<DatePeriod> { { at(2024, 2, 1), at(2024, 2, 29) } } << "01/02/24 - 29/02/24";
        // Now is the last evening of the year; the period must end on 31 December and not run over
        // into January.
        QTest::newRow("30 dias in December")
            << at(2023, 12, 31, 23, 0) << Choice::LastMonth << QList<QDate> {}
            << QList<DatePeriod> { { at(2023, 12, 1), at(2023, 12, 31) } } << "01/12/23 - 31/12/23";
        // Confirmed days are told at midnight, the last one too: the period ends on 8 March at
        // 00:00.
        QTest::newRow("a range confirmed")
            << march10 << Choice::Confirm << QList<QDate> { QDate(2024, 3, 4), QDate(2024, 3, 8) }
            << QList<DatePeriod> { { at(2024, 3, 4), at(2024, 3, 8) } } << "04/03/24 - 08/03/24";
        // With no second day picked, the end is now with its time: 6 March 00:00 to 10 March
        // 15:00.
        QTest::newRow("one day confirmed ends now")
            << march10 << Choice::Confirm << QList<QDate> { QDate(2024, 3, 6) }
            << QList<DatePeriod> { { at(2024, 3, 6), march10 } } << "06/03/24 - 10/03/24";
        // 2 March lies before the start of 6 March, so it becomes the new start instead of an end,
        // and 5 March then completes the range.
        QTest::newRow("an earlier day starts again")
            << march10 << Choice::Confirm
            << QList<QDate> { QDate(2024, 3, 6), QDate(2024, 3, 2), QDate(2024, 3, 5) }
            << QList<DatePeriod> { { at(2024, 3, 2), at(2024, 3, 5) } } << "02/03/24 - 05/03/24";
        // The box follows the calendar, the owner keeps its period.
        QTest::newRow("cancelled")
            << march10 << Choice::Cancel << QList<QDate> { QDate(2024, 3, 4), QDate(2024, 3, 8) }
            << QList<DatePeriod> {} << "04/03/24 - 08/03/24";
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
        m_now = now;
        QList<DatePeriod> changes;
        int todays = 0;
        AppDatePicker *p = picker(&changes, &todays);
        QVERIFY(!p->periodBox()->isVisible());

        m_root->clickOn(p->periodButton());
        QTRY_VERIFY(rangeDialog());
        // Opening the dialog is enough to leave "today": the fill has moved from one button to the
        // other before anything is chosen.
        QVERIFY(!p->isToday());
        QVERIFY(p->periodButton()->isFilled());
        QVERIFY(!p->todayButton()->isFilled());
        // Days are picked through the calendar object and not by mouse. The two preset choices
        // come with an empty list.
        for (const QDate &day : clicks)
            rangeDialog()->calendar()->pick(day);
        // Stays null for CloseIcon, which has no button inside the range content and is reached
        // through the dialog below.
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
        // The callbacks are compared only once the dialog is gone, so that a call made while it
        // closes is counted too.
        QTRY_VERIFY(!rangeDialog());
        QCOMPARE(changes, told);
        // Choosing a period must not be heard as "today". Even a cancelled dialog leaves the
        // picker on its period, with the box visible.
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
        // Drops the period told by the last-week choice, so that the list shows only what the
        // today button causes.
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
        // The period chosen before "today" was not lost: seven days back from 10 March is 3 March.
        QCOMPARE(rangeDialog()->calendar()->first(), QDate(2024, 3, 3));
        QCOMPARE(rangeDialog()->calendar()->last(), std::optional<QDate>(QDate(2024, 3, 10)));
        // Left without a new choice, so that the box can then be tried as a second way to open the
        // dialog.
        m_root->clickOn(qobject_cast<ConfirmationDialog *>(topPanel(nav()))->closeButton());
        QTRY_VERIFY(!rangeDialog());
        m_root->clickOn(p->periodBox());
        QTRY_VERIFY(rangeDialog());
    }
};

QTEST_MAIN(TestHistoryDialog)
#include "tst_history_dialog.moc"
