// The hash table the colour count is kept in: colours are split into a fixed number of
// partitions by the top bits of their hash, each partition a table of its own, so partitions can
// be added up apart and the entries' order does not depend on the thread count.
#pragma once

#include "workers/Prefetch.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nconv::quant {

// The partition count is fixed, not the thread count: the tables, and so the order of the
// entries, must not depend on how many threads filled them.
inline constexpr unsigned kPartitionBits = 2;
inline constexpr unsigned kPartitions = 1u << kPartitionBits;

inline std::uint32_t hashKey(std::uint32_t key) {
    return key * 0x9E3779B1u;
}

/// One partition of the colour count: an open-addressing table of colours, their pixel counts
/// and summed importance, that refuses to grow past its entry limit.
class PartitionTable {
public:
    explicit PartitionTable(std::size_t entryLimit) : m_entryLimit(entryLimit) {
        m_slots.assign(std::size_t{1} << m_tableBits, Slot{});
    }

    /// False when the table would need more entries than its limit.
    bool add(std::uint32_t key, std::uint32_t hash, std::uint32_t count, std::uint32_t importance) {
        std::size_t index = slotIndex(hash);
        const std::size_t mask = m_slots.size() - 1;
        for (;;) {
            Slot& slot = m_slots[index];
            if (slot.keyPlusOne == key + 1) {
                slot.count += count;
                slot.importance += importance;
                return true;
            }
            if (slot.keyPlusOne == 0) {
                break;
            }
            index = (index + 1) & mask;
        }
        if (m_used + 1 > m_entryLimit) {
            return false;
        }
        if ((m_used + 1) * 2 > m_slots.size()) {
            grow();
            index = slotIndex(hash);
            while (m_slots[index].keyPlusOne != 0) {
                index = (index + 1) & (m_slots.size() - 1);
            }
        }
        m_slots[index] = Slot{key + 1, count, importance};
        ++m_used;
        return true;
    }

    /// Starts loading the slot a colour of this hash would be looked up in first, so that a
    /// lookup a few pixels later does not wait on memory.
    void prefetch(std::uint32_t hash) const { quant::prefetch(m_slots.data() + slotIndex(hash)); }

    template <typename Visit>
    void forEach(Visit&& visit) const {
        for (const Slot& slot : m_slots) {
            if (slot.keyPlusOne != 0) {
                visit(slot.keyPlusOne - 1, slot.count, slot.importance);
            }
        }
    }

    [[nodiscard]] std::size_t size() const { return m_used; }

private:
    struct Slot {
        std::uint32_t keyPlusOne = 0;
        std::uint32_t count = 0;
        std::uint32_t importance = 0;
    };

    [[nodiscard]] std::size_t slotIndex(std::uint32_t hash) const {
        // The top bits chose the partition; the next ones spread colours within it.
        return (hash << kPartitionBits) >> (32 - m_tableBits);
    }

    void grow() {
        std::vector<Slot> old(std::size_t{1} << (m_tableBits + 1), Slot{});
        old.swap(m_slots);
        ++m_tableBits;
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.keyPlusOne == 0) {
                continue;
            }
            std::size_t index = slotIndex(hashKey(slot.keyPlusOne - 1));
            while (m_slots[index].keyPlusOne != 0) {
                index = (index + 1) & mask;
            }
            m_slots[index] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
    std::size_t m_entryLimit;
    static constexpr unsigned kInitialTableBits = 10;
    unsigned m_tableBits = kInitialTableBits;
};

} // namespace nconv::quant
