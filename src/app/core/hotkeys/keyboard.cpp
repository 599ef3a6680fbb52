/*
 * Holds the label and default key of each hot-key action and turns a screen's handlers into key
 * bindings. The fixed texts come from a table indexed by the action, while the keys in use come
 * from runtimeSettings(). A screen builds its list with one of the two binding functions and hands
 * it to bindKeys, so keys are read when the list is built and a later change in the settings needs
 * a new list.
 */
#include "app/core/hotkeys/keyboard.h"

#include "app/core/navigation/key_dispatcher.h"
#include "app/core/storage/runtime_settings.h"
#include "shared/core/vn_error.h"
#include "shared/json/json.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace vn {

namespace {

struct ActionInfo
{
    const char16_t *label;
    const char16_t *defaultKey;
};

// Indexed by Keyboard.
constexpr ActionInfo kActions[] = {
    { u"Nfce-Visualizar PDF", u"f3" },
    { u"Nfce-Imprimir", u"f2" },
    { u"Nfce-autorizar NFCe", u"f1" },
    { u"Faturar-Selecionar Descontos", u"f9" },
    { u"Faturar-Selecionar Pagamentos", u"f12" },
    { u"Faturar-Alterar Cliente", u"f11" },
    { u"Faturar-Faturar", u"f1" },
    { u"Orçamento-Finalizar e Faturar", u"f5" },
    { u"Orçamento-Confirmar e Continuar", u"f2" },
    { u"Orçamento-cancelar orçamento", u"f12" },
    { u"Orçamento-transferir itens", u"f11" },
    { u"Orçamento-impressão", u"f7" },
    { u"x-sair", u"escape" },
    { u"x-confirmar", u"enter" },
    { u"Orçamento-térmica", u"f6" },
    { u"Orçamento-estacionados", u"f9" },
    { u"Orçamento-estacionar", u"f8" },
    { u"Orçamento-finalizar orçamento", u"f4" },
    { u"Orçamento-limpar produtos", u"f3" },
    { u"Orçamento-confirmar produtos", u"f1" },
    { u"Geral-histórico", u"f1" },
    { u"Geral-criar ficha/comanda", u"f2" },
    { u"Geral-juntar mesas", u"f3" },
    { u"Balanca-Capturar Peso balança", u"f1" },
    { u"Orçamento-reabrir orçamento", u"f10" },
};
// Catches a missing or extra row, but not two rows swapped: a new action needs its row at the same
// position as in VN_KEYBOARD.
static_assert(int(std::size(kActions)) == vn::enumCount<Keyboard>());

const ActionInfo &info(Keyboard action)
{
    return kActions[int(action)];
}

} // namespace

QString label(Keyboard action)
{
    return QString::fromUtf16(info(action).label);
}

QString key(Keyboard action)
{
    // Answered before the settings are asked, so this caption is there even when no keys are
    // loaded.
    if (action == Keyboard::enter)
        return QStringLiteral("ENTER");
    const auto name = runtimeSettings().getKeyboardKeyName(action);
    if (!name)
        return QString();
    // "escape" becomes "ESC" and "f12" becomes "F12"; "pageUp" and "pageDown" both become "PAG".
    return name->left(3).toUpper();
}

QString defaultKeyName(Keyboard action)
{
    return QString::fromUtf16(info(action).defaultKey);
}

namespace {

QList<KeyBinding> bindings(const QMap<Keyboard, KeyHandler> &handlers, bool everyAction)
{
    QList<KeyBinding> list;
    // Walking the enumeration rather than the map visits actions without a handler too, which
    // everyAction needs.
    for (const Keyboard action : enumValues<Keyboard>()) {
        const auto handler = handlers.constFind(action);
        if (handler != handlers.cend())
            list.append({ action, runtimeSettings().getKeyboardKey(action), *handler });
        else if (everyAction)
            list.append({ action, runtimeSettings().getKeyboardKey(action), [] {
                         } });
    }
    return list;
}

} // namespace

QList<KeyBinding> fullKeyBindings(const QMap<Keyboard, KeyHandler> &handlers)
{
    return bindings(handlers, true);
}

QList<KeyBinding> ownActionKeyBindings(const QMap<Keyboard, KeyHandler> &handlers)
{
    return bindings(handlers, false);
}

void bindKeys(KeyDispatcher &dispatcher, const QList<KeyBinding> &bindings)
{
    for (const KeyBinding &binding : bindings)
        dispatcher.bind(binding.key, binding.handler);
}

} // namespace vn
