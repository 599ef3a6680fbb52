// The hot-key file and the key names it may hold.
#include "app/core/hotkeys/keyboard.h"
#include "shared/core/vn_error.h"
#include "shared/json/json.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace vn {

namespace {

QList<std::pair<QString, Qt::Key>> buildKeyNames()
{
    QList<std::pair<QString, Qt::Key>> names {
        { QStringLiteral("escape"), Qt::Key_Escape },
    };
    // Qt numbers its function keys in one run, so i = 12 gives "f12" with Key_F1 + 11, which is
    // Key_F12.
    for (int i = 1; i <= 24; ++i)
        names.append({ u'f' + QString::number(i), Qt::Key(Qt::Key_F1 + i - 1) });
    // "enter" stands for Key_Return, the main key; Qt reports the keypad's as Key_Enter, which has
    // no name here.
    names.append({
        { QStringLiteral("delete"), Qt::Key_Delete },
        { QStringLiteral("enter"), Qt::Key_Return },
        { QStringLiteral("space"), Qt::Key_Space },
        { QStringLiteral("home"), Qt::Key_Home },
        { QStringLiteral("end"), Qt::Key_End },
        { QStringLiteral("pageUp"), Qt::Key_PageUp },
        { QStringLiteral("pageDown"), Qt::Key_PageDown },
        { QStringLiteral("insert"), Qt::Key_Insert },
    });
    return names;
}

// Reads the hot-key file as a JSON object, creating it empty when it is missing. Content that is
// not a JSON object reads as an empty object (logged, and *notAnObject set).
ordered_json readObject(const QString &path, bool *notAnObject = nullptr)
{
    QFile file(path);
    if (!file.exists()) {
        // Opening for writing is enough to create the file. It stays at zero bytes, which the next
        // call reads as an empty object through the isEmpty branch below.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly))
            throw vn::TechnicalError(u"Não foi possível criar o arquivo de atalhos " + path);
        file.close();
        return ordered_json::object();
    }
    if (!file.open(QIODevice::ReadOnly))
        throw vn::TechnicalError(u"Não foi possível ler o arquivo de atalhos " + path);
    const QByteArray text = file.readAll().trimmed();
    if (text.isEmpty())
        return ordered_json::object();
    // Stays empty when the limit error is caught, so that case takes the same path as text that is
    // not JSON.
    std::optional<ordered_json> parsed;
    try {
        parsed = vn::json::parseIfJson(text);
    } catch (const vn::JsonLimitError &) {
        // nested too deep, or a list too long, to be a hot-key file: not an object either
    }
    if (!parsed || !parsed->is_object()) {
        qDebug().noquote() << u"[Memory2]>> hot-key file is not a JSON object, ignored: " + path;
        // Set to true here and never cleared, so the caller must start it at false.
        if (notAnObject)
            *notAnObject = true;
        return ordered_json::object();
    }
    return std::move(*parsed);
}

} // namespace

const QList<std::pair<QString, Qt::Key>> &stringToLogicalKeyboardKey()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const auto names = buildKeyNames();
    return names;
}

std::optional<Qt::Key> keyFromName(QStringView keyName)
{
    for (const auto &[name, key] : stringToLogicalKeyboardKey()) {
        if (keyName.compare(name, Qt::CaseInsensitive) == 0)
            return key;
    }
    return std::nullopt;
}

QString hotKeyFilePath()
{
    // Follows the process's current folder at the time of the call: changing that folder later
    // changes the file in use.
    return QDir::currentPath() + QStringLiteral("/config/atalhos.json");
}

ordered_json readHotKeyObject(const QString &path, bool *notAnObject)
{
    return readObject(path, notAnObject);
}

QList<std::pair<Keyboard, QString>> readHotKeyFile()
{
    const ordered_json object = readObject(hotKeyFilePath());
    QList<std::pair<Keyboard, QString>> members;
    for (const auto &[name, value] : object.items()) {
        // The action name must match in letter case but the key name need not: "print": "F2" is
        // kept, while "Print": "f2" is skipped.
        const auto action = enumFromName<Keyboard>(QString::fromStdString(name));
        if (!action || !value.is_string())
            continue;
        const QString keyName = QString::fromStdString(value.get<std::string>());
        if (!keyFromName(keyName))
            continue;
        // The key name is passed on as the file spells it, so a caller comparing names must ignore
        // letter case.
        members.append({ *action, keyName });
    }
    return members;
}

} // namespace vn
