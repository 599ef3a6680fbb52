// The hot-key file reader: the bytes as the content of config/atalhos.json in the working folder,
// read as the whole object and as the actions with their keys. Every action read names a key the
// key table knows.
#include "app/core/hotkeys/keyboard.h"
#include "fuzz_support.h"
#include "shared/core/vn_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vn;

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::check(folder().isValid(), "a temporary folder");
    QDir::setCurrent(folder().path());
    QDir().mkpath(QStringLiteral("config"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QFile file(hotKeyFilePath());
    fuzz::check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the hot-key file opens");
    file.write(fuzz::bytesOf(data, size));
    file.close();
    try {
        const nlohmann::ordered_json object = readHotKeyObject(hotKeyFilePath());
        fuzz::check(object.is_object(), "the file reads as one object");
        for (const auto &[action, keyName] : readHotKeyFile())
            fuzz::check(keyFromName(keyName).has_value(), "an action read has a known key");
    } catch (const Error &) { }
    return 0;
}
