// Reading the converter's input files.
#include "InputFile.h"

#include "Conversion.h"

namespace nconvert {

namespace fs = std::filesystem;

std::string checkInput(const fs::path& path, std::uintmax_t& size) {
    std::error_code error;
    // With an error_code this follows symlinks and returns false for a missing path, so exists
    // then tells a folder or device apart from nothing there.
    if (!fs::is_regular_file(path, error)) {
        return fs::exists(path, error) ? "input is not a file" : "input file does not exist";
    }
    size = fs::file_size(path, error);
    if (error) {
        return "cannot read the input file (" + error.message() + ")";
    }
    if (size > kMaxInputBytes) {
        return "input file too large";
    }
    return {};
}

std::size_t InputFile::read(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    // A previous read that reached the end leaves eofbit and failbit set, which would make this
    // seek and read fail; only bad() is kept in m_failed.
    m_in.clear();
    m_in.seekg(static_cast<std::streamoff>(offset));
    m_in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    m_failed = m_failed || m_in.bad();
    return static_cast<std::size_t>(m_in.gcount());
}

std::vector<std::uint8_t> InputFile::readAll() {
    std::vector<std::uint8_t> bytes(m_size);
    for (std::size_t filled = 0; filled < bytes.size();) {
        const std::size_t got = read(filled, std::span(bytes).subspan(filled));
        // Zero bytes before m_size are filled means the file shrank or a read failed, so empty is
        // returned.
        if (got == 0) {
            return {};
        }
        filled += got;
    }
    return bytes;
}

} // namespace nconvert
