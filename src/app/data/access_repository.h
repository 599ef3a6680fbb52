#pragma once

#include "shared/models/grupo_usuario_permissao.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace vn {

// Guarded actions of the order screen ("ESTVENDA", "CANCITEMVENDA", "FATVENDA",
// "LIBEXCORCAMENTO") run when the logged-in employee's group releases them, or when somebody
// whose group does types a password: the manager release. Refusals are thrown as vn::Error with
// a "show-" text.
class AccessRepository
{
public:
    AccessRepository() = delete;

    // The guarded action. `released` is false when the employee's own rows allowed it (the action
    // asks its own confirmation) and true when a password released it. The object is kept alive
    // until the action's task has finished, so a lambda coroutine may use its captures.
    using Action = std::function<QCoro::Task<void>(bool released)>;

    // Asks for the manager password with a label naming what is being released; none when the
    // prompt was closed without confirming.
    using PasswordPrompt = std::function<QCoro::Task<std::optional<QString>>(QString label)>;

    // Runs `action` when the rows in use allow `objeto`: the logged-in employee's rows
    // (globalNotifier().userPermissions) or, when none are loaded, the supervisor's (looked up by
    // the installation's supervisor password; then the password is always asked). Throws
    // "show-Supervisor não encontrado", "show-Supervisor sem permissão", "show-Permissão
    // Inexistente" or "show-Usuário informado não possui essa permissão"; a failure of the
    // supervisor lookup or of `action` reaches the caller unchanged.
    static QCoro::Task<void> permissionWrapper(Action action, QString label, QString objeto);

    // Whether the employee who owns a password has `permission.objeto` with `liberar` true. The
    // password is asked for when `informedPassword` is none; "-" or an empty text throws
    // "show-Senha não informada" without asking. A failed lookup throws
    // "show-Senha não encontrada".
    static QCoro::Task<bool> hasPermission(QString label, GrupoUsuarioPermissao permission,
        std::optional<QString> informedPassword = std::nullopt);

    // The logged-in employee's first "FATVENDA" row, or none (also when no rows are loaded).
    static std::optional<GrupoUsuarioPermissao> currentUserPermissions();

    // The prompt used by hasPermission: the default one (the manager-password dialog, which the
    // dialog kit installs at start-up) unless another is set (tests answer it without widgets).
    // An empty function restores the default.
    static void setPasswordPrompt(PasswordPrompt prompt);
    static void setDefaultPasswordPrompt(PasswordPrompt prompt);
    static PasswordPrompt passwordPrompt();
};

} // namespace vn
