#pragma once

#include "app/global_widgets/default_dialogs.h"
#include "app_design_system/modules/global/atoms/focus_holder.h"
#include "shared/models/orcamento.h"
#include "shared/models/pessoa.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace vn {

class AppElevatedButtonAtom;
class AppTextButtonIconAtom;
class AppTextfieldAtom;
class Route;
class UfCityPicker;

// The last step of a billed order: the consumer fiscal note. With emission enabled it shows the
// recipient taken from the order's customer (name, CPF/CNPJ, address, state and city), and its
// "AUTORIZAR NFCE" generates, completes, authorises and prints the note; "IMPRESSÕES" opens the
// printing menu of the order. With emission disabled it offers only "IMPRESSÕES". When emission is
// required the dialog closes only by emitting, by the emergency close (F8) or from the window's
// close guard.
class NFCEDialogContent : public FocusHolder
{
    Q_OBJECT
public:
    struct Params
    {
        Orcamento invoice;
        std::optional<Pessoa> customer {}; // the order's registered customer
        bool emissionEnabled = false; // Keys.habilitarEmissaoNFCe
        bool requiresEmission = false;
    };

    enum Field { Name, Document, Street, Number, Neighbourhood };

    explicit NFCEDialogContent(Params params, QWidget *parent = nullptr);

    const Params &params() const { return m_params; }
    // Null when emission is disabled.
    AppTextfieldAtom *field(Field which) const { return m_fields.value(which); }
    UfCityPicker *ufCity() const { return m_ufCity; }
    AppElevatedButtonAtom *authorizeButton() const { return m_authorize; }
    // "IMPRESSÕES", in both forms.
    QWidget *printButton() const { return m_print; }

    // The content's hot keys, for its dialog (none when emission is disabled): enter moves to the
    // next field, exit closes the dialog (only when emission is not required), authorizeNfce runs
    // the generation, print opens the printing menu; each on its configured key, a later action
    // taking a shared key; then F8, the emergency close, when emission is required.
    KeyHandlers keyBindings();

    // Generates, authorises and prints the note under the loading spinner, then closes the dialog.
    // A failure is shown ("Não foi possível concluir") and the dialog stays open.
    QCoro::Task<void> onGenerate();
    // Asks "Fechamento de Emergência" and, on yes, closes the dialog 200 ms later.
    QCoro::Task<void> showEmergencyDialog();
    void openPrintingMenu();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildRecipientForm();
    void buildPrintingOnly();
    void focusNextField();
    void closeDialog();
    static QCoro::Task<void> generate(QPointer<NFCEDialogContent> self);
    static QCoro::Task<void> generateBody(QPointer<NFCEDialogContent> self, QString document,
        std::optional<Pessoa> recipient, Orcamento invoice);
    static QCoro::Task<void> emergency(QPointer<NFCEDialogContent> self);

    Params m_params;
    QList<AppTextfieldAtom *> m_fields;
    UfCityPicker *m_ufCity = nullptr;
    AppElevatedButtonAtom *m_authorize = nullptr;
    QWidget *m_print = nullptr;
    bool m_shownOnce = false;
};

// How the NFC-e dialog is opened.
struct NfceDialogOptions
{
    // After the dialog, close the order page (never for a counter sale).
    bool closeOnDone = true;
    bool requiresEmission = false;
};

// Opens the NFC-e dialog "Finalização orçamento" for a billed order and completes once it has
// closed. The order's customer is looked up first under the loading spinner; a lookup that fails
// is shown with its retry, and the dialog opens however that error is answered.
// isNFCEDialogOpen is true while it is shown; with closeOnDone, a table's or card's order page
// closes after it.
QCoro::Task<void> onNFCEDialog(Orcamento invoice, NfceDialogOptions options = {});

} // namespace vn
