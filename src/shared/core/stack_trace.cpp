/*
 * Captures a stack as raw return addresses and turns them into readable lines later. capture()
 * only stores numbers; lines() hands each one to describeAddress(), which asks Boost for the
 * function and source line and searches loadedModules() for the module holding the address. On
 * Linux that list comes from walking the loader's program headers; elsewhere traces and module
 * lists are empty.
 */
#include "shared/core/stack_trace.h"

#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_LINUX)
#include <elf.h>
#include <execinfo.h>
#include <link.h>
#endif

#include <boost/stacktrace/frame.hpp>

#include <algorithm>

namespace vn {

StackTrace StackTrace::capture(int skip)
{
    StackTrace trace;
#if defined(Q_OS_LINUX)
    // A stack deeper than 64 frames loses its outermost ones.
    void *frames[64];
    const int count = backtrace(frames, 64);
    // Frame 0 is this function, hence the 1: a skip of 2 starts at frames[3]. A negative skip
    // counts as 0.
    for (int i = 1 + std::max(skip, 0); i < count; ++i)
        trace.m_frames.push_back(reinterpret_cast<std::uintptr_t>(frames[i]));
#else
    Q_UNUSED(skip);
#endif
    return trace;
}

QStringList StackTrace::lines() const
{
    QStringList out;
    for (std::size_t i = 0; i < m_frames.size(); ++i)
        out << QStringLiteral("#%1 ").arg(i) + describeAddress(m_frames[i]);
    return out;
}

QString describeAddress(std::uintptr_t address)
{
    // A return address points after its call: the call itself is one byte before.
    // An address read from the stack is named here.
    // NOLINTBEGIN(performance-no-int-to-ptr)
    const boost::stacktrace::frame frame(
        reinterpret_cast<boost::stacktrace::frame::native_frame_ptr_t>(address - 1));
    // NOLINTEND(performance-no-int-to-ptr)
    QString text = QString::fromStdString(frame.name());
    // The fallback shows the address as captured, not the one-less value used for the lookup.
    if (text.isEmpty())
        text = QStringLiteral("0x") + QString::number(address, 16);
    const std::string file = frame.source_file();
    if (!file.empty()) {
        text += QStringLiteral(" at ") + QFileInfo(QString::fromStdString(file)).fileName() + u':'
            + QString::number(frame.source_line());
    }
    for (const LoadedModule &module : loadedModules()) {
        if (address >= module.start && address < module.end) {
            text += QStringLiteral(" in ") + QFileInfo(module.path).fileName();
            break;
        }
    }
    return text;
}

#if defined(Q_OS_LINUX)

namespace {

QByteArray buildIdOf(const dl_phdr_info *info)
{
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_NOTE)
            continue;
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the loader gives the segment as an address.
        const char *at = reinterpret_cast<const char *>(info->dlpi_addr + segment.p_vaddr);
        const char *end = at + segment.p_memsz;
        while (at + sizeof(ElfW(Nhdr)) <= end) {
            const auto *note = reinterpret_cast<const ElfW(Nhdr) *>(at);
            const char *name = at + sizeof(ElfW(Nhdr));
            // Name and descriptor are each padded to 4 bytes: a size of 5 gives (5 + 3) & ~3 = 8,
            // while 4 stays 4.
            const char *desc = name + ((note->n_namesz + 3) & ~3U);
            // The size of 4 counts the terminating null, which the comparison covers too.
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4
                && std::equal(name, name + 4, "GNU")) {
                return QByteArray(desc, int(note->n_descsz)).toHex();
            }
            at = desc + ((note->n_descsz + 3) & ~3U);
        }
    }
    return {};
}

int addModule(dl_phdr_info *info, size_t, void *data)
{
    auto &modules = *static_cast<std::vector<LoadedModule> *>(data);
    LoadedModule module;
    module.path = QFile::decodeName(info->dlpi_name);
    // The loader reports the program first, with an empty name, so its path is taken from /proc. A
    // nameless module met once the list has entries stays without a path and is left out below.
    if (modules.empty() && module.path.isEmpty())
        module.path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    module.bias = info->dlpi_addr;
    bool first = true;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD)
            continue;
        const std::uintptr_t from = info->dlpi_addr + segment.p_vaddr;
        const std::uintptr_t to = from + segment.p_memsz;
        // The range runs from the lowest segment start to the highest end, gaps included:
        // 0x1000-0x2000 and 0x3000-0x4000 give 0x1000-0x4000.
        module.start = first ? from : std::min(module.start, from);
        module.end = first ? to : std::max(module.end, to);
        first = false;
    }
    module.buildId = buildIdOf(info);
    if (!first && !module.path.isEmpty())
        modules.push_back(std::move(module));
    // Zero lets dl_iterate_phdr go on; any other value would end the walk here.
    return 0;
}

} // namespace

std::vector<LoadedModule> loadedModules()
{
    std::vector<LoadedModule> modules;
    dl_iterate_phdr(&addModule, &modules);
    return modules;
}

#else

std::vector<LoadedModule> loadedModules()
{
    return {};
}

#endif

} // namespace vn
