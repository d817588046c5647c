// Reads one section's text from an ELF file without running it. The file is
// outside input: every offset and size is checked against the file's length
// before it is used, so a truncated or hostile file gives "not found", never
// a read past the end. 32- and 64-bit, either byte order.
// Thread contract: stateless apart from the source, which the caller owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace prodversion {

class ElfSectionReader {
public:
    // Fills `out` with `size` bytes from `offset`; false when they are not all there.
    using ReadAt = std::function<bool(uint64_t offset, size_t size, unsigned char *out)>;

    ElfSectionReader(ReadAt read, uint64_t fileSize);

    // Over a buffer the caller keeps alive.
    static ElfSectionReader FromBuffer(const unsigned char *data, size_t size);

    // The bytes of the named section up to its first NUL (at most
    // kMaxTextBytes); nullopt when the file is not valid ELF, has no such
    // section, or the section has no bytes in the file.
    std::optional<std::string> SectionText(const std::string &name) const;

    // A version text longer than this is not ours.
    static constexpr size_t kMaxTextBytes = 256;
    // More sections than this is no program of ours either; bounds the walk.
    static constexpr uint64_t kMaxSections = 1 << 16;

private:
    struct Layout;
    struct Section {
        uint32_t nameOffset = 0;
        uint32_t type = 0;
        uint64_t offset = 0;
        uint64_t size = 0;
        uint32_t link = 0;
    };

    std::optional<Layout> ReadLayout() const;
    std::optional<Section> ReadSection(const Layout &layout, uint64_t index) const;
    std::optional<std::string> ReadName(const Section &names, uint32_t offset) const;
    bool Read(uint64_t offset, size_t size, unsigned char *out) const;

    ReadAt m_read;
    uint64_t m_fileSize = 0;
};

} // namespace prodversion
