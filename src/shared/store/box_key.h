#pragma once

#include <QHashFunctions>
#include <QString>

#include <concepts>

namespace vn {

// The key of a box entry: an integer or a text.
//
// A box file can hold integer keys from 0 to 4,294,967,295 and text keys of at most 255 bytes of
// UTF-8. A key outside those limits can be built and looked up (it is never found), but writing
// it (put or delete) fails with a BoxError before anything changes.
//
// Index order: integer keys first, ascending, then text keys by their UTF-16 code units. Text
// keys are compared exactly, letter case included.
class BoxKey
{
public:
    static constexpr qint64 kMaxInteger = 4294967295;
    static constexpr int kMaxTextBytes = 255;

    template<std::integral T>
    requires(!std::same_as<T, bool>) BoxKey(T number) : m_number(static_cast<qint64>(number)) { }
    BoxKey(QString text) : m_text(std::move(text)), m_isText(true) { }
    BoxKey(const char *) = delete;

    bool isText() const { return m_isText; }
    bool isInteger() const { return !m_isText; }
    qint64 integer() const { return m_number; }
    const QString &text() const { return m_text; }

    // The key as a log or error message shows it.
    QString toString() const { return m_isText ? m_text : QString::number(m_number); }

    friend bool operator==(const BoxKey &a, const BoxKey &b)
    {
        return a.m_isText == b.m_isText
            && (a.m_isText ? a.m_text == b.m_text : a.m_number == b.m_number);
    }
    friend bool operator<(const BoxKey &a, const BoxKey &b)
    {
        if (a.m_isText != b.m_isText)
            return b.m_isText;
        return a.m_isText ? a.m_text < b.m_text : a.m_number < b.m_number;
    }

private:
    QString m_text;
    qint64 m_number = 0;
    bool m_isText = false;
};

inline size_t qHash(const BoxKey &key, size_t seed = 0) noexcept
{
    // Qt's overloads, by their full names: an integer would convert back into a BoxKey here.
    return key.isText() ? ::qHash(key.text(), seed) : ::qHash(key.integer(), seed);
}

} // namespace vn
