#pragma once

#include "app/modules/invoice/repository/invoice_repository.h"
#include "app_design_system/modules/global/atoms/focus_holder.h"
#include "shared/models/orcamento.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QKeyEvent;

namespace vn {

class AppElevatedButtonAtom;
class AppTextButtonIconAtom;
class AppTextfieldAtom;
class UfCityPicker;

// "Infos Cliente": the name, phone and delivery address of a customer without registration. Each
// field opens with the order's value, else the cached customer's (an order named "CONSUMIDOR
// FINAL" opens with an empty name). Enter in a field moves to the next one, from "Bairro" to the
// form itself, and the next Enter event there confirms: the release of that same Enter, so one
// Enter in "Bairro" ends the form. Escape anywhere closes without a result. The form validates
// nothing: it closes with what was typed and chosen.
class CustomerSelectDialog : public FocusHolder
{
    Q_OBJECT
public:
    enum Field { Name, Phone, Street, Number, Neighbourhood };

    explicit CustomerSelectDialog(std::optional<Orcamento> invoice, QWidget *parent = nullptr);

    AppTextfieldAtom *field(Field which) const { return m_fields.at(which); }
    UfCityPicker *ufCity() const { return m_ufCity; }
    // The city id the form opened with (the order's delivery city, else the cached customer's).
    std::optional<qint64> cityId() const { return m_cityId; }
    AppTextButtonIconAtom *cancelButton() const { return m_cancel; }
    AppElevatedButtonAtom *confirmButton() const { return m_confirm; }

    // The form as it stands: the five texts, the city id, the chosen city and the chosen state.
    CustomerForm result() const;
    void confirm();
    void cancel();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void focusAfter(Field which);
    void keepFocus();
    void closeWith(std::optional<CustomerForm> form);

    Orcamento m_invoice;
    QList<AppTextfieldAtom *> m_fields;
    UfCityPicker *m_ufCity = nullptr;
    std::optional<qint64> m_cityId;
    AppTextButtonIconAtom *m_cancel = nullptr;
    AppElevatedButtonAtom *m_confirm = nullptr;
    // The Enter that moved the focus from "Bairro" to the form: its press still being passed on
    // (Leaving), then done with (Down) until the next Enter event confirms.
    enum class BairroEnter { None, Leaving, Down };
    BairroEnter m_bairroEnter = BairroEnter::None;
};

// Opens "Infos Cliente" for the order (none: an empty order), half the window wide. Yields the
// form, or none when it was closed otherwise.
QCoro::Task<std::optional<CustomerForm>> customerSelectDialog(std::optional<Orcamento> invoice);

} // namespace vn
