/*
 * Shows a filter row with a today button, a period button and a box with the first and last day,
 * and the dialog content in which that period is chosen. AppDatePicker holds the state, and
 * refresh() copies it into the widgets after a change. RangeCalendar reports a new range to
 * RangeSelectContent, which writes it into the picker through setPeriod() while the dialog is
 * still open. The owner hears of a period only through notifyChanged(), which the quick choices
 * and the confirm button reach.
 */
#include "app/global_widgets/date_filter.h"

#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/text/formats.h"
#include "app/global_widgets/default_dialogs.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/tappable.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/core/detach.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace vn {

namespace {

constexpr int kButtonGap = 10;
constexpr int kBoxGap = 20;
constexpr int kBoxHeight = 50;
constexpr qreal kBoxRadius = 8;

// The period box: a rounded surface that opens the period dialog when tapped.
class PeriodBox : public vn::Tappable
{
public:
    explicit PeriodBox(QWidget *parent) : vn::Tappable(parent)
    {
        setObjectName(QStringLiteral("periodBox"));
        setInkRadius(kBoxRadius);
        setFixedHeight(kBoxHeight);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSurface(painter, vn::currentTheme().colors.surface);
    }
};

// "Inicio" or "Fim" above its day.
AppTextAtom *addDay(QHBoxLayout *row, const QString &label, QWidget *parent)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(new AppTextAtom({ .text = label, .fontSize = 12 }, parent));
    auto *value = new AppTextAtom({ .text = QString(), .fontWeight = QFont::DemiBold }, parent);
    column->addWidget(value);
    row->addLayout(column);
    return value;
}

} // namespace

AppDatePicker::AppDatePicker(Params params, QWidget *parent)
    : QWidget(parent), m_params(std::move(params))
{
    setObjectName(QStringLiteral("appDatePicker"));
    // now() reads m_params, which the initializer list has already filled. One reading serves both
    // ends, so start and end begin equal.
    m_start = now();
    m_end = m_start;

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_today = new AppTextButtonIconAtom({ .label = QStringLiteral("  Hoje  "),
                                            .filled = true,
                                            .onTap =
                                                [this] {
                                                    selectToday();
                                                } },
        this);
    m_today->setObjectName(QStringLiteral("todayButton"));
    m_period = new AppTextButtonIconAtom({ .label = QStringLiteral("Período"),
                                             .filled = false,
                                             .onTap =
                                                 [this] {
                                                     vn::detach(selectPeriod());
                                                 } },
        this);
    m_period->setObjectName(QStringLiteral("periodButton"));
    row->addWidget(m_today, 0, Qt::AlignVCenter);
    row->addSpacing(kButtonGap);
    row->addWidget(m_period, 0, Qt::AlignVCenter);
    row->addSpacing(kBoxGap);

    m_box = new PeriodBox(this);
    auto *days = new QHBoxLayout(m_box);
    days->setContentsMargins(12, 4, 12, 4);
    days->setSpacing(kBoxGap);
    m_startValue = addDay(days, QStringLiteral("Inicio"), m_box);
    m_endValue = addDay(days, QStringLiteral("Fim"), m_box);
    // The box opens the dialog without touching m_isToday, since refresh() shows it only in period
    // mode.
    m_box->setOnTap([this] { vn::detach(rangeSelectDialog()); });
    row->addWidget(m_box, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Must come after the buttons, the box and both labels exist, because refresh() uses them all.
    refresh();
    // PeriodBox reads the surface colour at each paint, so a repaint is enough to take up a new
    // theme.
    vn::onThemeChanged(this, [this] { m_box->update(); });
}

QDateTime AppDatePicker::now() const
{
    return m_params.now ? m_params.now() : QDateTime::currentDateTime();
}

QString AppDatePicker::dayText(const QDateTime &dateTime)
{
    return StringFormater::toDate(dateTime.date().toString(Qt::ISODate));
}

QWidget *AppDatePicker::periodBox() const
{
    return m_box;
}

QString AppDatePicker::startText() const
{
    return m_startValue->text();
}

QString AppDatePicker::endText() const
{
    return m_endValue->text();
}

void AppDatePicker::refresh()
{
    m_today->setLook(m_isToday);
    m_period->setLook(!m_isToday);
    m_startValue->setText(dayText(m_start));
    m_endValue->setText(dayText(m_end));
    m_box->setVisible(!m_isToday);
}

void AppDatePicker::selectToday()
{
    // The state and the row change before the callback, so an onToday that asks isToday() gets
    // true. m_start and m_end keep their values here.
    m_isToday = true;
    refresh();
    if (m_params.onToday)
        m_params.onToday();
}

QCoro::Task<void> AppDatePicker::selectPeriod()
{
    m_isToday = false;
    refresh();
    co_await rangeSelectDialog();
}

QCoro::Task<std::optional<DatePeriod>> AppDatePicker::rangeSelectDialog()
{
    ConfirmationDialogOptions<DatePeriod> options;
    // The picker is passed as the data source, not as the Qt parent: the dialog takes the widget
    // over, and openConfirmationDialog() deletes it when there is no root navigator.
    options.contentWidget = new RangeSelectContent(this);
    options.widthRatio = 0.5;
    // The content has its own cancel and confirm buttons, so the dialog's are turned off.
    options.hasCancelAction = false;
    options.hasConfirmAction = false;
    co_return co_await kShowConfirmationDialogWithReturn<DatePeriod>(
        QStringLiteral("Selecionar Período"), std::move(options));
}

void AppDatePicker::setPeriod(const QDateTime &start, const QDateTime &end)
{
    m_start = start;
    m_end = end;
    refresh();
}

void AppDatePicker::notifyChanged()
{
    if (m_params.onChanged)
        m_params.onChanged(m_start, m_end);
}

DatePeriod AppDatePicker::lastWeekFilter()
{
    // The clock is read once for both ends. 604800 seconds are 7 × 24 hours, so 15 March 10:30
    // gives 8 March 10:30 as the start, unless a clock change lies between.
    const QDateTime current = now();
    setPeriod(current.addSecs(-604800), current);
    notifyChanged();
    return { m_start, m_end };
}

DatePeriod AppDatePicker::lastMonthFilter()
{
    // Takes the calendar month of today: on 10 February 2024 the period runs from 1 to 29
    // February, both at 00:00. Going to the first of the next month and back one day gives the
    // right last day whatever the month's length.
    const QDate today = now().date();
    const QDate first(today.year(), today.month(), 1);
    setPeriod(
        QDateTime(first, QTime(0, 0)), QDateTime(first.addMonths(1).addDays(-1), QTime(0, 0)));
    notifyChanged();
    return { m_start, m_end };
}

RangeCalendar::RangeCalendar(QDate first, std::optional<QDate> last, QWidget *parent)
    : QCalendarWidget(parent), m_first(first), m_last(last)
{
    setObjectName(QStringLiteral("rangeCalendar"));
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setSelectedDate(first);
    connect(this, &QCalendarWidget::clicked, this, &RangeCalendar::pick);
    paintRange();
}

void RangeCalendar::pick(QDate day)
{
    // With 5 to 9 chosen, a click on 12 starts anew at 12 with no end. A click on 15 then gives 12
    // to 15, a click on 12 a one-day range, and a click on 10 moves the start to 10.
    if (m_last || day < m_first) {
        m_first = day;
        m_last.reset();
    } else {
        m_last = day;
    }
    paintRange();
    emit rangeChanged();
}

void RangeCalendar::paintRange()
{
    // A format set for a date stays until it is replaced, so the days of the last painting are put
    // back to the default first.
    for (const QDate &day : std::as_const(m_painted))
        setDateTextFormat(day, QTextCharFormat());
    m_painted.clear();
    QTextCharFormat inRange;
    inRange.setBackground(vn::currentTheme().colors.primary);
    inRange.setForeground(vn::currentTheme().colors.onPrimary);
    // A range without an end is painted as its first day alone.
    const QDate last = m_last.value_or(m_first);
    for (QDate day = m_first; day <= last; day = day.addDays(1)) {
        setDateTextFormat(day, inRange);
        m_painted.append(day);
    }
}

// The picker must not be null here, as its dates are read at once. The handlers test m_picker
// later, because the picker does not own this widget and may be destroyed while the dialog is
// open.
RangeSelectContent::RangeSelectContent(AppDatePicker *picker, QWidget *parent)
    : QWidget(parent), m_picker(picker)
{
    setObjectName(QStringLiteral("rangeSelectContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kButtonGap);
    m_calendar = new RangeCalendar(picker->start().date(), picker->end().date(), this);
    m_calendar->setMinimumHeight(260);
    column->addWidget(m_calendar);
    connect(m_calendar, &RangeCalendar::rangeChanged, this, [this] {
        if (!m_picker)
            return;
        const QDateTime current = m_picker->now();
        // Until the second click the period ends at the clock's present moment.
        const QDateTime end
            = m_calendar->last() ? QDateTime(*m_calendar->last(), QTime(0, 0)) : current;
        m_picker->setPeriod(QDateTime(m_calendar->first(), QTime(0, 0)), end);
    });

    const auto button = [this](const char *name, const QString &label, bool filled,
                            std::function<void()> onTap) {
        auto *b = new AppTextButtonIconAtom(
            { .label = label, .filled = filled, .expand = true, .onTap = std::move(onTap) }, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    auto *quick = new QHBoxLayout;
    quick->setSpacing(kButtonGap);
    quick->addWidget(button("lastWeekButton", QStringLiteral("7 dias"), true, [this] {
        if (m_picker)
            closeWith(m_picker->lastWeekFilter());
    }));
    quick->addWidget(button("lastMonthButton", QStringLiteral("30 dias"), true, [this] {
        if (m_picker)
            closeWith(m_picker->lastMonthFilter());
    }));
    column->addLayout(quick);
    auto *answer = new QHBoxLayout;
    answer->setSpacing(kButtonGap);
    answer->addWidget(button(
        "cancelButton", QStringLiteral("Cancelar"), false, [this] { closeWith(std::nullopt); }));
    answer->addWidget(button("confirmButton", QStringLiteral("Confirmar"), true, [this] {
        if (!m_picker)
            return;
        // The owner is told first and the period is read afterwards, so a setPeriod() made inside
        // onChanged shows in the dialog's result.
        m_picker->notifyChanged();
        closeWith(DatePeriod { m_picker->start(), m_picker->end() });
    }));
    column->addLayout(answer);
}

void RangeSelectContent::closeWith(std::optional<DatePeriod> period)
{
    // Removes the route this widget lies in rather than whichever is on top. The any holds a
    // DatePeriod itself, the type that rangeSelectDialog() asks for; an empty one stands for no
    // choice.
    vn::Route *route = vn::Route::of(this);
    if (route && route->navigator())
        route->navigator()->remove(route, period ? std::any(*period) : std::any());
}

} // namespace vn
