#pragma once

// What the fuzz harnesses share: the input as Qt bytes, and a check that stops the run when a
// property of the code under test does not hold (libFuzzer and the replay driver both report the
// abort with the input that caused it).

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vn::fuzz {

inline QByteArray bytesOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline void check(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

} // namespace vn::fuzz
