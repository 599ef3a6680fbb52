#pragma once

#include "shared/models/orcamento.h"
#include "shared/models/pagamento.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vn {

class AppCheckboxButton;
class AppKeyboard;
class AppTextfieldAtom;
class LoadingArea;
struct CheckoutFields;

// The checkout's left column: the payment titles as buttons, the value of the next payment with
// its quick buttons and keypad, and "Inserir Pagamento". setOrder() starts it afresh for each
// order the dialog loads: the field shows what is left, the titles are asked again. The value's
// text and the keypad's target are those of `fields`, the checkout's own.
class PaymentSection : public QWidget
{
    Q_OBJECT
public:
    explicit PaymentSection(CheckoutFields &fields, QWidget *parent = nullptr);

    // `opening`: the order as the checkout opens, whose value field's first focus yields to a
    // discount field chosen before it (F9 at once); after a later change the field takes it.
    void setOrder(const Orcamento &order, bool opening = false);
    const Orcamento &order() const { return m_order; }

    // The controls' actions.
    void onClear();
    void onRemain();
    void onHalf();
    void onSelectField();
    void onSelectTitle(const Titulo &title);

    AppTextfieldAtom *valueField() const { return m_valueField; }
    QList<AppCheckboxButton *> titleButtons() const { return m_titleButtons; }
    QWidget *clearButton() const { return m_clear; }
    QWidget *remainButton() const { return m_remain; }
    QWidget *halfButton() const { return m_half; }
    QWidget *addButton() const { return m_add; }
    AppKeyboard *keypad() const { return m_keypad; }

signals:
    // The titles as loaded for this order (the dialog binds their keys).
    void titlesLoaded(const QList<vn::Titulo> &titles);

private:
    QCoro::Task<void> loadTitles(int generation);
    void showTitles(const QList<Titulo> &titles);
    void markChosenTitle();
    // The value field's first focus after an order is shown; at the opening put off while a
    // discount field is chosen, and given once it no longer is.
    void takeFirstFocus();

    CheckoutFields &m_checkout;
    QTimer m_firstFocus;
    bool m_firstFocusYields = false;
    Orcamento m_order;
    int m_generation = 0;
    LoadingArea *m_titleArea;
    QWidget *m_titleBox;
    QList<AppCheckboxButton *> m_titleButtons;
    QList<Titulo> m_shownTitles;
    AppTextfieldAtom *m_valueField;
    QWidget *m_clear;
    QWidget *m_remain;
    QWidget *m_half;
    AppKeyboard *m_keypad;
    QWidget *m_add;
};

} // namespace vn
