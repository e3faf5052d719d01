// The fuzz input as a file read in parts: reads of 1 to 13 bytes by turns, so that parts end at
// every offset of the run-length data, the scanlines and the palette block.
#pragma once

#include "nconv/ByteSource.h"

#include <algorithm>
#include <cstring>

class PartSource final : public nconv::ByteSource {
public:
    explicit PartSource(std::span<const std::uint8_t> file) : m_file(file) {}

    [[nodiscard]] std::uint64_t size() const override { return m_file.size(); }

    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
        if (offset >= m_file.size()) {
            return 0;
        }
        m_turn = m_turn % 13 + 1;
        const std::size_t count = std::min({buffer.size(), m_file.size() - offset, m_turn});
        std::memcpy(buffer.data(), m_file.data() + offset, count);
        return count;
    }

private:
    std::span<const std::uint8_t> m_file;
    std::size_t m_turn = 0;
};
