#pragma once

#include "shared/store/box_codec.h"
#include "shared/store/box_error.h"
#include "shared/store/box_index.h"
#include "shared/store/file_lock.h"

#include <QCoro/QCoroTask>
#include <QFile>

#include <memory>

namespace vn {

class BoxStore;

// One open box: a file of frames, read once at opening and then answered from memory.
//
// Reads (get, keys, values) come from the in-memory index and never touch the file. Each write
// operation (put, putAll, remove, removeAll) first updates the index, so reads issued after it
// see the change, then appends all its frames to the file in one write and flushes it; its task
// completes when the bytes are in the file. A failed append puts the index back as it was.
//
// The file work of a box runs on the calling (event-loop) thread within the call that issues it,
// so operations reach the file in the order they are issued and compaction, clearing and closing
// always follow every earlier operation: the box's write queue is kept by that order itself.
//
// Compaction: after a write, when more than 60 frames are obsolete and they are more than 15 % of
// the live entries, the live frames are copied as raw bytes into the compaction file, which is
// flushed, synced to disk and renamed over the box file. A failed compaction is logged, leaves
// the box file and the index as they were, does not fail the write that triggered it (that
// write is already in the file) and is tried again at the next trigger.
//
// Every operation on a closed box fails with "Box has already been closed.".
class Box
{
public:
    ~Box();
    Box(const Box &) = delete;
    Box &operator=(const Box &) = delete;

    // The name in lower case, as the files are named.
    const QString &name() const { return m_name; }
    bool isOpen() const { return m_open; }
    QString filePath() const { return m_filePath; }

    // The value under the key, or defaultValue (null) when absent.
    BoxValue get(const BoxKey &key, const BoxValue &defaultValue = {}) const;
    bool containsKey(const BoxKey &key) const;
    qsizetype length() const;
    // In index order: integer keys ascending, then text keys by UTF-16 code units.
    QList<BoxKey> keys() const;
    QList<BoxValue> values() const;
    // The values as records of type T, in index order; a value of another kind throws BoxError.
    template<typename T> QList<T> valuesAs() const;
    qint64 highestIntegerKey() const;
    int obsoleteCount() const;

    QCoro::Task<void> put(BoxKey key, BoxValue value);
    QCoro::Task<void> putAll(QList<std::pair<BoxKey, BoxValue>> entries);
    // Deleting an absent key writes nothing.
    QCoro::Task<void> remove(BoxKey key);
    QCoro::Task<void> removeAll(QList<BoxKey> keys);
    // Empties the box and truncates its file; yields the number of entries removed.
    QCoro::Task<int> clear();
    // Compacts now, whatever the obsolete count (nothing to do when it is 0).
    QCoro::Task<void> compact();
    // Closes the files, lets the lock go and deletes the lock file; the store forgets the box.
    QCoro::Task<void> close();

private:
    friend class BoxStore;
    struct Change
    {
        BoxKey key;
        std::optional<BoxValue> value; // none: delete the key
    };
    using Index = BoxIndex<BoxValue>;

    Box(BoxStore *store, QString name, QString folder);
    void open();
    void settleFiles();
    void openHandles();
    void closeHandles();
    void load();
    void commit(QList<Change> changes);
    void append();
    void compactIfDue();
    void compactNow();
    void ensureOpen() const;
    // Closes the files without waiting for anything (the store goes away).
    void shutDown(bool removeLockFile);

    BoxStore *m_store;
    QString m_name;
    QString m_filePath;
    QString m_compactionPath;
    QString m_lockPath;
    QFile m_readFile;
    QFile m_writeFile;
    FileLock m_lock;
    Index m_index;
    BoxWriter m_writer;
    qint64 m_writeOffset = 0;
    bool m_open = false;
};

template<typename T> QList<T> Box::valuesAs() const
{
    ensureOpen();
    QList<T> result;
    result.reserve(m_index.size());
    for (const BoxKey &key : m_index.keys()) {
        const BoxValue &value = m_index.find(key)->value;
        const T *record = value.recordIf<T>();
        if (!record)
            throw BoxError(
                QStringLiteral("The box \"%1\" holds %2 under the key %3, not a %4.")
                    .arg(m_name, value.kindName(), key.toString(), boxRecordType<T>().name()));
        result.append(*record);
    }
    return result;
}

} // namespace vn
