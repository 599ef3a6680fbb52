#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;

namespace vn {

class AppDatePicker;
class AppTextfieldAtom;
class TextEditingController;
class VDebouncer;

// The number field and the period above a grid of slots, in one row. The number typed counts once
// the typing settles, a period or "Hoje" at once; the period starts as today, and the number field
// takes the focus a moment after the bar is built.
class SlotSearchBar : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        QString label; // the number field's
        std::function<void()> onChanged {}; // the number settled, or the period changed
        std::function<void()> onSubmitted {}; // Enter in the number field
        std::function<QDateTime()> now {}; // the clock; the current local date-time when absent
        std::optional<int> debounceMilliseconds {}; // the product-search wait when absent
        std::chrono::milliseconds focusDelay {};
        int gap = 0; // between the number field and the period
        int pickerStretch = 1; // the period's share of the row; the number field's is 1
        bool focusAfterPeriod = false; // the number field takes the focus back after a period
    };

    explicit SlotSearchBar(Params params, QWidget *parent = nullptr);
    ~SlotSearchBar() override;

    // Appends a widget to the row, after the period.
    void addTrailing(QWidget *widget);
    void focusNumber();

    QDateTime start() const { return m_start; }
    QDateTime end() const { return m_end; }
    // The settled number; none until the field was typed in, also when emptied.
    std::optional<QString> numberFilter() const { return m_numberFilter; }
    // The text in the field, settled or not.
    QString text() const;
    // A number typed that has not settled yet.
    bool isSettling() const;

    AppTextfieldAtom *numberField() const { return m_numberField; }
    AppDatePicker *datePicker() const { return m_picker; }

private:
    QDateTime now() const;
    void setPeriod(const QDateTime &start, const QDateTime &end);

    Params m_params;
    QDateTime m_start;
    QDateTime m_end;
    std::optional<QString> m_numberFilter;
    std::unique_ptr<VDebouncer> m_debouncer;
    TextEditingController *m_numberText;
    AppTextfieldAtom *m_numberField;
    AppDatePicker *m_picker;
    QHBoxLayout *m_row;
};

} // namespace vn
