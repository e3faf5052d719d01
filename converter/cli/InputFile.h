// A file the converter reads, a part at a time, so that it is never held whole beside its
// pixels.
#pragma once

#include "nconv/ByteSource.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace nconvert {

/// Why path cannot be read as an input file ("" when it can), and its size.
[[nodiscard]] std::string checkInput(const std::filesystem::path& path, std::uintmax_t& size);

class InputFile final : public nconv::ByteSource {
public:
    InputFile(const std::filesystem::path& path, std::uintmax_t size)
        : m_in(path, std::ios::binary), m_size(size) {}

    [[nodiscard]] bool isOpen() const { return m_in.is_open(); }
    /// True once a read failed for another reason than the end of the file.
    [[nodiscard]] bool failed() const { return m_failed; }

    [[nodiscard]] std::uint64_t size() const override { return m_size; }

    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> buffer) override;

    /// The whole file as it is now; empty when it no longer has the size it had.
    [[nodiscard]] std::vector<std::uint8_t> readAll();

private:
    std::ifstream m_in;
    std::uint64_t m_size;
    bool m_failed = false;
};

} // namespace nconvert
