// The box engine beside SQLite (WAL, synchronous=NORMAL) and beside plain file work of the same
// bytes: opening a box of 10,000 entries, 10,000 single puts, one compaction.
// Targets: opening within 2x of reading the file and checking every frame's CRC (the part no
// decoder of checked frames avoids) and no slower than SQLite reading all rows into memory; puts
// and compaction no slower than SQLite. Reading the file whole is printed beside them, untargeted.

#include "shared/store/box_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace {

// The box, SQLite and plain file benchmarks all work on this count, so their times can be divided
// by one another without scaling.
constexpr int kEntryCount = 10000;

// Padded with zeros to five digits: 7 gives "Keys.entry00007". Up to 99,999 the keys have one
// length and sort in the order of their numbers.
QString keyOf(int i)
{
    return QStringLiteral("Keys.entry%1").arg(i, 5, 10, QLatin1Char('0'));
}

// The number is not padded, so the length grows with its digits: entry 9 has a value one character
// shorter than entry 10.
QString valueOf(int i)
{
    return QStringLiteral("value %1 of a setting, as long as a printer name or an address").arg(i);
}

// The box operations finish within the call; this takes their result.
template<typename T> T finish(QCoro::Task<T> task)
{
    // The task's outcome is carried out of a small coroutine through pointers to these two locals.
    // That holds because the coroutine has run to its end before the call returns; one that
    // suspended would leave both empty and reach the abort below.
    std::optional<T> result;
    std::exception_ptr error;
    // The lambda captures nothing and gets all it needs as parameters, which are kept in the
    // coroutine's own frame. An exception is caught here because the returned task is dropped, and
    // the exception would be lost with it.
    [](QCoro::Task<T> t, std::optional<T> *r, std::exception_ptr *e) -> QCoro::Task<void> {
        try {
            r->emplace(co_await std::move(t));
        } catch (...) {
            *e = std::current_exception();
        }
    }(std::move(task), &result, &error);
    // Looked at before the result: a task that threw leaves the result empty too, and would
    // otherwise end in the abort instead of reaching the caller as its exception.
    if (error)
        std::rethrow_exception(error);
    if (!result)
        std::abort(); // an operation suspended: not expected of the box engine
    return std::move(*result);
}

// std::optional cannot hold void, so the task is wrapped in one that returns 0 and handed to the
// template above. Exceptions pass through the wrapper and are thrown again there.
void finish(QCoro::Task<void> task)
{
    finish([](QCoro::Task<void> t) -> QCoro::Task<int> {
        co_await std::move(t);
        co_return 0;
    }(std::move(task)));
}

// Call it with the timer running: it pauses, closes the box and resumes, leaving the timer as the
// benchmark loop expects it. The close comes before the next iteration opens or rewrites the same
// file.
void closeUntimed(benchmark::State &state, vn::Box &box)
{
    state.PauseTiming();
    finish(box.close());
    state.ResumeTiming();
}

// A box file of `count` entries, written twice when `replaced` (half of its frames obsolete).
QByteArray boxFile(int count, bool replaced)
{
    vn::BoxAdapterRegistry registry;
    vn::BoxWriter writer(&registry);
    for (int round = 0; round < (replaced ? 2 : 1); ++round) {
        for (int i = 0; i < count; ++i) {
            // The round shifts the value: key 7 gets "value 7 ..." first and "value 8 ..." in the
            // second round, so the later frame is a real change. Rounds are written whole, which
            // puts the obsolete frames ahead of the live ones.
            const vn::BoxValue value(valueOf(i + round));
            writer.writeFrame(keyOf(i), &value);
        }
    }
    return writer.bytes().toByteArray();
}

// Replaces the file's whole content; the file is closed as f goes out of scope, so the bytes are
// there for whoever opens the path next. A short write aborts, since a measure over a partial file
// would mean nothing.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
}

// Takes the results of sqlite3_step as well as of the other calls, hence DONE and ROW beside OK.
// Call it straight after the call it checks: the message is that of the connection's latest error.
void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

// Serves new and existing files alike. The WAL mode stays with the database file, but synchronous
// belongs to the connection and has to be set at each opening. The caller closes the handle.
sqlite3 *openSqlite(const QString &path)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    check(sqlite3_exec(db,
              "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
              "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value TEXT)",
              nullptr, nullptr, nullptr),
        db);
    return db;
}

void sqlitePut(sqlite3 *db, sqlite3_stmt *put, const QByteArray &key, const QByteArray &value)
{
    // SQLITE_STATIC makes SQLite read the caller's bytes without copying them, so key and value
    // must live until the step is done. Temporaries passed by the caller do, as they last until
    // the call returns.
    sqlite3_bind_text(put, 1, key.constData(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(put, 2, value.constData(), int(value.size()), SQLITE_STATIC);
    check(sqlite3_step(put), db);
    // Without the reset the next binding on this statement would be refused.
    sqlite3_reset(put);
}

void fillSqlite(const QString &path, int rounds)
{
    sqlite3 *db = openSqlite(path);
    sqlite3_stmt *put = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv VALUES (?, ?)", -1, &put, nullptr), db);
    // One transaction around all the rows; otherwise each insert would commit on its own and the
    // preparation would take far longer.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < kEntryCount; ++i)
            sqlitePut(db, put, keyOf(i).toUtf8(), valueOf(i + round).toUtf8());
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    // Finalized first, as sqlite3_close refuses a connection that still has statements. Closing
    // the last connection also moves the WAL's content into the database file.
    sqlite3_finalize(put);
    sqlite3_close(db);
}

// Opening

void openBox(benchmark::State &state)
{
    QTemporaryDir dir;
    // The file is the box's name with ".box" added; under another name the store would not find
    // these entries. It is written once, and the iterations open the same file again.
    writeFile(dir.filePath(QStringLiteral("b.box")), boxFile(kEntryCount, false));
    vn::BoxStore store;
    store.init(dir.path());
    for (auto _ : state) {
        auto box = finish(store.openBox(QStringLiteral("b")));
        benchmark::DoNotOptimize(box->length());
        closeUntimed(state, *box);
    }
}

void openReadFileWhole(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.box"));
    writeFile(path, boxFile(kEntryCount, false));
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QByteArray bytes = f.readAll();
        benchmark::DoNotOptimize(bytes.data());
    }
}

// The part of an opening no decoder can avoid: reading the file and checking every frame's CRC.
void openReadAndCheckFrames(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.box"));
    writeFile(path, boxFile(kEntryCount, false));
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        // The scanner steps from frame to frame without building a box. The count is kept so that
        // the compiler cannot drop the loop.
        vn::BoxFrameScanner scanner(bytes);
        vn::BoxFrame frame;
        int frames = 0;
        while (scanner.next(frame))
            ++frames;
        benchmark::DoNotOptimize(frames);
    }
}

void openSqliteReadAll(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kv.db"));
    fillSqlite(path, 1);
    for (auto _ : state) {
        sqlite3 *db = openSqlite(path);
        sqlite3_stmt *all = nullptr;
        check(sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &all, nullptr), db);
        QHash<QString, QString> memory;
        // Room for all rows at once, so that growing the table does not add to SQLite's time.
        memory.reserve(kEntryCount);
        while (sqlite3_step(all) == SQLITE_ROW) {
            // SQLite's text pointers last until the next step, so the strings are copied out of
            // them here.
            memory.insert(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(all, 0)),
                    sqlite3_column_bytes(all, 0)),
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(all, 1)),
                    sqlite3_column_bytes(all, 1)));
        }
        sqlite3_finalize(all);
        sqlite3_close(db);
        benchmark::DoNotOptimize(memory.size());
    }
}

// Single puts

void putsBox(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // A new directory for each iteration, so the puts add 10,000 new keys instead of replacing
        // those of the iteration before.
        QTemporaryDir dir;
        vn::BoxStore store;
        store.init(dir.path());
        auto box = finish(store.openBox(QStringLiteral("p")));
        // Keys and values are made while the timer is paused, which keeps their formatting out of
        // the puts' time.
        QList<QString> keys, values;
        for (int i = 0; i < kEntryCount; ++i) {
            keys.append(keyOf(i));
            values.append(valueOf(i));
        }
        state.ResumeTiming();
        for (int i = 0; i < kEntryCount; ++i)
            finish(box->put(keys[i], values[i]));
        closeUntimed(state, *box);
    }
}

void putsSqlite(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        sqlite3 *db = openSqlite(dir.filePath(QStringLiteral("kv.db")));
        sqlite3_stmt *put = nullptr;
        check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv VALUES (?, ?)", -1, &put, nullptr),
            db);
        // Converted to UTF-8 ahead of the timed loop, as sqlitePut binds bytes.
        QList<QByteArray> keys, values;
        for (int i = 0; i < kEntryCount; ++i) {
            keys.append(keyOf(i).toUtf8());
            values.append(valueOf(i).toUtf8());
        }
        state.ResumeTiming();
        for (int i = 0; i < kEntryCount; ++i)
            sqlitePut(db, put, keys[i], values[i]); // one transaction each
        state.PauseTiming();
        sqlite3_finalize(put);
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

void putsPlainAppend(benchmark::State &state)
{
    vn::BoxAdapterRegistry registry;
    QList<QByteArray> frames;
    for (int i = 0; i < kEntryCount; ++i) {
        // A writer for each entry, so that its bytes are that one frame. The timed loop then
        // appends ready frames, with no encoding in it.
        vn::BoxWriter writer(&registry);
        const vn::BoxValue value(valueOf(i));
        writer.writeFrame(keyOf(i), &value);
        frames.append(writer.bytes().toByteArray());
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const int fd = ::open(QFile::encodeName(dir.filePath(QStringLiteral("a"))).constData(),
            O_WRONLY | O_CREAT | O_APPEND, 0600);
        state.ResumeTiming();
        for (const QByteArray &f : frames) {
            // Covers a failed open too: the descriptor is then -1 and the write returns -1, which
            // is not the frame's size.
            if (::write(fd, f.constData(), f.size()) != f.size())
                std::abort();
        }
        state.PauseTiming();
        ::close(fd);
        state.ResumeTiming();
    }
}

// Compaction of 10,000 live entries and 10,000 obsolete frames

void compactBox(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray file = boxFile(kEntryCount, true);
    vn::BoxStore store;
    store.init(dir.path());
    for (auto _ : state) {
        state.PauseTiming();
        // Written again for each iteration, because compacting leaves a file without obsolete
        // frames and a second run would have nothing to drop. Writing and opening are untimed.
        writeFile(dir.filePath(QStringLiteral("c.box")), file);
        auto box = finish(store.openBox(QStringLiteral("c")));
        state.ResumeTiming();
        finish(box->compact());
        closeUntimed(state, *box);
    }
}

void compactSqliteVacuum(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kv.db"));
    for (auto _ : state) {
        state.PauseTiming();
        // Starts from no database at all, its WAL files included; otherwise the last iteration's
        // rows would still be there. On the first iteration there is nothing to remove, and the
        // failure is ignored.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        fillSqlite(path, 1);
        sqlite3 *db = openSqlite(path);
        // Rewrites all 10,000 rows in a single transaction, each value one character longer. It
        // has ended by the time VACUUM runs, which SQLite refuses within an open transaction.
        check(
            sqlite3_exec(db, "UPDATE kv SET value = value || 'x'", nullptr, nullptr, nullptr), db);
        state.ResumeTiming();
        check(sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr), db);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

void compactPlainCopy(benchmark::State &state)
{
    // The same bytes as the live frames: copied, synced and renamed over the old file.
    QTemporaryDir dir;
    const QByteArray live = boxFile(kEntryCount, false);
    const QString path = dir.filePath(QStringLiteral("c.box"));
    const QString copy = dir.filePath(QStringLiteral("c.boxc"));
    for (auto _ : state) {
        state.PauseTiming();
        // The rename at the end of an iteration puts the copy in this file's place, so the longer
        // file has to be written anew.
        writeFile(path, boxFile(kEntryCount, true));
        state.ResumeTiming();
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        QFile out(copy);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        in.seek(in.size() - live.size());
        out.write(in.readAll());
        // QFile keeps written bytes in its own buffer; they must reach the system before fsync can
        // put them on the disk.
        out.flush();
        ::fsync(out.handle());
        out.close();
        in.close();
        // Both paths are in one directory, so the rename swaps the file in a single step.
        // std::rename replaces an existing target, which QFile::rename refuses to do.
        std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData());
    }
}

// Seconds per iteration of each benchmark, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Keyed by the benchmark's full name as the library reports it; a later run of the same name
    // replaces the earlier one.
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // The accumulated time is wall time over all iterations: 0.5 s over 100 of them is kept as
        // 0.005. The display unit set at registration plays no part.
        for (const Run &run : runs)
            seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    // 0.006 s against 0.004 s gives 1.5. A printed 0.00 means that one of the two did not run, as
    // when a filter left it out, not that the box was fast.
    double ratio(const std::string &a, const std::string &b) const
    {
        const auto x = seconds.find(a), y = seconds.find(b);
        return x == seconds.end() || y == seconds.end() ? 0 : x->second / y->second;
    }
};

} // namespace

// The library names a benchmark after its function, and main looks the times up by exactly these
// names. Options such as Iterations or UseRealTime add a suffix to the name, and the ratio would
// then come out as 0.
BENCHMARK(openBox)->Unit(benchmark::kMillisecond);
BENCHMARK(openReadFileWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(openReadAndCheckFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(openSqliteReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(putsBox)->Unit(benchmark::kMillisecond);
BENCHMARK(putsSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(putsPlainAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(compactBox)->Unit(benchmark::kMillisecond);
BENCHMARK(compactSqliteVacuum)->Unit(benchmark::kMillisecond);
BENCHMARK(compactPlainCopy)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // Passing the reporter puts it in place of the default console one; the ratios below can be
    // read once this call has returned.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratios (box / other; lower is better for the box):\n");
    // The targets are printed for the reader and not enforced: a missed one does not change the
    // exit code.
    std::printf(
        "  open:       box / read and check CRCs = %.2f (target <= 2), box / SQLite read all "
        "rows = %.2f (target <= 1), box / read file whole = %.2f\n",
        reporter.ratio("openBox", "openReadAndCheckFrames"),
        reporter.ratio("openBox", "openSqliteReadAll"),
        reporter.ratio("openBox", "openReadFileWhole"));
    std::printf("  puts:       box / SQLite = %.2f (target <= 1), box / plain append = %.2f\n",
        reporter.ratio("putsBox", "putsSqlite"), reporter.ratio("putsBox", "putsPlainAppend"));
    std::printf("  compaction: box / SQLite VACUUM = %.2f (target <= 1), box / plain copy = %.2f\n",
        reporter.ratio("compactBox", "compactSqliteVacuum"),
        reporter.ratio("compactBox", "compactPlainCopy"));
    benchmark::Shutdown();
    return 0;
}
