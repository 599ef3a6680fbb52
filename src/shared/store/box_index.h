#pragma once

#include "shared/store/box_key.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <optional>

namespace vn {

// The in-memory index of a box: every live key with its value and the place of its frame, and
// the count of frames in the file that no longer hold a live entry. V is the value kept per key
// (decoded values in a Box; what boxdump prints in the tool).
template<typename V> class BoxIndex
{
public:
    struct Entry
    {
        V value;
        qint64 offset = 0;
        quint32 length = 0;
    };

    const Entry *find(const BoxKey &key) const
    {
        const auto it = m_entries.constFind(key);
        return it == m_entries.cend() ? nullptr : &it.value();
    }
    bool contains(const BoxKey &key) const { return m_entries.contains(key); }
    qsizetype size() const { return m_entries.size(); }
    int obsoleteCount() const { return m_obsolete; }
    qint64 highestIntegerKey() const { return m_highestInteger; }

    // Applies a frame that puts the key; returns the entry it replaced, which became obsolete.
    std::optional<Entry> put(const BoxKey &key, Entry entry)
    {
        if (key.isInteger() && key.integer() > m_highestInteger)
            m_highestInteger = key.integer();
        const qsizetype before = m_entries.size();
        Entry &slot = m_entries[key]; // one lookup, whether the key is new or not
        if (m_entries.size() != before) {
            slot = std::move(entry);
            m_orderValid = false;
            return std::nullopt;
        }
        ++m_obsolete;
        return std::exchange(slot, std::move(entry));
    }

    // Room for about this many keys.
    void reserve(qsizetype count) { m_entries.reserve(count); }

    // Applies a deletion frame; returns the entry it removed, which became obsolete.
    std::optional<Entry> remove(const BoxKey &key)
    {
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            return std::nullopt;
        ++m_obsolete;
        Entry removed = std::move(it.value());
        m_entries.erase(it);
        m_orderValid = false;
        return removed;
    }

    // Puts back what an applied frame replaced (nothing: the key was absent). The counters are
    // restored separately, with setCounters.
    void restore(const BoxKey &key, std::optional<Entry> previous)
    {
        if (previous)
            m_entries.insert(key, std::move(*previous));
        else
            m_entries.remove(key);
        m_orderValid = false;
    }
    void setCounters(int obsolete, qint64 highestInteger)
    {
        m_obsolete = obsolete;
        m_highestInteger = highestInteger;
    }
    void resetObsolete() { m_obsolete = 0; }

    void clear()
    {
        m_entries.clear();
        m_order.clear();
        m_orderValid = true;
        m_obsolete = 0;
        m_highestInteger = -1;
    }

    // The keys in index order: integer keys ascending, then text keys by UTF-16 code units.
    const QList<BoxKey> &keys() const
    {
        if (!m_orderValid) {
            QList<BoxKey> order = m_entries.keys();
            std::sort(order.begin(), order.end());
            m_order = std::move(order);
            m_orderValid = true;
        }
        return m_order;
    }

    // For compaction, which moves frames: the entries themselves, in no particular order.
    QHash<BoxKey, Entry> &entries() { return m_entries; }
    const QHash<BoxKey, Entry> &entries() const { return m_entries; }

private:
    QHash<BoxKey, Entry> m_entries;
    mutable QList<BoxKey> m_order;
    mutable bool m_orderValid = true;
    int m_obsolete = 0;
    qint64 m_highestInteger = -1;
};

} // namespace vn
