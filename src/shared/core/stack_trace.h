#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace vn {

// The return addresses of a thread's stack at one moment, innermost first, kept raw: naming them
// (which reads symbol tables) happens only when the trace is shown.
class StackTrace
{
public:
    StackTrace() = default;
    // The caller's stack, leaving out `skip` frames of its own besides this function's.
    static StackTrace capture(int skip = 0);

    bool isEmpty() const { return m_frames.empty(); }
    const std::vector<std::uintptr_t> &addresses() const { return m_frames; }
    // One line a frame: "#0 vn::Box::append() at box.cpp:312 in libvn_shared.so", as much of it
    // as the binaries tell.
    QStringList lines() const;
    QString text() const { return lines().join(u'\n'); }

private:
    std::vector<std::uintptr_t> m_frames;
};

// One address of this process named: function, source line and module, as far as known.
QString describeAddress(std::uintptr_t address);

// A module (the program or a shared library) loaded in this process.
struct LoadedModule
{
    QString path;
    QByteArray buildId; // hex; empty when the module carries none
    std::uintptr_t bias = 0; // where it is loaded: module addresses are relative to this
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
};

// Every module loaded now, the program first.
std::vector<LoadedModule> loadedModules();

} // namespace vn
