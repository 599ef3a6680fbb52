#pragma once

#include "shared/store/box.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <memory>

namespace vn {

// The local store: named boxes kept as files in one folder, and the record adapters shared by
// all of them.
//
// Files of a box named N (always lower-cased, so "produtoGrupo-offline" and
// "produtogrupo-offline" are one box):
//   <folder>/<n>.box    the frames
//   <folder>/<n>.boxc   a compacted copy while a compaction runs (or after one was cut short)
//   <folder>/<n>.lock   locked (exclusively, without waiting) while the box is open
//
// Opening a box that is open returns the same box. Opening reads the whole file once: a torn or
// damaged tail is cut off ("Recovering corrupted box."); a compaction file left beside the box
// file is deleted, and one left alone becomes the box file ("Restoring compacted file."). A box
// open in another process cannot be opened.
class BoxStore
{
public:
    static constexpr auto kBoxExtension = ".box";
    static constexpr auto kCompactionExtension = ".boxc";
    static constexpr auto kLockExtension = ".lock";

    BoxStore();
    ~BoxStore();
    BoxStore(const BoxStore &) = delete;
    BoxStore &operator=(const BoxStore &) = delete;

    // Sets the folder of the box files (created on the first opening). Fails while boxes are open.
    void init(const QString &folder);
    bool isInitialised() const { return !m_folder.isEmpty(); }
    QString folder() const { return m_folder; }

    // See BoxRecordAdapter. Fails with "TypeId {id} not allowed." outside 0 to 223 and when an
    // adapter already has that type id.
    void registerAdapter(std::shared_ptr<const BoxRecordAdapter> adapter);
    const BoxAdapterRegistry &adapters() const { return m_adapters; }

    // Opens (or returns the open) box. Fails before init, for an empty name or one with a path
    // separator, when another process holds the box, and on a file that cannot be read or holds
    // a frame that cannot be decoded; a later call tries again from the start.
    QCoro::Task<std::shared_ptr<Box>> openBox(QString name);
    bool isBoxOpen(const QString &name) const;
    // Closes every open box.
    QCoro::Task<void> closeAll();

private:
    friend class Box;
    void forget(const QString &name) { m_open.remove(name); }

    QString m_folder;
    BoxAdapterRegistry m_adapters;
    QHash<QString, std::shared_ptr<Box>> m_open;
};

// The store of this process; start-up initialises it with the application-support folder.
BoxStore &localStore();

} // namespace vn
