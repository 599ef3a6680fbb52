#pragma once

#include "app/core/hotkeys/keyboard.h"
#include "app/core/storage/keys.h"
#include "shared/store/box_service.h"
#include "shared/store/box_value.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace vn {

// Reads and writes of the default box "defaultDb", each through a new SimpleBoxService.
//   vn::BoxValue v = co_await Memory1::read(Keys::updateDelay);
//   const qint64 delay = v.as<qint64>().value_or(45);     // a text there throws vn::BoxError
//   co_await Memory1::write(Keys::updateDelay, 30);
struct Memory1
{
    // The stored value, or null when the key is absent (or was written as null).
    static QCoro::Task<vn::BoxValue> read(Keys key);
    // Completes when the value is in the box file. Null is stored as a null value.
    static QCoro::Task<void> write(Keys key, vn::BoxValue value);
    // Deletes the key; an absent key writes nothing.
    static QCoro::Task<void> remove(Keys key);
};

// `Memory2`: the hot-key file config/atalhos.json under the current folder.
class Memory2
{
public:
    // Stores the key name for the action in the hot-key file, keeping every other member and its
    // place (a new member goes last). Does not touch runtimeSettings().keyboardKeys. A file whose
    // content is not a JSON object is first kept aside as <name>.broken-<yyyyMMdd-HHmmss> (logged,
    // and told to the notice below); when that fails nothing is written and it throws.
    static QCoro::Task<void> write(Keyboard action, QString keyName);

    // Told the path a broken hot-key file was kept under; start-up shows it in a snackbar.
    static void setBrokenFileNotice(std::function<void(const QString &keptAs)> notice);
};

// The service object of the default box: boxName() is always "defaultDb".
class SimpleBoxService : public vn::BoxService
{
public:
    SimpleBoxService();
    QCoro::Task<vn::BoxValue> readMethod(Keys key) const;
    QCoro::Task<void> writeMethod(Keys key, vn::BoxValue value) const;
    QCoro::Task<void> deleteMethod(Keys key) const;

private:
    static QCoro::Task<vn::BoxValue> read(SimpleBoxService self, Keys key);
    static QCoro::Task<void> write(SimpleBoxService self, Keys key, vn::BoxValue value);
    static QCoro::Task<void> remove(SimpleBoxService self, Keys key);
};

// The service object of a box of T records (registered with a record adapter, see
// vn::BoxRecordAdapter).
template<typename T> class TypedBoxService : public vn::BoxService
{
public:
    explicit TypedBoxService(QString boxName) : vn::BoxService(std::move(boxName)) { }

    // Every value of the box as T, in the box's key order; a value that is not a T throws.
    QCoro::Task<QList<T>> getAllItems() const { return allItems(*this); }
    // Empties the box and truncates its file.
    QCoro::Task<void> clear() const { return clearBox(*this); }

private:
    static QCoro::Task<QList<T>> allItems(TypedBoxService self)
    {
        const auto box = co_await self.openedBox();
        co_return box->template valuesAs<T>();
    }
    static QCoro::Task<void> clearBox(TypedBoxService self)
    {
        const auto box = co_await self.openedBox();
        co_await box->clear();
    }
};

// The offline boxes of record types. A record type names itself with a static typeName()
// (vn::NamedRecord): ProdutoGrupo::typeName() == "ProdutoGrupo" gives the box
// "produtoGrupo-offline" (file produtogrupo-offline.box).
struct SyncRepository
{
    template<vn::NamedRecord T> static TypedBoxService<T> boxByType()
    {
        return TypedBoxService<T>(offlineBoxName(T::typeName()));
    }
    // The type's name with its first character in lower case, followed by "-offline".
    static QString offlineBoxName(const QString &typeName);
};

// The folder of the box files: the application-support folder (QStandardPaths::AppDataLocation,
// so the application identity must be set first).
QString defaultStoreFolder();
// Initialises the process's store (vn::localStore()) on a folder; start-up calls it once, before
// anything reads or writes.
void initLocalStore(const QString &folder = defaultStoreFolder());

} // namespace vn
