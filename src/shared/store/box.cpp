/*
 * Serves a keyed collection from memory and records each change as a frame appended to a file.
 * Opening takes the lock, decides which file is current, opens separate read and write handles and
 * replays the frames into the index. Puts and removals all go through commit(), which encodes
 * frames into m_writer, updates the index, appends the bytes and may then compact. The frame
 * offsets in the index and m_writeOffset have to match the file at all times, because compaction
 * copies frames by those offsets and new frames start at m_writeOffset.
 */
#include "shared/store/box.h"

#include "shared/store/box_store.h"
#include "shared/store/owner_only.h"

#include <QDebug>
#include <QDir>

#include <algorithm>
#include <filesystem>

namespace vn {

namespace {

constexpr int kCompactionMinObsolete = 60;
constexpr double kCompactionMinRatio = 0.15;
constexpr qsizetype kCopyBufferSize = 64000;

QString fileError(const QString &what, const QFile &file)
{
    return QStringLiteral("%1 %2: %3").arg(what, file.fileName(), file.errorString());
}

// Writes all of `bytes`, going on after a short write: the write after it fails with the system's
// reason ("No space left on device"), which a single short write leaves unset.
bool writeAll(QFile &file, QByteArrayView bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.data() + done, bytes.size() - done);
        // A write that accepts no bytes counts as a failure, since the loop would otherwise never
        // end.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Copies byte ranges of a file through one 64,000-byte read buffer.
class RangeReader
{
public:
    explicit RangeReader(QFile &file) : m_file(file), m_buffer(kCopyBufferSize, Qt::Uninitialized)
    { }

    // Appends bytes [offset, offset + length) of the file to out; false when the file ends first.
    bool copy(qint64 offset, qint64 length, QByteArray &out)
    {
        while (length > 0) {
            // The buffer holds bytes [m_start, m_start + m_filled), and a range may cross its end.
            // With 64,000 bytes held from 0, a range at 63,990 of length 30 takes 10 bytes,
            // refills from 64,000 and takes the other 20.
            if (offset < m_start || offset >= m_start + m_filled) {
                if (!m_file.seek(offset))
                    return false;
                m_start = offset;
                // The buffer is this reader's own: read() fills it in place.
                m_filled = m_file.read(
                    m_buffer.data(), m_buffer.size()); // clazy:exclude=detaching-member
                if (m_filled <= 0)
                    return false;
            }
            const qint64 n = std::min(length, m_start + m_filled - offset);
            out.append(m_buffer.constData() + (offset - m_start), n);
            offset += n;
            length -= n;
        }
        return true;
    }

private:
    QFile &m_file;
    QByteArray m_buffer;
    // m_filled starts at 0, so the window is empty and the first copy() has to read.
    qint64 m_start = 0;
    qint64 m_filled = 0;
};

} // namespace

// Only sets up the paths and the writer; open() touches the files. The paths use m_name because
// name has been moved from by then, which relies on m_name being declared before them.
Box::Box(BoxStore *store, QString name, QString folder)
    : m_store(store),
      m_name(std::move(name)),
      m_filePath(folder + u'/' + m_name + QLatin1String(BoxStore::kBoxExtension)),
      m_compactionPath(folder + u'/' + m_name + QLatin1String(BoxStore::kCompactionExtension)),
      m_lockPath(folder + u'/' + m_name + QLatin1String(BoxStore::kLockExtension)),
      m_writer(&store->adapters())
{ }

Box::~Box()
{
    shutDown(false);
}

// Opening

void Box::open()
{
    // The lock comes first, so that no other process is using the files we are about to settle.
    if (!m_lock.tryLock(m_lockPath))
        throw BoxError(QStringLiteral("The box \"%1\" is open in another process.").arg(m_name));
    try {
        settleFiles();
        openHandles();
        load();
    } catch (...) {
        // The handles are closed before the lock is let go, so another process cannot get in while
        // they are open. The index may be partly loaded and is dropped; m_open is still false.
        closeHandles();
        m_lock.release(true);
        m_index.clear();
        throw;
    }
    m_open = true;
}

void Box::settleFiles()
{
    // If both files exist, the rename that ends a compaction never happened: the copy may be
    // incomplete, so the box file wins. A compaction file alone is taken as the box, and with
    // neither an empty box file is created.
    const bool boxExists = QFile::exists(m_filePath);
    const bool compactionExists = QFile::exists(m_compactionPath);
    if (boxExists && compactionExists) {
        if (!QFile::remove(m_compactionPath))
            throw BoxError(QStringLiteral("Cannot delete %1.").arg(m_compactionPath));
    } else if (compactionExists) {
        qDebug().noquote() << QStringLiteral("Restoring compacted file.");
        std::error_code error;
        std::filesystem::rename(
            m_compactionPath.toStdU16String(), m_filePath.toStdU16String(), error);
        if (error)
            throw BoxError(QStringLiteral("Cannot restore %1: %2")
                               .arg(m_compactionPath, QString::fromStdString(error.message())));
    } else if (!boxExists) {
        QFile file(m_filePath);
        if (!file.open(QIODevice::WriteOnly, kOwnerOnlyFile))
            throw BoxError(fileError(QStringLiteral("Cannot create"), file));
    }
}

void Box::openHandles()
{
    m_readFile.setFileName(m_filePath);
    // ReadWrite keeps the existing contents, whereas WriteOnly alone would truncate the file.
    m_writeFile.setFileName(m_filePath);
    if (!m_readFile.open(QIODevice::ReadOnly))
        throw BoxError(fileError(QStringLiteral("Cannot open"), m_readFile));
    // Unbuffered: every append is one write to the operating system.
    if (!m_writeFile.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw BoxError(fileError(QStringLiteral("Cannot open"), m_writeFile));
    m_writeOffset = m_writeFile.size();
}

void Box::closeHandles()
{
    m_readFile.close();
    m_writeFile.close();
}

// Replays the frames in file order, so the last frame of a key decides: put a, put b, delete a
// leaves only b.
void Box::load()
{
    QByteArray data(m_writeOffset, Qt::Uninitialized);
    if (!m_readFile.seek(0) || m_readFile.read(data.data(), data.size()) != data.size())
        throw BoxError(fileError(QStringLiteral("Cannot read"), m_readFile));

    const BoxAdapterRegistry &adapters = m_store->adapters();
    m_index.reserve(data.size() / 64); // a guess at the entry count: fewer rehashes
    BoxFrameScanner scanner(data);
    BoxFrame frame;
    while (scanner.next(frame)) {
        if (frame.isDeletion()) {
            m_index.remove(frame.key);
        } else {
            BoxReader reader(frame.value, &adapters);
            m_index.put(frame.key, { reader.readValue(), frame.offset, frame.length });
        }
    }
    // Everything from the damaged frame on is cut off, and the entries before it are kept. Frames
    // appended behind the damage would be out of reach at the next opening, as scanning stops
    // there.
    if (scanner.damaged()) {
        qDebug().noquote() << QStringLiteral("Recovering corrupted box.");
        if (!m_writeFile.resize(scanner.offset()))
            throw BoxError(fileError(QStringLiteral("Cannot truncate"), m_writeFile));
        m_writeOffset = scanner.offset();
    }
    m_writeFile.seek(m_writeOffset);
}

// Reading

void Box::ensureOpen() const
{
    if (!m_open)
        throw BoxError(QStringLiteral("Box has already been closed."));
}

BoxValue Box::get(const BoxKey &key, const BoxValue &defaultValue) const
{
    ensureOpen();
    const Index::Entry *entry = m_index.find(key);
    // A stored null is returned as null; the default stands in only for a missing key.
    return entry ? entry->value : defaultValue;
}

bool Box::containsKey(const BoxKey &key) const
{
    ensureOpen();
    return m_index.contains(key);
}

qsizetype Box::length() const
{
    ensureOpen();
    return m_index.size();
}

QList<BoxKey> Box::keys() const
{
    ensureOpen();
    return m_index.keys();
}

QList<BoxValue> Box::values() const
{
    ensureOpen();
    QList<BoxValue> result;
    result.reserve(m_index.size());
    // find() cannot return null here, as the keys come from the same index and nothing changes it
    // in between.
    for (const BoxKey &key : m_index.keys())
        result.append(m_index.find(key)->value);
    return result;
}

qint64 Box::highestIntegerKey() const
{
    ensureOpen();
    return m_index.highestIntegerKey();
}

int Box::obsoleteCount() const
{
    ensureOpen();
    return m_index.obsoleteCount();
}

// Writing

QCoro::Task<void> Box::put(BoxKey key, BoxValue value)
{
    // QCoro tasks start at once and nothing is awaited here, so commit() has ended before the
    // caller gets the task. An exception is kept in the task and rethrown when it is awaited.
    commit({ Change { std::move(key), std::move(value) } });
    co_return;
}

QCoro::Task<void> Box::putAll(QList<std::pair<BoxKey, BoxValue>> entries)
{
    QList<Change> changes;
    changes.reserve(entries.size());
    for (auto &[key, value] : entries)
        changes.append({ std::move(key), std::move(value) });
    // One commit() for the whole list makes it all or nothing.
    commit(std::move(changes));
    co_return;
}

QCoro::Task<void> Box::remove(BoxKey key)
{
    // std::nullopt asks for deletion; a BoxValue holding null would be stored as a value.
    commit({ Change { std::move(key), std::nullopt } });
    co_return;
}

QCoro::Task<void> Box::removeAll(QList<BoxKey> keys)
{
    QList<Change> changes;
    changes.reserve(keys.size());
    for (BoxKey &key : keys)
        changes.append({ std::move(key), std::nullopt });
    commit(std::move(changes));
    co_return;
}

void Box::commit(QList<Change> changes)
{
    ensureOpen();
    struct Applied
    {
        BoxKey key;
        std::optional<Index::Entry> previous;
    };
    QList<Applied> applied;
    const int obsoleteBefore = m_index.obsoleteCount();
    const qint64 highestBefore = m_index.highestIntegerKey();
    const auto rollBack = [&] {
        // Undone newest first, for keys given twice. If k held 1 and the batch put 2 and then 3,
        // the saved entries are 1 and 2; restoring 2 and then 1 ends at the original value.
        for (auto it = applied.rbegin(); it != applied.rend(); ++it)
            m_index.restore(it->key, std::move(it->previous));
        m_index.setCounters(obsoleteBefore, highestBefore);
        m_writer.clear();
    };

    // Each frame goes into the buffer and into the index at once, so that a key given twice is
    // handled as two frames in a row.
    m_writer.clear();
    try {
        for (Change &change : changes) {
            // The index already reflects earlier changes of this batch, so removing the same key
            // twice writes one deletion frame.
            if (!change.value && !m_index.contains(change.key))
                continue;
            // The place the frame will have once append() writes the buffer at m_writeOffset: with
            // 500 bytes in the file, a first frame of 40 bytes gets 500 and the next one 540.
            const qint64 offset = m_writeOffset + m_writer.size();
            const quint32 length
                = m_writer.writeFrame(change.key, change.value ? &*change.value : nullptr);
            // The value is moved into the index only after writeFrame() has encoded it.
            applied.append({ change.key,
                change.value ? m_index.put(change.key, { std::move(*change.value), offset, length })
                             : m_index.remove(change.key) });
        }
        if (applied.isEmpty())
            return;
        append();
    } catch (...) {
        rollBack();
        throw;
    }
    m_writer.clear();
    // Outside the try block, because the frames are in the file by now and a compaction problem
    // must not roll the index back.
    compactIfDue();
}

void Box::append()
{
    const QByteArrayView bytes = m_writer.bytes();
    // The seek is needed after a compaction, which reopens the write handle at position 0.
    const bool written = (m_writeFile.pos() == m_writeOffset || m_writeFile.seek(m_writeOffset))
        && writeAll(m_writeFile, bytes) && m_writeFile.flush();
    if (!written) {
        // The message is built first, as the resize and seek below could change the file's error
        // string.
        const QString error = fileError(QStringLiteral("Cannot write"), m_writeFile);
        // Whatever part of the frames reached the file is cut off again.
        m_writeFile.resize(m_writeOffset);
        m_writeFile.seek(m_writeOffset);
        throw BoxError(error);
    }
    // Advanced only on success, so after a failure the next append starts at the same offset.
    m_writeOffset += bytes.size();
}

// Compaction

void Box::compactIfDue()
{
    const int obsolete = m_index.obsoleteCount();
    const qsizetype live = m_index.size();
    // Both limits must be exceeded. With 100 live entries the count decides, and 61 obsolete
    // frames are enough; with 1,000 the ratio decides, and it takes 151.
    if (obsolete <= kCompactionMinObsolete || (live > 0 && obsolete <= kCompactionMinRatio * live))
        return;
    try {
        compactNow();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[Box]>> compaction of \"%1\" failed, tried again "
                                               "at the next write: %2")
                                    .arg(m_name, QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> Box::compact()
{
    ensureOpen();
    compactNow();
    co_return;
}

void Box::compactNow()
{
    if (m_index.obsoleteCount() == 0)
        return;

    // These pointers stay valid only while no entry is added to or removed from the index.
    QList<Index::Entry *> live;
    live.reserve(m_index.size());
    // The entries take their new offsets below, through these pointers.
    QHash<BoxKey, Index::Entry> &entries = m_index.entries();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        live.append(&it.value());
    // File order lets the reader move forward and serve neighbouring frames from one buffer fill.
    // The new offsets are later assigned in this same order.
    std::sort(live.begin(), live.end(),
        [](const Index::Entry *a, const Index::Entry *b) { return a->offset < b->offset; });

    QFile out(m_compactionPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnlyFile))
        throw BoxError(fileError(QStringLiteral("Could not compact box: cannot open"), out));
    RangeReader reader(m_readFile);
    QByteArray pending;
    pending.reserve(2 * kCopyBufferSize);
    const auto flushPending = [&] {
        if (!writeAll(out, pending))
            throw BoxError(fileError(QStringLiteral("Could not compact box: cannot write"), out));
        pending.clear();
    };
    for (const Index::Entry *entry : live) {
        if (!reader.copy(entry->offset, entry->length, pending))
            throw BoxError(QStringLiteral("Could not compact box: Unexpected EOF."));
        if (pending.size() >= kCopyBufferSize)
            flushPending();
    }
    // Writes the remainder below the threshold; with no live entries the compacted file is simply
    // empty.
    flushPending();
    // On the disk before it replaces the box file, so a power cut cannot leave an empty box.
    if (!syncToDisk(out))
        throw BoxError(fileError(QStringLiteral("Could not compact box: cannot sync"), out));
    out.close();

    // Some systems refuse to replace a file that is open, and on others the old handles would go
    // on using the replaced file.
    closeHandles();
    std::error_code error;
    std::filesystem::rename(m_compactionPath.toStdU16String(), m_filePath.toStdU16String(), error);
    openHandles(); // the old file when the rename failed, the compacted one otherwise
    // Thrown only after reopening, so the box stays usable, and before the index changes, so its
    // offsets still fit the old file.
    if (error)
        throw BoxError(QStringLiteral("Could not compact box: cannot rename %1: %2")
                           .arg(m_compactionPath, QString::fromStdString(error.message())));

    // Frames of 40, 30 and 50 bytes, once at 0, 90 and 200, now lie at 0, 40 and 70.
    qint64 offset = 0;
    for (Index::Entry *entry : live) {
        entry->offset = offset;
        offset += entry->length;
    }
    m_index.resetObsolete();
}

// Clearing and closing

QCoro::Task<int> Box::clear()
{
    ensureOpen();
    // The file is emptied before the index, so a failed truncation leaves the entries in memory.
    if (!m_writeFile.resize(0) || !m_writeFile.seek(0))
        throw BoxError(fileError(QStringLiteral("Cannot truncate"), m_writeFile));
    m_writeOffset = 0;
    const int removed = static_cast<int>(m_index.size());
    m_index.clear();
    co_return removed;
}

QCoro::Task<void> Box::close()
{
    ensureOpen();
    // Copied to locals because shutDown() clears m_store, and forget() may destroy this box, after
    // which no member may be used.
    BoxStore *store = m_store;
    const QString name = m_name;
    shutDown(true);
    // Last: the store may hold the last reference to this box.
    if (store)
        store->forget(name);
    co_return;
}

// Can run twice: the destructor calls it again after close().
void Box::shutDown(bool removeLockFile)
{
    m_open = false;
    m_store = nullptr;
    closeHandles();
    m_lock.release(removeLockFile);
    m_index.clear();
}

} // namespace vn
