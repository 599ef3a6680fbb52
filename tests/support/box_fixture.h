#pragma once

#include "shared/store/box_codec.h"
#include "shared/store/box_json.h"
#include "shared/store/box_store.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <csignal>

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

// A whole frame around key and value bytes: length first, CRC-32 last.
inline QByteArray frameOf(const QByteArray &keyAndValue)
{
    QByteArray f(4, 0);
    qToLittleEndian(quint32(keyAndValue.size() + 8), f.data());
    f += keyAndValue;
    QByteArray crc(4, 0);
    qToLittleEndian(boxChecksum(f), crc.data());
    return f + crc;
}

// While it lives, no file of this process grows past `bytes`: the next write beyond fails as on a
// full disk (the file-size limit, with the signal it raises ignored).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old {};
};

// A store on a fresh temporary folder.
struct TempStore
{
    QTemporaryDir dir;
    BoxStore store;
    TempStore() { store.init(dir.path()); }
    QString path(const QString &fileName) const { return dir.filePath(fileName); }
};

} // namespace vn::test
