/*
 * Writes a small text file when a fatal signal ends the process, and turns such files into
 * tracking reports later. installCrashHandler fills static buffers (path, release, module lines)
 * beforehand, because allocating inside a signal handler can deadlock. An uncaught exception
 * passes through onTerminate, which stores its message and lets the abort signal bring in the same
 * handler. readCrashReport parses the lines back and, when the running program is the same build,
 * replaces the raw stack text with frames named from their addresses.
 */
#include "shared/tracking/crash_handler.h"

#include "shared/core/stack_trace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#endif

namespace vn {

namespace {

const QString kSuffix = QStringLiteral(".crash");

QString signalName(int number)
{
#if defined(Q_OS_UNIX)
    switch (number) {
    case SIGSEGV:
        return QStringLiteral("SIGSEGV");
    case SIGABRT:
        return QStringLiteral("SIGABRT");
    case SIGFPE:
        return QStringLiteral("SIGFPE");
    case SIGILL:
        return QStringLiteral("SIGILL");
    case SIGBUS:
        return QStringLiteral("SIGBUS");
    }
#endif
    // Numbers without a case above still get a readable name, such as "signal 31".
    return QStringLiteral("signal %1").arg(number);
}

#if defined(Q_OS_UNIX)

// g_previous uses the same order, so an index from signalIndex() is good for both arrays.
constexpr int kSignals[] = { SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS };
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// Fixed buffers, filled before the signal handler reads them. copyText() cuts whatever does not
// fit.
char g_path[4096];
char g_release[256];
char g_message[1024];
struct sigaction g_previous[kSignalCount];
// Set by the first fatal signal, so that another one raised while the file is being written does
// not open and empty it again.
volatile sig_atomic_t g_crashing = 0;
bool g_installed = false;
std::terminate_handler g_previousTerminate = nullptr;
void *g_altStack = nullptr;
constexpr size_t kAltStackSize = 64 * 1024;

// The modules loaded at installation, for the handler to place each frame in one of them without
// calling the loader. Their lines ("module=<index> <build id> <path>") are written beforehand.
constexpr int kMaxModules = 512;
// A module owns the addresses from start up to, but not including, end. Frames are recorded minus
// bias, which makes them independent of where the module was loaded: with bias 0x7f0000000000,
// address 0x7f0000001234 is written as 0x1234.
struct ModuleSpan
{
    std::uintptr_t bias;
    std::uintptr_t start;
    std::uintptr_t end;
};
ModuleSpan g_modules[kMaxModules];
int g_moduleCount = 0;
char g_moduleLines[128 * 1024];

// Copies at most size - 1 bytes, which leaves room for the ending zero, so size must be at least
// 1. The cut goes by bytes and may split a UTF-8 character.
void copyText(char *target, size_t size, const QByteArray &text)
{
    const size_t n = std::min(size - 1, size_t(text.size()));
    std::memcpy(target, text.constData(), n);
    target[n] = '\0';
}

void writeAll(int fd, const char *data, size_t size)
{
    // write() may take only part of the data or be interrupted by a signal (EINTR), so the loop
    // goes on from where it stopped. Any other error ends it, and the file is then just shorter.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= size_t(n);
    }
}

void writeText(int fd, const char *text)
{
    writeAll(fd, text, std::strlen(text));
}

// Fills the buffer from its end backwards, since printf may not be called in a signal handler: -42
// stores '2', then '4', then '-'.
void writeNumber(int fd, long long value)
{
    char digits[24];
    int i = sizeof(digits);
    const bool negative = value < 0;
    // Negated as unsigned, because the smallest long long has no positive counterpart in its own
    // type.
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value)
                                    : static_cast<unsigned long long>(value);
    do {
        digits[--i] = char('0' + v % 10);
        v /= 10;
    } while (v != 0 && i > 1);
    if (negative)
        digits[--i] = '-';
    writeAll(fd, digits + i, sizeof(digits) - size_t(i));
}

void writeHex(int fd, std::uintptr_t value)
{
    // Two digits for each byte plus "0x", which is 18 characters for a 64-bit address. The loop
    // stops at index 2 to keep room for the prefix.
    char digits[2 + 2 * sizeof(value)];
    int i = sizeof(digits);
    do {
        digits[--i] = "0123456789abcdef"[value % 16];
        value /= 16;
    } while (value != 0 && i > 2);
    digits[--i] = 'x';
    digits[--i] = '0';
    writeAll(fd, digits + i, sizeof(digits) - size_t(i));
}

// "frame=<module index> <address relative to the module>", or "frame=- <address>" outside the
// modules known at installation (a plug-in loaded later).
void writeFrame(int fd, std::uintptr_t address)
{
    writeText(fd, "frame=");
    for (int m = 0; m < g_moduleCount; ++m) {
        if (address >= g_modules[m].start && address < g_modules[m].end) {
            writeNumber(fd, m);
            writeText(fd, " ");
            writeHex(fd, address - g_modules[m].bias);
            writeText(fd, "\n");
            return;
        }
    }
    writeText(fd, "- ");
    writeHex(fd, address);
    writeText(fd, "\n");
}

// Writes the key lines first and the "stack:" section last, because the reader takes all that
// follows "stack:" as stack text. It uses plain system calls instead of QFile, which allocates.
void writeCrashFile(int signalNumber)
{
    const int fd = ::open(g_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    writeText(fd, "signal=");
    writeNumber(fd, signalNumber);
    writeText(fd, "\ntime=");
    // Milliseconds since the epoch: 12 s and 345,000,000 ns give 12 * 1000 + 345 = 12345.
    writeNumber(fd, static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
    writeText(fd, "\nrelease=");
    writeText(fd, g_release);
    // Set only by onTerminate(), so a plain signal such as a bad memory access leaves this line
    // out.
    if (g_message[0]) {
        writeText(fd, "\nmessage=");
        writeText(fd, g_message);
    }
    writeText(fd, "\n");
    writeText(fd, g_moduleLines);
    void *frames[64];
    // Innermost frame first, starting inside the handler itself. Beyond 64 frames the outermost
    // callers are missing.
    const int count = backtrace(frames, 64);
    for (int i = 0; i < count; ++i)
        writeFrame(fd, reinterpret_cast<std::uintptr_t>(frames[i]));
    // What the C library can tell at once, for a reader with no matching build at hand.
    writeText(fd, "stack:\n");
    if (count > 0)
        backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
}

void recordModules()
{
    QByteArray lines;
    g_moduleCount = 0;
    for (const LoadedModule &module : loadedModules()) {
        // The path comes last because it may contain spaces. A newline in it would end the line
        // early, so it becomes a space.
        const QByteArray line = "module=" + QByteArray::number(g_moduleCount) + ' '
            + (module.buildId.isEmpty() ? QByteArray("-") : module.buildId) + ' '
            + QFile::encodeName(module.path).replace('\n', ' ') + '\n';
        // Checked before either the table or the text grows, so both stop at the same module and
        // each index in a frame line has its module line. The >= keeps a byte for the ending zero.
        if (g_moduleCount == kMaxModules
            || lines.size() + line.size() >= int(sizeof(g_moduleLines)))
            break;
        g_modules[g_moduleCount++] = { module.bias, module.start, module.end };
        lines += line;
    }
    copyText(g_moduleLines, sizeof(g_moduleLines), lines);
}

int signalIndex(int signalNumber)
{
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == signalNumber)
            return i;
    return -1;
}

extern "C" void onFatalSignal(int signalNumber)
{
    if (!g_crashing) {
        g_crashing = 1;
        writeCrashFile(signalNumber);
    }
    // Hand the signal to whoever had it before (by default: end the process) once this returns.
    const int i = signalIndex(signalNumber);
    // An ignored signal would be discarded when raised again, and the program would run on after a
    // crash, so SIG_IGN gives way to the default action.
    if (i >= 0 && g_previous[i].sa_handler != SIG_IGN)
        sigaction(signalNumber, &g_previous[i], nullptr);
    else
        signal(signalNumber, SIG_DFL);
    // The signal is blocked while its own handler runs, so it stays pending and arrives under the
    // action set above when this function returns.
    raise(signalNumber);
}

// Runs as ordinary code, not in a signal handler, so it may allocate. It only prepares g_message:
// the file is written when the abort that normally follows raises SIGABRT.
[[noreturn]] void onTerminate()
{
    if (const std::exception_ptr error = std::current_exception()) {
        const ExceptionDescription d = describeException(error);
        QString text = QStringLiteral("uncaught %1: %2").arg(d.type, stripUrlQueries(d.value));
        // The file holds one line for each key, so a message of several lines has to become one.
        text.replace(u'\n', u' ').replace(u'\r', u' ');
        copyText(g_message, sizeof(g_message), text.toUtf8());
    }
    if (g_previousTerminate)
        g_previousTerminate();
    // A terminate handler must not return, so this covers a previous one that does.
    std::abort();
}

#endif // Q_OS_UNIX

} // namespace

// Once installed, a further call returns true and keeps the first folder and release. An empty
// folder, or one that cannot be created, gives false. The buffers are filled before the signal
// actions are set, because from then on a crash may read them at any moment.
bool installCrashHandler(const QString &folder, const QString &release)
{
#if defined(Q_OS_UNIX)
    if (g_installed || folder.isEmpty() || !QDir().mkpath(folder))
        return g_installed;
    // The process id and the time keep the names of different runs apart. The file itself appears
    // only when writeCrashFile() opens it.
    const QString path = QDir(folder).filePath(QStringLiteral("crash-%1-%2")
                                                   .arg(QCoreApplication::applicationPid())
                                                   .arg(QDateTime::currentMSecsSinceEpoch())
        + kSuffix);
    copyText(g_path, sizeof(g_path), QFile::encodeName(path));
    QByteArray releaseText = release.toUtf8();
    releaseText.replace('\n', ' ');
    copyText(g_release, sizeof(g_release), releaseText);
    g_message[0] = '\0';
    g_crashing = 0;

    // backtrace() loads its unwinder on first use, which allocates: do it now, not in the handler.
    void *warmUp[2];
    backtrace(warmUp, 2);
    recordModules();

    // A stack of its own, so that a stack overflow can still be reported.
    stack_t current {};
    // An alternate stack that is already in place is left alone. g_altStack then stays null, and
    // uninstallCrashHandler() does not switch off a stack it does not own.
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        g_altStack = std::malloc(kAltStackSize);
        stack_t ours {};
        ours.ss_sp = g_altStack;
        ours.ss_size = kAltStackSize;
        sigaltstack(&ours, nullptr);
    }

    struct sigaction action
    {
    };
    action.sa_handler = onFatalSignal;
    // Without SA_ONSTACK the handler would run on the overflowed stack and fail at once.
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // The old actions are kept for the handler, which passes the signal on, and for
    // uninstallCrashHandler().
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
    g_previousTerminate = std::set_terminate(onTerminate);
    g_installed = true;
    return true;
#else
    // Windows (an unhandled-exception filter) is not built yet.
    Q_UNUSED(folder);
    Q_UNUSED(release);
    return false;
#endif
}

void uninstallCrashHandler()
{
#if defined(Q_OS_UNIX)
    if (!g_installed)
        return;
    // The signal actions go back before the alternate stack is freed, so that onFatalSignal cannot
    // start on released memory.
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    std::set_terminate(g_previousTerminate);
    g_previousTerminate = nullptr;
    if (g_altStack) {
        stack_t off {};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        std::free(g_altStack);
        g_altStack = nullptr;
    }
    g_installed = false;
#endif
}

// Lists the crash files oldest first: QDir::Time sorts the newest first, and Reversed turns that
// round.
QStringList crashReportFiles(const QString &folder)
{
    QStringList files;
    // QDir would take an empty path as the current directory.
    if (folder.isEmpty())
        return files;
    const QFileInfoList entries
        = QDir(folder).entryInfoList({ u'*' + kSuffix }, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &entry : entries)
        files << entry.absoluteFilePath();
    return files;
}

namespace {

struct RecordedModule
{
    QByteArray buildId; // "-": none
    QString path;
};

struct RecordedFrame
{
    int module = -1; // -1: outside every recorded module
    std::uintptr_t address = 0; // relative to the module, or absolute
};

// The frames of a crash named in this process, when the crashed program is this very build (the
// same build id): each module is found again by its build id wherever it is loaded now. None when
// the program was another build, whose addresses would name the wrong code.
QStringList nameFrames(const QList<RecordedModule> &modules, const QList<RecordedFrame> &frames)
{
    const std::vector<LoadedModule> current = loadedModules();
    // The first module decides for the whole file. A build id of "-" means none was recorded, so
    // it proves no match.
    if (modules.isEmpty() || current.empty() || modules.first().buildId == "-"
        || modules.first().buildId != current.front().buildId)
        return {};
    QStringList named;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const RecordedFrame &frame = frames.at(i);
        QString text;
        if (frame.module >= 0 && frame.module < modules.size()) {
            const RecordedModule &recorded = modules.at(frame.module);
            const auto now = std::find_if(current.begin(), current.end(),
                [&recorded](const LoadedModule &m) { return m.buildId == recorded.buildId; });
            // A library may differ although the program is the same. Its frames then keep the file
            // name and offset, such as "libfoo.so+0x1f40". Otherwise the recorded offset is added
            // to the present bias: 0x1234 in a module now at 0x5500000000 is looked up as
            // 0x5500001234.
            if (recorded.buildId != "-" && now != current.end())
                text = describeAddress(now->bias + frame.address);
            else
                text = QFileInfo(recorded.path).fileName() + QStringLiteral("+0x")
                    + QString::number(frame.address, 16);
        } else {
            text = QStringLiteral("0x") + QString::number(frame.address, 16);
        }
        named << QStringLiteral("#%1 ").arg(i) + text;
    }
    return named;
}

} // namespace

// Yields nothing when the file cannot be opened or has no readable signal number. Lines with an
// unknown key are skipped, and the order of the keys before "stack:" does not matter, except among
// the module lines.
std::optional<TrackingReport> readCrashReport(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A crash file is small; anything beyond this is not ours.
    const QList<QByteArray> lines = file.read(256 * 1024).split('\n');
    std::optional<int> signalNumber;
    qint64 timeMs = 0;
    TrackingReport report = TrackingReport::create(TrackingLevel::Fatal, QStringLiteral("crash"));
    QString message;
    QList<RecordedModule> modules;
    QList<RecordedFrame> frames;
    bool inStack = false;
    for (const QByteArray &line : lines) {
        // After "stack:" even a line that looks like a key belongs to the stack.
        if (inStack) {
            if (!line.isEmpty())
                report.stack << QString::fromUtf8(line);
        } else if (line == "stack:") {
            inStack = true;
        } else if (line.startsWith("signal=")) {
            bool ok = false;
            const int n = line.mid(7).toInt(&ok);
            if (ok)
                signalNumber = n;
        } else if (line.startsWith("time=")) {
            timeMs = line.mid(5).toLongLong();
        } else if (line.startsWith("release=")) {
            report.release = QString::fromUtf8(line.mid(8));
        } else if (line.startsWith("message=")) {
            message = QString::fromUtf8(line.mid(8));
        } else if (line.startsWith("module=")) {
            // "module=<index> <build id> <path>", the indexes in order
            const QList<QByteArray> parts = line.mid(7).split(' ');
            // Frames refer to modules by position in the list, so a line whose index is not the
            // next one is dropped. A path with spaces is joined again: "0 ab12 /opt/my app/x"
            // splits into four parts, and the last two give "/opt/my app/x".
            if (parts.size() >= 3 && parts.at(0).toInt() == modules.size())
                modules.append(
                    { parts.at(1), QFile::decodeName(line.mid(7).split(' ').mid(2).join(' ')) });
        } else if (line.startsWith("frame=")) {
            const QList<QByteArray> parts = line.mid(6).split(' ');
            // Stays false unless there are exactly two parts and the second is hexadecimal after
            // its "0x", and the line is then dropped. "3 0x1a2b" gives module 3 and address
            // 0x1a2b.
            bool ok = false;
            const std::uintptr_t address
                = parts.size() == 2 ? parts.at(1).mid(2).toULongLong(&ok, 16) : 0;
            if (ok)
                frames.append({ parts.at(0) == "-" ? -1 : parts.at(0).toInt(), address });
        }
    }
    // An empty list, from another build or a file without frames, leaves the C library's text in
    // place.
    if (const QStringList named = nameFrames(modules, frames); !named.isEmpty())
        report.stack = named;
    if (!signalNumber)
        return std::nullopt;
    // Without a usable time, the timestamp from create() stays as it is.
    if (timeMs > 0)
        report.timestamp
            = QDateTime::fromMSecsSinceEpoch(timeMs, Qt::UTC).toString(Qt::ISODateWithMs);
    report.exceptionType = signalName(*signalNumber);
    // For example "Fatal signal SIGSEGV (11)" on Linux, followed by the exception text if there is
    // one.
    report.exceptionValue
        = QStringLiteral("Fatal signal %1 (%2)").arg(report.exceptionType).arg(*signalNumber);
    if (!message.isEmpty())
        report.exceptionValue += QStringLiteral(": ") + message;
    return report;
}

} // namespace vn
