#pragma once

#include "app/core/enums.h"
#include "app/core/hotkeys/keyboard.h"
#include "app/core/storage/runtime_settings.h"
#include "shared/models/conta_corrente.h"
#include "shared/models/empresa.h"
#include "shared/models/grupo_usuario_permissao.h"
#include "shared/models/pessoa_conta_corrente.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

namespace vn {

// The application-wide settings and login state that screens read while they draw. Login and the
// settings fill it. Fields that login or the home page assign directly change without a
// notification; the update operations notify (changed()), synchronously. The settings core code
// reads (decimals, search wait, hot keys) are its RuntimeSettings part.
class GlobalNotifier : public QObject, public RuntimeSettings
{
    Q_OBJECT

public:
    explicit GlobalNotifier(QObject *parent = nullptr);

    // The home body last chosen in this run (1 tables, 2 cards, 4 counter), none at start.
    std::optional<int> homeBody;
    // Start tab as an order-type code (2 counter, 4 cards, 5 tables, 6 tickets).
    int defaultStartTab = 0;
    // The employee's permission rows (an empty list when the server gave none).
    std::optional<QList<GrupoUsuarioPermissao>> userPermissions;
    std::optional<Empresa> selectedCompany;
    // The employee's account links with their accounts, when the employee has any.
    std::optional<QList<std::pair<PessoaContaCorrente, ContaCorrente>>> userAccounts;
    bool isLocalImages = false;
    QList<Modules> modules;
    bool hasChangesOnConfig = false;

    void selectCompany(std::optional<Empresa> company);
    void setHasChangesOnConfig(bool value);
    // None: nothing happens. Otherwise stores the code, notifies startupNotifier(), then this.
    void updateDefaultStartTab(std::optional<int> code);
    // Notifies (logout).
    void updateCompletedSync();
    void updateIsLocalImages(bool value);
    void updateUserAccounts(
        std::optional<QList<std::pair<PessoaContaCorrente, ContaCorrente>>> list);
    void updateUserPermissions(std::optional<QList<GrupoUsuarioPermissao>> list);

    // Reads the five scale settings of the store in order and logs
    // "[]>> balance configs not found" when any of them is unset. No other effect.
    QCoro::Task<void> initializeBalance();

    // Loads the hot-key file into keyboardKeys (missing actions take their defaults, the file is
    // not completed); notifies nobody.
    QCoro::Task<void> initializeKeyboardKeys();

signals:
    void changed();
};

// The one instance, created with the initial values on first use; it is runtimeSettings() from
// then on.
GlobalNotifier &globalNotifier();

} // namespace vn
