/*
 * Carries settings between callers and two places: the default box and the hot-key file. Memory1
 * makes a SimpleBoxService per call, whose methods wait for the opened box and then read, put or
 * remove under the key's stored name. Memory2 bypasses the box and rewrites the whole JSON file
 * for one changed action. initLocalStore has to run before the box is used.
 */
#include "app/core/storage/memory.h"

#include "shared/core/vn_error.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

using nlohmann::ordered_json;

namespace vn {

QCoro::Task<vn::BoxValue> Memory1::read(Keys key)
{
    SimpleBoxService service;
    co_return co_await service.readMethod(key);
}

QCoro::Task<void> Memory1::write(Keys key, vn::BoxValue value)
{
    SimpleBoxService service;
    co_await service.writeMethod(key, std::move(value));
}

QCoro::Task<void> Memory1::remove(Keys key)
{
    SimpleBoxService service;
    co_await service.deleteMethod(key);
}

namespace {

// Empty until setBrokenFileNotice is called, so the caller tests it before use.
std::function<void(const QString &)> &brokenFileNotice()
{
    static std::function<void(const QString &)> notice;
    return notice;
}

// Renames the file to <name>.broken-<timestamp> (with "-2", "-3"... when taken); the new path.
QString keepAside(const QString &path)
{
    const QString stamped = path + QStringLiteral(".broken-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stamped;
    // exists() follows links and is false for a dangling one, hence the separate link test. With
    // the stamped name taken, the next tries end in "-2", then "-3".
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = stamped + u'-' + QString::number(n);
    if (!QFile::rename(path, target))
        throw vn::TechnicalError(u"Não foi possível guardar o arquivo de atalhos inválido " + path);
    return target;
}

} // namespace

void Memory2::setBrokenFileNotice(std::function<void(const QString &keptAs)> notice)
{
    brokenFileNotice() = std::move(notice);
}

// Nothing is awaited here; the co_return at the end makes this a coroutine, so a thrown error
// reaches the caller through the task.
QCoro::Task<void> Memory2::write(Keyboard action, QString keyName)
{
    const QString path = vn::hotKeyFilePath();
    bool broken = false;
    ordered_json object = vn::readHotKeyObject(path, &broken);
    if (broken) {
        // Must come before the save: keepAside throws when the rename fails, which leaves the
        // invalid file in place instead of overwriting it.
        const QString keptAs = keepAside(path);
        qWarning().noquote() << u"[Memory2]>> hot-key file was not a JSON object, kept as "
                + keptAs;
        if (const auto &notice = brokenFileNotice())
            notice(keptAs);
    }
    // An ordered_json keeps insertion order: an existing member is replaced where it stands, a new
    // one is appended.
    object[vn::enumName(action).toStdString()] = keyName.toStdString();

    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write keeps the old content.
    QSaveFile file(path);
    // Compact output on one line; the replace handler substitutes invalid UTF-8, where the default
    // one would throw.
    const std::string text = object.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) < 0
        || !file.commit())
        throw vn::TechnicalError(u"Não foi possível gravar o arquivo de atalhos " + path);
    co_return;
}

SimpleBoxService::SimpleBoxService() : vn::BoxService(QStringLiteral("defaultDb")) { }

// Not a coroutine itself: it hands a copy of the service to the static one, whose frame keeps it,
// so this object may go before the task ends.
QCoro::Task<vn::BoxValue> SimpleBoxService::readMethod(Keys key) const
{
    return read(*this, key);
}

QCoro::Task<void> SimpleBoxService::writeMethod(Keys key, vn::BoxValue value) const
{
    return write(*this, key, std::move(value));
}

QCoro::Task<void> SimpleBoxService::deleteMethod(Keys key) const
{
    return remove(*this, key);
}

QCoro::Task<vn::BoxValue> SimpleBoxService::read(SimpleBoxService self, Keys key)
{
    const auto box = co_await self.openedBox();
    co_return box->get(vn::storedKey(key));
}

QCoro::Task<void> SimpleBoxService::write(SimpleBoxService self, Keys key, vn::BoxValue value)
{
    const auto box = co_await self.openedBox();
    co_await box->put(vn::storedKey(key), std::move(value));
}

QCoro::Task<void> SimpleBoxService::remove(SimpleBoxService self, Keys key)
{
    const auto box = co_await self.openedBox();
    co_await box->remove(vn::storedKey(key));
}

QString SyncRepository::offlineBoxName(const QString &typeName)
{
    return typeName.left(1).toLower() + typeName.mid(1) + QStringLiteral("-offline");
}

QString defaultStoreFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void initLocalStore(const QString &folder)
{
    localStore().init(folder);
}

} // namespace vn
