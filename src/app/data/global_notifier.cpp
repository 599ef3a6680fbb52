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
        const vn::BoxValue value = co_await Memory1::read(key);
        missing = missing || value.isNull();
    }
    if (missing)
        qDebug().noquote() << QStringLiteral("[]>> balance configs not found");
}

int GlobalNotifier::amountDecimalsByUnit(const QString &unit) const
{
    if (unit == u"KG" || unit == u"M")
        return casasDecimaisQuantidade;
    return 0;
}

namespace {
QString decimalsMask(int decimals)
{
    return QStringLiteral("9+,") + QString(qMax(decimals, 0), u'9');
}
} // namespace

QString GlobalNotifier::amountDecimalsMask() const
{
    return decimalsMask(casasDecimaisQuantidade);
}

QString GlobalNotifier::valueDecimalsMask() const
{
    return decimalsMask(casasDecimaisValor);
}

QMap<Keyboard, QString> GlobalNotifier::keyboardKeysDefault()
{
    QMap<Keyboard, QString> keys;
    for (const Keyboard action : vn::enumValues<Keyboard>())
        keys.insert(action, vn::defaultKeyName(action));
    return keys;
}

QCoro::Task<void> GlobalNotifier::initializeKeyboardKeys()
{
    QMap<Keyboard, QString> keys = keyboardKeysDefault();
    for (const auto &[action, keyName] : vn::readHotKeyFile())
        keys.insert(action, keyName);
    keyboardKeys = keys;
    co_return;
}

std::optional<QString> GlobalNotifier::getKeyboardKeyName(Keyboard action) const
{
    const auto it = keyboardKeys.constFind(action);
    if (it == keyboardKeys.cend())
        return std::nullopt;
    return *it;
}

Qt::Key GlobalNotifier::getKeyboardKey(Keyboard action) const
{
    if (const auto name = getKeyboardKeyName(action)) {
        if (const auto key = vn::keyFromName(*name))
            return *key;
    }
    return vn::keyFromName(vn::defaultKeyName(action)).value_or(Qt::Key_unknown);
}

GlobalNotifier &globalNotifier()
{
    static GlobalNotifier instance;
    return instance;
}

ConfigurationStartupNotifier &startupNotifier()
{
    static ConfigurationStartupNotifier instance;
    return instance;
}

} // namespace vn
