/*
 * Holds the application-wide state in one lazily created object and announces changes by signal.
 * Setters store first and emit afterwards, so a directly connected slot already reads the new
 * value; they do not compare old with new, so storing an equal value notifies as well. The first
 * globalNotifier() call also installs the object as the runtime settings.
 */
#include "app/data/global_notifier.h"

#include "app/core/storage/memory.h"
#include "app/data/configuration_startup_notifier.h"

#include <QDebug>

namespace vn {

GlobalNotifier::GlobalNotifier(QObject *parent) : QObject(parent) { }

void GlobalNotifier::selectCompany(std::optional<Empresa> company)
{
    selectedCompany = std::move(company);
    emit changed();
}

void GlobalNotifier::setHasChangesOnConfig(bool value)
{
    hasChangesOnConfig = value;
    emit changed();
}

void GlobalNotifier::updateDefaultStartTab(std::optional<int> code)
{
    if (!code)
        return;
    defaultStartTab = *code;
    startupNotifier().notify();
    emit changed();
}

void GlobalNotifier::updateCompletedSync()
{
    emit changed();
}

void GlobalNotifier::updateIsLocalImages(bool value)
{
    isLocalImages = value;
    emit changed();
}

void GlobalNotifier::updateUserAccounts(
    std::optional<QList<std::pair<PessoaContaCorrente, ContaCorrente>>> list)
{
    userAccounts = std::move(list);
    emit changed();
}

void GlobalNotifier::updateUserPermissions(std::optional<QList<GrupoUsuarioPermissao>> list)
{
    userPermissions = std::move(list);
    emit changed();
}

QCoro::Task<void> GlobalNotifier::initializeBalance()
{
    bool missing = false;
    for (const Keys key : { Keys::balanceBrand, Keys::balanceModel, Keys::balancePort,
             Keys::balanceSpeed, Keys::balanceTimeout }) {
        // No early exit: all five keys are read even after one is null.
        const vn::BoxValue value = co_await Memory1::read(key);
        missing = missing || value.isNull();
    }
    if (missing)
        qDebug().noquote() << QStringLiteral("[]>> balance configs not found");
}

QCoro::Task<void> GlobalNotifier::initializeKeyboardKeys()
{
    // File entries overwrite the defaults for the same action, and the finished map is assigned in
    // one step.
    QMap<Keyboard, QString> keys = keyboardKeysDefault();
    for (const auto &[action, keyName] : vn::readHotKeyFile())
        keys.insert(action, keyName);
    keyboardKeys = keys;
    co_return;
}

GlobalNotifier &globalNotifier()
{
    static GlobalNotifier instance;
    // The comma expression gives the static a value, so setRuntimeSettings runs once, after
    // instance is built, however often this function is called.
    static const bool registered = (setRuntimeSettings(&instance), true);
    Q_UNUSED(registered);
    return instance;
}

ConfigurationStartupNotifier &startupNotifier()
{
    static ConfigurationStartupNotifier instance;
    return instance;
}

} // namespace vn
