/*
 * Decides whether a guarded action may run and whose permission covers it. The logged-in
 * employee's rows are used first, and the supervisor's are fetched when there are none. An action
 * released by the employee's own rows starts at once; otherwise an existing row leads to a
 * password, and the rows of its owner decide. The prompt comes from two process-wide slots, one of
 * which must be filled before a password has to be asked.
 */
#include "app/data/access_repository.h"

#include "app/data/employee_repository.h"
#include "app/data/global_notifier.h"
#include "shared/core/installation_settings.h"

namespace vn {

namespace {

// Created on first use and kept apart from the default, so emptying this slot uncovers the default
// again.
AccessRepository::PasswordPrompt &promptSlot()
{
    static AccessRepository::PasswordPrompt prompt;
    return prompt;
}

AccessRepository::PasswordPrompt &defaultPromptSlot()
{
    static AccessRepository::PasswordPrompt prompt;
    return prompt;
}

bool isReleased(const GrupoUsuarioPermissao &row)
{
    return row.liberar.value_or(false);
}

// The first match decides: with two rows for one objeto, a released second row does not help when
// the first is not released.
std::optional<GrupoUsuarioPermissao> firstRowFor(
    const QList<GrupoUsuarioPermissao> &rows, const std::optional<QString> &objeto)
{
    for (const GrupoUsuarioPermissao &row : rows) {
        if (row.objeto == objeto)
            return row;
    }
    return std::nullopt;
}

} // namespace

void AccessRepository::setPasswordPrompt(PasswordPrompt prompt)
{
    promptSlot() = std::move(prompt);
}

void AccessRepository::setDefaultPasswordPrompt(PasswordPrompt prompt)
{
    defaultPromptSlot() = std::move(prompt);
}

AccessRepository::PasswordPrompt AccessRepository::passwordPrompt()
{
    if (promptSlot())
        return promptSlot();
    if (defaultPromptSlot())
        return defaultPromptSlot();
    throw StateError(QStringLiteral("AccessRepository: nenhuma pergunta de senha instalada"));
}

QCoro::Task<void> AccessRepository::permissionWrapper(Action action, QString label, QString objeto)
{
    // Copied, so a change to userPermissions while a lookup or the prompt is pending does not
    // touch the rows being judged. Unloaded and empty lists look alike here.
    QList<GrupoUsuarioPermissao> rows
        = globalNotifier().userPermissions.value_or(QList<GrupoUsuarioPermissao>());
    bool supervisorMode = false;
    if (rows.isEmpty()) {
        // An installation without a supervisor password has no supervisor: an empty
        // identification must never stand for an employee.
        const QString password = vn::InstallationSettings::current().supervisorPassword;
        std::optional<Pessoa> supervisor;
        if (!password.isEmpty())
            supervisor = co_await EmployeeRepository::getEmployeeByPassword(password);
        if (!supervisor)
            throw vn::Error(QStringLiteral("show-Supervisor não encontrado"));
        rows = co_await EmployeeRepository::getEmployeePermissions(*supervisor);
        if (rows.isEmpty())
            throw vn::Error(QStringLiteral("show-Supervisor sem permissão"));
        supervisorMode = true;
    }

    const std::optional<GrupoUsuarioPermissao> row = firstRowFor(rows, objeto);
    if (!row)
        throw vn::Error(QStringLiteral("show-Permissão Inexistente"));

    // A released row of the supervisor is not enough by itself: with supervisorMode set, even
    // liberar true leads to the password.
    if (isReleased(*row) && !supervisorMode) {
        co_await action(false);
        co_return;
    }
    if (!co_await hasPermission(label, *row))
        throw vn::Error(QStringLiteral("show-Usuário informado não possui essa permissão"));
    co_await action(true);
}

QCoro::Task<bool> AccessRepository::hasPermission(
    QString label, GrupoUsuarioPermissao permission, std::optional<QString> informedPassword)
{
    if (informedPassword == QStringLiteral("-"))
        throw vn::Error(QStringLiteral("show-Senha não informada"));
    std::optional<QString> password = std::move(informedPassword);
    if (!password) {
        const PasswordPrompt prompt = passwordPrompt(); // kept alive while the prompt is open
        password = co_await prompt(label);
    }
    if (!password || password->isEmpty())
        throw vn::Error(QStringLiteral("show-Senha não informada"));

    std::optional<Pessoa> employee;
    bool lookupFailed = false;
    // An empty reply arrives here as an exception too, since getEmployeeByPassword throws on it,
    // and so ends as the password-not-found text.
    try {
        employee = co_await EmployeeRepository::getEmployeeByPassword(*password);
    } catch (...) {
        lookupFailed = true;
    }
    if (lookupFailed)
        throw vn::Error(QStringLiteral("show-Senha não encontrada"));
    if (!employee)
        throw vn::Error(QStringLiteral("show-Usuário não encontrado"));

    const QList<GrupoUsuarioPermissao> rows
        = co_await EmployeeRepository::getEmployeePermissions(*employee);
    // A failed permission read comes back as an empty list, so it ends in false, not in an
    // exception. The password owner's row counts; the liberar of the passed permission is not
    // read.
    const std::optional<GrupoUsuarioPermissao> row = firstRowFor(rows, permission.objeto);
    co_return row &&isReleased(*row);
}

std::optional<GrupoUsuarioPermissao> AccessRepository::currentUserPermissions()
{
    const auto &rows = globalNotifier().userPermissions;
    if (!rows)
        return std::nullopt;
    return firstRowFor(*rows, QStringLiteral("FATVENDA"));
}

} // namespace vn
