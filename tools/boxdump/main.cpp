// boxdump: prints the live entries of a box file of the local store as JSON lines.

#include "shared/store/box_codec.h"
#include "shared/store/box_error.h"
#include "shared/store/box_index.h"
#include "shared/store/box_json.h"
#include "shared/store/file_lock.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <iostream>
#include <new>

namespace {

using Json = nlohmann::ordered_json;

constexpr const char *kUsage = R"(Usage: boxdump [--check] FILE
       boxdump --help

Prints the live entries of a box file of the local store, one JSON line each, in the box's key
order (integer keys ascending, then text keys):
  {"key":…,"type":<type code>,"value":…,"offset":<frame offset>,"length":<frame length>}
then one summary line:
  {"obsolete":<frames no longer live>,"recovered":true|false}

"recovered" is true when the file ends in a torn or damaged frame. Without --check, boxdump then
repairs the file as the terminal does when it opens the box: it cuts the file at the end of the
last good frame (only when it can take the box's lock, that is when no terminal has the box
open). With --check it only reports and never writes.

Values print as JSON: texts, numbers (reals always with a fraction), booleans, null, lists as
arrays, maps as objects (or {"map":[[key,value],…]} when the keys are not distinct texts), and
{"bytes":hex}, {"dateTime":…}, {"localDateTime":…}, {"bigInt":…}, {"box":…,"keys":[…]}. A record
prints as {"typeId":<id>,"raw":<hex of its payload>}; a value that cannot be decoded as
{"error":<why>,"raw":<hex of its bytes>}. Protected texts print as they are stored.

Lines are written as they are made: one value is held in memory at a time, beside the file.

Exit status: 0 done; 1 wrong use, the file cannot be read (or is not a regular file), or too
little memory; 2 a frame whose key cannot be
decoded (the terminal cannot open this box); 3 a damaged tail not repaired because the box is
open elsewhere.
)";

// Needs at least one byte, since the first one is the type code. Codes from kFirstRecordCode up
// are records: the type id is the distance from that code, and the raw hex leaves the code byte
// out. Other values go whole to the reader, code byte included. A value that fails to decode
// becomes an error object with all its bytes, so one bad value does not end the listing.
Json decode(QByteArrayView bytes, const vn::BoxAdapterRegistry &registry)
{
    const int code = quint8(bytes.at(0));
    if (code >= vn::BoxAdapterRegistry::kFirstRecordCode)
        return { { "typeId", code - vn::BoxAdapterRegistry::kFirstRecordCode },
            { "raw", vn::toHex(bytes.sliced(1)) } };
    try {
        vn::BoxReader reader(bytes, &registry);
        return vn::boxValueToJson(reader.readValue());
    } catch (const vn::Error &e) {
        return { { "error", e.text().toStdString() }, { "raw", vn::toHex(bytes) } };
    }
}

void print(const Json &line)
{
    // An indent of -1 keeps each value on one line. Bytes that are not valid UTF-8 are replaced in
    // the output, where the default handler would throw in the middle of the listing.
    std::cout << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

// Returns false only when the lock cannot be taken, which main reports as exit status 3; a failed
// open or resize throws instead. The lock sits beside the box with the last suffix replaced:
// /data/orders.box is guarded by /data/orders.lock.
bool repair(const QString &path, qint64 goodLength)
{
    const QFileInfo info(path);
    vn::FileLock lock;
    if (!lock.tryLock(
            info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".lock")))
        return false;
    QFile file(path);
    const bool cut = file.open(QIODevice::ReadWrite) && file.resize(goodLength);
    lock.release(true);
    if (!cut)
        throw vn::BoxError(QStringLiteral("cannot cut %1: %2").arg(path, file.errorString()));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    bool check = false;
    QString path;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--check")
            check = true;
        else if (path.isEmpty() && !arg.startsWith('-'))
            path = QString::fromLocal8Bit(arg);
        else {
            // Reached by an unknown option as well as by a second file name, since only one path
            // is accepted.
            std::cerr << kUsage;
            return 1;
        }
    }
    if (path.isEmpty()) {
        std::cerr << kUsage;
        return 1;
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::cerr << "boxdump: " << path.toStdString() << ": " << file.errorString().toStdString()
                  << '\n';
        return 1;
    }
    // A device that never ends (/dev/zero, a pipe) is not a box file.
    if (file.isSequential()) {
        std::cerr << "boxdump: " << path.toStdString() << ": not a regular file\n";
        return 1;
    }
    // Mapped, not read: the pages of a large box are only touched as its frames are scanned.
    const qint64 size = file.size();
    // An empty file cannot be mapped, so it keeps a null pointer and gives an empty view. Null is
    // an error only when the size is above zero.
    uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !mapped) {
        std::cerr << "boxdump: " << path.toStdString() << ": " << file.errorString().toStdString()
                  << '\n';
        return 1;
    }
    const QByteArrayView data(mapped, size);

    vn::BoxFrameScanner scanner(data);
    try {
        // First the live frames (the last one of each key), then one line each as it is decoded.
        vn::BoxIndex<QByteArrayView> index;
        // Frames are replayed in file order, so a later frame for a key replaces the earlier one
        // and a deletion drops it. The index holds views into the mapping rather than copies, so
        // the file must stay mapped until the last line is printed.
        vn::BoxFrame frame;
        try {
            while (scanner.next(frame)) {
                if (frame.isDeletion())
                    index.remove(frame.key);
                else
                    index.put(frame.key, { frame.value, frame.offset, frame.length });
            }
        } catch (const vn::Error &e) {
            // A key that cannot be decoded ends the run before any entry is printed and before any
            // repair. A torn tail does not come this way: the scan just ends and damaged() tells
            // of it afterwards.
            std::cerr << "boxdump: " << path.toStdString() << ": frame at offset "
                      << scanner.offset() << ": " << e.text().toStdString() << '\n';
            return 2;
        }
        const vn::BoxAdapterRegistry registry; // built-in types only: records print raw
        for (const vn::BoxKey &key : index.keys()) {
            const auto *entry = index.find(key);
            print({ { "key", vn::boxKeyToJson(key) }, { "type", quint8(entry->value.at(0)) },
                { "value", decode(entry->value, registry) }, { "offset", entry->offset },
                { "length", entry->length } });
        }
        print({ { "obsolete", index.obsoleteCount() }, { "recovered", scanner.damaged() } });
        std::cout.flush();
    } catch (const std::bad_alloc &) {
        // Memory may run out halfway through the listing. The lines already made are still written
        // out, but the summary line is then missing.
        std::cout.flush();
        std::cerr << "boxdump: " << path.toStdString() << ": not enough memory to list this box\n";
        return 1;
    }
    // The mapping and the read handle go before the repair, which opens the file again to shorten
    // it; Windows refuses to cut a file that is still mapped. From here on the scanner is asked
    // only for its offset and damaged flag.
    if (mapped)
        file.unmap(mapped);
    file.close();

    // The repair comes after the listing, so the entries are printed even when the cut fails or
    // the lock is taken. If the last good frame ends at byte 460 of a 500-byte file, the file is
    // cut to 460.
    if (scanner.damaged() && !check) {
        try {
            if (!repair(path, scanner.offset())) {
                std::cerr << "boxdump: " << path.toStdString()
                          << ": the box is open in another process; its damaged tail was not cut\n";
                return 3;
            }
        } catch (const vn::Error &e) {
            std::cerr << "boxdump: " << e.text().toStdString() << '\n';
            return 1;
        }
    }
    return 0;
}
