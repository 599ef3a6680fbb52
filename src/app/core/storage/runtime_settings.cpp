/*
 * Gives core code one place to read settings from, whether or not the application has registered
 * its own. A plain pointer selects between the registered object and a static set of initial
 * values, and the mask and hot-key helpers compute from whichever object they are called on.
 */
#include "app/core/storage/runtime_settings.h"

namespace vn {

namespace {

// The initial values, for code that runs before the application's notifier exists.
class InitialSettings : public RuntimeSettings
{
};

const RuntimeSettings *&current()
{
    static const RuntimeSettings *settings = nullptr;
    return settings;
}

// Two decimals give "9+,99"; zero or a negative count gives "9+,".
QString decimalsMask(int decimals)
{
    return QStringLiteral("9+,") + QString(qMax(decimals, 0), u'9');
}

} // namespace

const RuntimeSettings &runtimeSettings()
{
    static const InitialSettings initial;
    return current() ? *current() : initial;
}

// Only the pointer is kept, so the object must outlive its use here; passing null brings the
// initial values back.
void setRuntimeSettings(const RuntimeSettings *settings)
{
    current() = settings;
}

// The comparison is case-sensitive: "kg" gives 0.
int RuntimeSettings::amountDecimalsByUnit(const QString &unit) const
{
    if (unit == u"KG" || unit == u"M")
        return casasDecimaisQuantidade;
    return 0;
}

QString RuntimeSettings::amountDecimalsMask() const
{
    return decimalsMask(casasDecimaisQuantidade);
}

QString RuntimeSettings::valueDecimalsMask() const
{
    return decimalsMask(casasDecimaisValor);
}

QMap<Keyboard, QString> RuntimeSettings::keyboardKeysDefault()
{
    QMap<Keyboard, QString> keys;
    for (const Keyboard action : vn::enumValues<Keyboard>())
        keys.insert(action, vn::defaultKeyName(action));
    return keys;
}

std::optional<QString> RuntimeSettings::getKeyboardKeyName(Keyboard action) const
{
    const auto it = keyboardKeys.constFind(action);
    if (it == keyboardKeys.cend())
        return std::nullopt;
    return *it;
}

// A missing entry and an unrecognised name both fall through to the action's default; Key_unknown
// is left for a default that has no key either.
Qt::Key RuntimeSettings::getKeyboardKey(Keyboard action) const
{
    if (const auto name = getKeyboardKeyName(action)) {
        if (const auto key = vn::keyFromName(*name))
            return *key;
    }
    return vn::keyFromName(vn::defaultKeyName(action)).value_or(Qt::Key_unknown);
}

} // namespace vn
