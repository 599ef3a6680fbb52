#pragma once

#include "app/core/hotkeys/keyboard.h"
#include "shared/models/pagamento.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

class QWidget;

namespace vn {

class TextEditingController;

// The hot keys of one group ("Nfce", "Faturar", ...): its actions in declaration order, each with
// the key it is to be saved with.
struct HotKeyGroup
{
    QString name;
    QList<std::pair<Keyboard, Qt::Key>> keys;
};

// A report with the printer that printing uses for it (none: no printer is stored).
using ReportPrinter = std::pair<ConfiguracaoRelatorioItem, std::optional<QString>>;

// The text written for a key in the hot-key file: "F1" to "F24" for the function keys, the
// key-name table's name with a capital for the others ("Escape", "PageUp"), "" for a key that
// table does not know.
QString hotKeyLabel(Qt::Key key);

// The scale-service address used when none is stored.
QString defaultBalanceConnectionUrl();

// The terminal's local settings while they are edited: loaded from the store, shown and edited by
// the settings sections, written back in one save. A new one is made for every opening of the
// settings; edits that were not saved go with it.
class ConfigurationController : public QObject
{
    Q_OBJECT

public:
    // The sections of the settings page, as indexes of hasChange.
    enum Section { General = 0, HotKeys = 1, Scale = 2 };

    explicit ConfigurationController(QObject *parent = nullptr);
    ~ConfigurationController() override;

    // One flag per section of the settings page (empty outside it): set by the section's edits,
    // cleared by a successful save.
    QList<bool> hasChange;
    // Filled by loadReportConfigs: the "orcamento" reports, then the "notafiscal" ones.
    QList<ReportPrinter> reports;

    TextEditingController *const tableAmountController; // "N. de Mesas"
    TextEditingController *const delayController; // "Atualização (seg)"
    TextEditingController *const rightMarginController; // "Margem Direita"
    TextEditingController *const cardAmountController; // "N. de Comandas"
    TextEditingController *const leftMarginController; // "Margem Esquerda"
    TextEditingController *const topMarginController; // "Margem Topo"

    bool hasPriceConversion = true;
    bool hasPriceConversionAmountFocus = true;
    bool confirmCloseInvoice = true;
    bool displayCustomerNameOnTable = false;
    bool mostrarDialogoInfoNfce = false;

    // The scale settings. Only "IP balança" has a field; the others are written back as loaded.
    TextEditingController *const balanceConnectionUrlController;
    TextEditingController *const balanceBrandController;
    TextEditingController *const balanceTimeoutController;
    std::optional<QString> balanceModel;
    std::optional<QString> balancePort;
    std::optional<qint64> balanceSpeed;
    std::optional<bool> balanceAutoCapture;

    const QList<HotKeyGroup> &hotKeys() const { return m_hotKeys; }
    // Puts `key` on `action` in the working copy, at the action's place in its group.
    void setHotKey(Keyboard action, Qt::Key key);
    // The actions of the action's group that hold the same key as it, itself included.
    int sameKeyCount(Keyboard action) const;

    // True once loadKeys has filled the fields.
    bool isLoaded() const { return m_loaded; }

    // Fills the fields from the store, then notifies.
    QCoro::Task<void> loadKeys();
    // Builds hotKeys() from globalNotifier()'s keys (the defaults where it has none). Once only: a
    // second call throws vn::Error.
    void initializeHotKeys();
    // Fills reports; stores the report's own printer as the default printer when none is stored.
    QCoro::Task<void> loadReportConfigs();
    // Writes every setting. False, with an overlay message on `context` and nothing written, when
    // a group holds a key twice or a number field holds no number in its range. False too, with
    // a failure snackbar, when a write fails: the keys before it stay written, the edits and the
    // unsaved-changes flag stay, and the failure goes to the error tracking.
    QCoro::Task<bool> save(QWidget *context);
    // Runs, without waiting for it, the write of a setting stored the moment it is chosen (start
    // tab, theme). A failure shows a failure snackbar titled `failureTitle` and goes on to the
    // error tracking.
    static void writeAtOnce(QCoro::Task<void> write, QString failureTitle);
    // Back to the login page without asking: the hot keys fall back to their defaults until the
    // next login, the offline product groups are emptied and unsaved edits are dropped. The other
    // settings and the session stay stored.
    static void logout();
    // True when no start tab of the terminal's own is stored.
    static QCoro::Task<bool> checkDefaultTabStart();

    // An edit: sets the global unsaved-changes flag (and the section's flag) and notifies.
    void updateHasChange(std::optional<Section> section = std::nullopt);
    void setHasChange(QList<bool> flags);
    void updateMostrarDialogoInfoNfce(bool value);
    void updateDisplayCustomerNameOnTable(bool value);
    void updateConfirmCloseInvoice(bool value);
    void updateHasPriceConversion(bool value);

    // The ranges the number fields accept.
    static constexpr int kMaxTables = 999;
    static constexpr int kMaxCards = 999;
    static constexpr int kMinDelaySeconds = 5;
    static constexpr int kMaxDelaySeconds = 3600;
    static constexpr int kMaxMargin = 100;

    // The refusal for the number fields as they are, or none when they can be saved.
    std::optional<QString> invalidNumberMessage() const;
    // The refusal for one of the number fields as it is now (a value stored earlier included),
    // or none when it can be saved; none for any other field.
    std::optional<QString> numberProblem(const TextEditingController *field) const;

signals:
    void changed();

private:
    QCoro::Task<void> writeKeys();

    QList<HotKeyGroup> m_hotKeys;
    bool m_hotKeysSet = false;
    bool m_loaded = false;
};

} // namespace vn
