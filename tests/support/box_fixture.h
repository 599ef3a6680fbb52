#pragma once

#include "shared/store/box_json.h"
#include "shared/store/box_store.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace vn {

// Lets QCOMPARE print store values and keys in their JSON form.
inline char *toString(const BoxValue &value)
{
    return qstrdup(boxValueToJson(value).dump().c_str());
}
inline char *toString(const BoxKey &key)
{
    return qstrdup(boxKeyToJson(key).dump().c_str());
}

} // namespace vn

namespace vn::test {

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The text of the vn::Error that f throws, or "(no error)".
inline QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Error &e) {
        return e.text();
    }
    return QStringLiteral("(no error)");
}

// A store on a fresh temporary folder.
struct TempStore
{
    QTemporaryDir dir;
    BoxStore store;
    TempStore() { store.init(dir.path()); }
    QString path(const QString &fileName) const { return dir.filePath(fileName); }
};

} // namespace vn::test
