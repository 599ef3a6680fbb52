// Runs a fuzz harness without libFuzzer, as the test suite does: every file named on the command
// line (a folder stands for the files in it), then inputs made from each of them: every prefix
// of a small file, and a fixed number of seeded mutations (bytes flipped, replaced, inserted,
// removed or repeated). The same inputs every run. A harness that crashes or aborts on an input
// ends this program; the name of the corpus file it came from is on the error output, and an input
// that aborts (a broken property, a failed assertion) is written to "crash-input" in the working
// folder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <random>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

constexpr int kMutationsPerSeed = 400;
constexpr qsizetype kLargestPrefixed = 2048;

QByteArray g_current;

void saveCurrent(int)
{
    // Only async-signal-safe calls: the input as it was when the harness aborted.
    const int out = ::open("crash-input", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
        [[maybe_unused]] const ssize_t written
            = ::write(out, g_current.constData(), std::size_t(g_current.size()));
        ::close(out);
    }
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

void run(const QByteArray &input)
{
    g_current = input;
    LLVMFuzzerTestOneInput(
        reinterpret_cast<const std::uint8_t *>(input.constData()), std::size_t(input.size()));
}

QByteArray mutated(QByteArray bytes, std::mt19937 &random)
{
    static const char interesting[]
        = { '\0', '\x01', '\x1e', '\x7f', '\x80', '\xff', '"', '{', '}', '[', ']', ',', ':', '0' };
    const auto below = [&random](qsizetype n) {
        return qsizetype(random() % std::uint32_t(n));
    };
    const int steps = 1 + int(random() % 4);
    for (int i = 0; i < steps; ++i) {
        const qsizetype at = bytes.isEmpty() ? 0 : below(bytes.size());
        switch (random() % 5) {
        case 0:
            if (!bytes.isEmpty())
                bytes[at] = char(bytes[at] ^ char(1 << below(8)));
            break;
        case 1:
            if (!bytes.isEmpty())
                bytes[at] = interesting[below(qsizetype(sizeof interesting))];
            break;
        case 2:
            bytes.insert(at, interesting[below(qsizetype(sizeof interesting))]);
            break;
        case 3:
            if (!bytes.isEmpty())
                bytes.remove(at, 1 + below(std::min<qsizetype>(8, bytes.size() - at)));
            break;
        default:
            if (!bytes.isEmpty())
                bytes.insert(
                    at, bytes.mid(at, 1 + below(std::min<qsizetype>(64, bytes.size() - at))));
        }
    }
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(path).isDir()) {
            const QDir dir(path);
            for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
                files.append(dir.filePath(name));
        } else {
            files.append(path);
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: %s FILE_OR_FOLDER...\n", argv[0]);
        return 2;
    }
    std::signal(SIGABRT, saveCurrent);
    std::mt19937 random(1);
    qint64 inputs = 0;
    for (const QString &path : std::as_const(files)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 2;
        }
        const QByteArray seed = file.readAll();
        std::fprintf(stderr, "%s\n", qPrintable(path));
        run(seed);
        ++inputs;
        if (seed.size() <= kLargestPrefixed) {
            for (qsizetype n = 0; n < seed.size(); ++n, ++inputs)
                run(seed.first(n));
        }
        for (int i = 0; i < kMutationsPerSeed; ++i, ++inputs)
            run(mutated(seed, random));
    }
    std::printf("%lld inputs from %lld seed files, no failure\n", inputs, qint64(files.size()));
    return 0;
}
