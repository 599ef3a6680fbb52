#pragma once

#include "app_design_system/modules/global/atoms/focus_holder.h"
#include "shared/json/json.h"
#include "shared/models/cidade.h"
#include "shared/models/pessoa.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
class QKeyEvent;

namespace vn {

class AppElevatedButtonAtom;
class AppTextButtonIconAtom;
class AppTextfieldAtom;
template<typename T> class AppAsyncBuilder;
template<typename T> class AppDropDownWidget;

// The registration form of a new customer: "Nome", "CPF/CNPJ" and "Telefone" (masked by the
// number of digits), "Logradouro", "Número", "Bairro", the state and its city, and the actions
// "ESC - Cancelar" and "ENTER - Cadastrar". Enter in a field moves to the next one, from "Bairro"
// to the form itself; Enter there registers, Escape anywhere closes the dialog with nothing.
// A registration the server accepts closes the dialog with the person it created.
class NewCustomerDialogContent : public FocusHolder
{
    Q_OBJECT
public:
    enum Field { Nome, CpfCnpj, Telefone, Logradouro, Numero, Bairro };

    // The states, in the order of the list.
    static const QStringList &ufs();

    explicit NewCustomerDialogContent(QWidget *parent = nullptr);

    AppTextfieldAtom *field(Field which) const { return m_fields.at(which); }
    // The focus of the form's own key handling, around every field: the form itself.
    QWidget *formFocus() { return this; }
    AppDropDownWidget<QString> *ufDropDown() const { return m_ufDropDown; }
    // The city drop-down, when the cities of the chosen state are shown.
    AppDropDownWidget<Cidade> *cityDropDown() const;
    // What stands in the city slot now: nothing without a state, else the progress indicator, the
    // drop-down or the error button.
    QWidget *citySlotView() const;
    AppTextButtonIconAtom *cancelButton() const { return m_cancel; }
    AppElevatedButtonAtom *submitButton() const { return m_submit; }

    const std::optional<QString> &uf() const { return m_uf; }
    const std::optional<Cidade> &city() const { return m_city; }
    bool isLoading() const { return m_isLoading; }

    // A state chosen: the city is cleared and the state's cities are asked for.
    void setUf(const QString &uf);
    void setCity(const Cidade &city);

    // The request body of the registration, from the form as it is.
    vn::Json requestBody() const;
    // Registers the form's contents; see the class comment.
    QCoro::Task<void> onSubmit();
    // The form's keys: Escape closes, Enter registers when no field has the focus and no
    // registration runs. True when the key was used.
    bool handleKeyEvent(QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setLoading(bool loading);
    void focusAfter(Field which);
    void keepFocus();
    void closeWith(std::optional<Pessoa> person);
    static QCoro::Task<void> submit(QPointer<NewCustomerDialogContent> self);

    QList<AppTextfieldAtom *> m_fields;
    AppDropDownWidget<QString> *m_ufDropDown = nullptr;
    QWidget *m_citySlot = nullptr;
    AppAsyncBuilder<std::optional<QList<Cidade>>> *m_cities = nullptr;
    QPointer<AppDropDownWidget<Cidade>> m_cityDropDown;
    AppTextButtonIconAtom *m_cancel = nullptr;
    AppElevatedButtonAtom *m_submit = nullptr;
    std::optional<QString> m_uf;
    std::optional<Cidade> m_city;
    bool m_isLoading = false;
    const QEvent *m_keyInField = nullptr; // the key press being handled began in a field
};

// The registration dialog "Cadastrar novo cliente", half the window wide and two thirds of it
// high. Yields the person the server created, or nothing when the dialog was closed without one.
QCoro::Task<std::optional<Pessoa>> newCustomerDialog(QWidget *context);

// The background of the customer dialogs in the theme in force.
QColor customerDialogBackground();

} // namespace vn
