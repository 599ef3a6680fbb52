#pragma once

#include <QCalendarWidget>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QHBoxLayout;

namespace vn {

class AppTextButtonIconAtom;
class AppTextAtom;
class Tappable;

// A period: its first and last moments.
using DatePeriod = std::pair<QDateTime, QDateTime>;

// The period filter of the history screens: "  Hoje  " or "Período", and while a period is chosen
// the box with its first and last day, which opens the period dialog again when tapped.
class AppDatePicker : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        std::function<void()> onToday {};
        std::function<void(const QDateTime &start, const QDateTime &end)> onChanged {};
        // The clock (the current local date-time when absent).
        std::function<QDateTime()> now {};
    };

    explicit AppDatePicker(Params params, QWidget *parent = nullptr);

    bool isToday() const { return m_isToday; }
    QDateTime start() const { return m_start; }
    QDateTime end() const { return m_end; }
    QDateTime now() const;

    // "  Hoje  ": back to today; the owner's onToday resets its period.
    void selectToday();
    // "Período": the period mode, then the period dialog (waited for).
    QCoro::Task<void> selectPeriod();
    // `rangeSelectDialog`: the period dialog; its choice, nothing when closed without one.
    QCoro::Task<std::optional<DatePeriod>> rangeSelectDialog();

    // The dialog's changes of the calendar selection and its quick choices.
    void setPeriod(const QDateTime &start, const QDateTime &end);
    // `_lastWeekFilter`, `_lastMonthFilter`: set the period and tell the owner; the period chosen.
    DatePeriod lastWeekFilter();
    DatePeriod lastMonthFilter();
    void notifyChanged();

    // The day as the period box writes it: "05/03/24".
    static QString dayText(const QDateTime &dateTime);

    AppTextButtonIconAtom *todayButton() const { return m_today; }
    AppTextButtonIconAtom *periodButton() const { return m_period; }
    QWidget *periodBox() const;
    QString startText() const;
    QString endText() const;

private:
    void refresh();

    Params m_params;
    bool m_isToday = true;
    QDateTime m_start;
    QDateTime m_end;
    AppTextButtonIconAtom *m_today;
    AppTextButtonIconAtom *m_period;
    Tappable *m_box;
    AppTextAtom *m_startValue;
    AppTextAtom *m_endValue;
};

// A one-month calendar that selects a range of days: a click starts a new range, the next click
// on a later day (or the same one) ends it; a click on an earlier day starts again from there.
class RangeCalendar : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit RangeCalendar(QDate first, std::optional<QDate> last, QWidget *parent = nullptr);

    QDate first() const { return m_first; }
    std::optional<QDate> last() const { return m_last; }
    // Chooses a day as a click does.
    void pick(QDate day);

signals:
    void rangeChanged();

private:
    void paintRange();

    QDate m_first;
    std::optional<QDate> m_last;
    QList<QDate> m_painted;
};

// The content of the period dialog: the calendar, "7 dias" and "30 dias", "Cancelar" and
// "Confirmar".
class RangeSelectContent : public QWidget
{
    Q_OBJECT
public:
    explicit RangeSelectContent(AppDatePicker *picker, QWidget *parent = nullptr);

    RangeCalendar *calendar() const { return m_calendar; }

private:
    void closeWith(std::optional<DatePeriod> period);

    QPointer<AppDatePicker> m_picker;
    RangeCalendar *m_calendar;
};

} // namespace vn
