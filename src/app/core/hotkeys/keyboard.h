#pragma once

#include "app/core/enum_info.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <Qt>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

// The hot-key actions, in index order. `balanceWeigth` is spelled so: it is the name written to
// the hot-key file.
// clang-format off
#define VN_KEYBOARD(X)                                                                             \
    X(pdfViewer)                                                                                   \
    X(print) X(authorizeNfce) X(selectDiscount) X(selectPayments) X(changeCustomer)                \
        X(finishPayment) X(directFinish) X(confirmProductsAndContinue) X(cancelInvoice)            \
            X(itemTransfer) X(printing) X(exit) X(enter) X(defaultPrinting) X(openInvoices)        \
                X(waitInvoice) X(finishInvoice) X(clearProducts) X(confirmProducts) X(history)     \
                    X(createNew) X(tableJoin) X(balanceWeigth) X(reOpenInvoice)
// clang-format on

namespace vn {

VN_NAMED_ENUM(Keyboard, VN_KEYBOARD)

// The action's label: group, "-", description ("Faturar-Faturar"). The settings group actions by
// the part before the first "-".
QString label(Keyboard action);

// `Keyboard.key`: the short key text of button captions. "ENTER" for `enter`; otherwise the first
// three characters of the action's entry in runtimeSettings().keyboardKeys in upper case ("F12",
// "ESC"); "" when there is no entry (before the first login).
QString key(Keyboard action);

// `stringToLogicalKeyboardKey`: the 33 key names ("escape", "f1" to "f24", "delete", "enter",
// "space", "home", "end", "pageUp", "pageDown", "insert"), as written, with their keys.
const QList<std::pair<QString, Qt::Key>> &stringToLogicalKeyboardKey();

class KeyDispatcher;

// The default key name of an action ("f12", "escape", "enter").
QString defaultKeyName(Keyboard action);

// The key a key name stands for, letter case ignored ("F5", "PAGEUP"); none when the name is not in
// the table.
std::optional<Qt::Key> keyFromName(QStringView keyName);

// The current folder followed by config/atalhos.json.
QString hotKeyFilePath();

// The hot-key file's members that name an action and hold a known key name, in file order. A
// missing file is created empty (with its folder); an empty file counts as "{}". Content that is
// not a JSON object gives no member (logged). Other members are left out.
QList<std::pair<Keyboard, QString>> readHotKeyFile();

// The hot-key file at path as one JSON object, every member kept in file order (created empty when
// missing; content that is not an object counts as "{}", logged, and sets *notAnObject).
nlohmann::ordered_json readHotKeyObject(const QString &path, bool *notAnObject = nullptr);

using KeyHandler = std::function<void()>;

// One hot-key binding of a screen: the key, pressed alone without modifiers, runs the handler.
struct KeyBinding
{
    Keyboard action;
    Qt::Key key;
    KeyHandler handler;
};

// Full binding: every action in index order on its configured key (getKeyboardKey), bound to the
// screen's handler or, when it has none, to a handler that does nothing, so that the key does
// not reach the screens underneath.
QList<KeyBinding> fullKeyBindings(const QMap<Keyboard, KeyHandler> &handlers);

// Own-action binding: only the actions the screen handles, in index order.
QList<KeyBinding> ownActionKeyBindings(const QMap<Keyboard, KeyHandler> &handlers);

// Adds the bindings to the screen's dispatcher, in order, after any it already has:
//   vn::bindKeys(*KeyDispatcher::of(root), vn::fullKeyBindings(handlers));
void bindKeys(KeyDispatcher &dispatcher, const QList<KeyBinding> &bindings);

} // namespace vn
