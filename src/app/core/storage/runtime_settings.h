#pragma once

#include "app/core/hotkeys/keyboard.h"

#include <QMap>
#include <QString>

#include <optional>

namespace vn {

// The settings that core code reads at the moment it uses them: the decimals of amounts, the
// product-search wait and the hot keys. They are fields of the application's settings notifier
// (GlobalNotifier, which login and the settings fill); core reads them through runtimeSettings()
// and never reaches up to the notifier itself.
class RuntimeSettings
{
public:
    // Action to key name, from the hot-key file or defaulted (initializeKeyboardKeys).
    QMap<Keyboard, QString> keyboardKeys;
    int casasDecimaisValor = 2;
    int casasDecimaisQuantidade = 2;
    // Default delay of every VDebouncer, in milliseconds.
    int tempoEsperaPesquisaProduto = 500;

    // casasDecimaisQuantidade for the units "KG" and "M" (exactly so), otherwise 0.
    int amountDecimalsByUnit(const QString &unit) const;
    // "9+," followed by one "9" per quantity decimal (input-mask syntax: "9" a digit, "+" repeats).
    QString amountDecimalsMask() const;
    // The same with one "9" per money decimal.
    QString valueDecimalsMask() const;

    // Each of the 25 actions with its default key name.
    static QMap<Keyboard, QString> keyboardKeysDefault();
    // The action's entry of keyboardKeys, or none.
    std::optional<QString> getKeyboardKeyName(Keyboard action) const;
    // The key of the action: its keyboardKeys entry, or else its default name, looked up in the
    // key-name table.
    Qt::Key getKeyboardKey(Keyboard action) const;

protected:
    RuntimeSettings() = default;
    ~RuntimeSettings() = default;
    RuntimeSettings(const RuntimeSettings &) = default;
    RuntimeSettings &operator=(const RuntimeSettings &) = default;
};

// The settings in use: those set with setRuntimeSettings (the application's notifier registers
// itself when it is made); before that, the initial values.
const RuntimeSettings &runtimeSettings();
void setRuntimeSettings(const RuntimeSettings *settings);

} // namespace vn
