/*
 * Combines a digits-only number field with a date period and reports both through one onChanged
 * callback that carries no values, so the owner reads the accessors when it is called. Typing goes
 * through the debouncer before it becomes the filter, while setPeriod() stores and reports at
 * once. The two paths are independent: a new period does not hurry a number that is still
 * settling.
 */
#include "app/global_widgets/slot_search_bar.h"

#include "app/core/streams/debouncer.h"
#include "app/core/text/digits_only_formatter.h"
#include "app/global_widgets/date_filter.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>

namespace vn {

SlotSearchBar::SlotSearchBar(Params params, QWidget *parent)
    : QWidget(parent), m_params(std::move(params)), m_numberText(new TextEditingController(this))
{
    m_start = now();
    m_end = m_start;
    m_debouncer = std::make_unique<VDebouncer>(m_params.debounceMilliseconds);

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    AppTextfieldAtom::Params field { .controller = m_numberText,
        .label = m_params.label,
        .fontSize = 18,
        .keyboardType = KeyboardType::Number,
        .inputFormatters = { std::make_shared<DigitsOnlyFormatter>() },
        .onChanged = [this](const QString &) {
            m_debouncer->run([this] {
                // The filter changes only when the wait ends, so numberFilter() still gives the
                // previous number while isSettling() is true. onChanged is called without a check,
                // so it must be given.
                m_numberFilter = m_numberText->text();
                m_params.onChanged();
            });
        } };
    if (m_params.onSubmitted)
        field.onFieldSubmitted = [this](const QString &) {
            m_params.onSubmitted();
        };
    m_numberField = new AppTextfieldAtom(std::move(field), this);
    m_picker = new AppDatePicker(
        { .onToday =
                [this] {
                    // The clock is read once, so start and end are the same instant.
                    const QDateTime today = now();
                    setPeriod(today, today);
                },
            .onChanged
            = [this](const QDateTime &start, const QDateTime &end) { setPeriod(start, end); },
            .now = m_params.now },
        this);
    m_row->addWidget(m_numberField, 1, Qt::AlignVCenter);
    m_row->addSpacing(m_params.gap);
    m_row->addWidget(m_picker, m_params.pickerStretch, Qt::AlignVCenter);

    QPointer<AppTextfieldAtom> focused = m_numberField;
    QTimer::singleShot(m_params.focusDelay, this, [focused] {
        if (focused)
            focused->setFocus(Qt::OtherFocusReason);
    });
}

// Defined here because the unique_ptr needs the complete VDebouncer to delete it, and the header
// only declares that class.
SlotSearchBar::~SlotSearchBar() = default;

void SlotSearchBar::addTrailing(QWidget *widget)
{
    m_row->addWidget(widget);
}

void SlotSearchBar::focusNumber()
{
    m_numberField->setFocus(Qt::OtherFocusReason);
}

QString SlotSearchBar::text() const
{
    return m_numberText->text();
}

bool SlotSearchBar::isSettling() const
{
    return m_debouncer->isPending();
}

QDateTime SlotSearchBar::now() const
{
    return m_params.now ? m_params.now() : QDateTime::currentDateTime();
}

void SlotSearchBar::setPeriod(const QDateTime &start, const QDateTime &end)
{
    // Both ends are stored before the callback, which reads them through start() and end().
    m_start = start;
    m_end = end;
    m_params.onChanged();
    if (m_params.focusAfterPeriod)
        focusNumber();
}

} // namespace vn
