#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

namespace vn {

class AppKeyboard;
class AppTextfieldAtom;
class TextEditingController;

// What the card creation dialog was confirmed with, as typed.
struct CardCreationForm
{
    QString number;
    QString customer;
    QString phone;
};

// The content of "Criar Comanda": the card number (digits only, with the keypad below writing into
// it), the customer's name and telephone.
class CreateCardContent : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        QString number; // pre-filled
        bool isFixedCardAmount = false;
        qint64 totalCards = 100;
    };

    explicit CreateCardContent(Params params, QWidget *parent = nullptr);

    CardCreationForm form() const;
    // The confirmation's checks: the form when the dialog may close, none when it stays open (an
    // empty number in the fixed layout says so first).
    std::optional<CardCreationForm> accepted();

    AppTextfieldAtom *numberField() const { return m_number; }
    AppTextfieldAtom *customerField() const { return m_customer; }
    AppTextfieldAtom *phoneField() const { return m_phone; }
    AppKeyboard *keypad() const { return m_keypad; }

private:
    Params m_params;
    TextEditingController *m_numberText;
    AppTextfieldAtom *m_number;
    AppTextfieldAtom *m_customer;
    AppTextfieldAtom *m_phone;
    AppKeyboard *m_keypad;
};

// Opens "Criar Comanda"; the confirmed form, or none when it was cancelled.
QCoro::Task<std::optional<CardCreationForm>> showCreateCardDialog(CreateCardContent::Params params);

} // namespace vn
