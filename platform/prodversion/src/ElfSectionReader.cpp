/*
 * Finds a named ELF section and returns its text, reading the file only through the caller's
 * ReadAt callback. ReadLayout decodes the file header, handling both classes and byte orders, and
 * resolves the escape values that move the section count and the names index into section 0.
 * SectionText then walks the section headers with ReadSection, compares each name read by ReadName
 * from the names section, and copies at most kMaxTextBytes of the match. Every access goes through
 * Read, which rejects any range that does not fit within m_fileSize before the callback runs.
 */
#include "prodversion/ElfSectionReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace prodversion {

namespace {

constexpr unsigned char kMagic[4] = {0x7f, 'E', 'L', 'F'};
constexpr unsigned char kClass32 = 1, kClass64 = 2;
constexpr unsigned char kDataLittle = 1, kDataBig = 2;
constexpr uint32_t kTypeNoBits = 8;       // SHT_NOBITS: no bytes in the file
constexpr uint32_t kIndexEscape = 0xffff; // SHN_XINDEX: real index in section 0

// Example: bytes {0x34, 0x12} give 0x1234 little-endian; big-endian reads p[1] first at shift 0,
// giving 0x3412.
uint64_t Decode(const unsigned char *p, size_t size, bool bigEndian)
{
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i)
        v |= static_cast<uint64_t>(p[bigEndian ? size - 1 - i : i]) << (8 * i);
    return v;
}

} // namespace

// Where the section headers are, from the file header.
struct ElfSectionReader::Layout {
    bool is64 = false;
    bool bigEndian = false;
    uint64_t tableOffset = 0;
    uint64_t entrySize = 0;
    uint64_t count = 0;
    uint64_t namesIndex = 0;
};

ElfSectionReader::ElfSectionReader(ReadAt read, uint64_t fileSize) : m_read(std::move(read)), m_fileSize(fileSize) {}

ElfSectionReader ElfSectionReader::FromBuffer(const unsigned char *data, size_t size)
{
    return ElfSectionReader(
        [data, size](uint64_t offset, size_t n, unsigned char *out) {
            // Checked here as well as in Read, so the buffer reader never copies past `size` on
            // its own; the `n` check is written so it cannot underflow.
            if (offset > size || n > size - offset)
                return false;
            // Zero-length reads skip memcpy, so an empty buffer with a null pointer is accepted.
            if (n)
                std::memcpy(out, data + offset, n);
            return true;
        },
        size);
}

bool ElfSectionReader::Read(uint64_t offset, size_t size, unsigned char *out) const
{
    // `offset` is tested first, so `m_fileSize - offset` cannot wrap.
    if (offset > m_fileSize || size > m_fileSize - offset)
        return false;
    return m_read(offset, size, out);
}

std::optional<ElfSectionReader::Layout> ElfSectionReader::ReadLayout() const
{
    unsigned char h[64];
    // 52 bytes is the size of a 32-bit header; a 64-bit header needs 12 more, read below once the
    // class is known.
    if (!Read(0, 52, h) || std::memcmp(h, kMagic, 4) != 0)
        return std::nullopt;
    Layout l;
    if (h[4] != kClass32 && h[4] != kClass64)
        return std::nullopt;
    if (h[5] != kDataLittle && h[5] != kDataBig)
        return std::nullopt;
    l.is64 = h[4] == kClass64;
    l.bigEndian = h[5] == kDataBig;
    if (l.is64 && !Read(52, 12, h + 52))
        return std::nullopt;
    auto at = [&](size_t off, size_t size) { return Decode(h + off, size, l.bigEndian); };
    // The standard header offsets of the section table position, entry size, entry count and names
    // index for each class.
    if (l.is64) {
        l.tableOffset = at(0x28, 8);
        l.entrySize = at(0x3a, 2);
        l.count = at(0x3c, 2);
        l.namesIndex = at(0x3e, 2);
    } else {
        l.tableOffset = at(0x20, 4);
        l.entrySize = at(0x2e, 2);
        l.count = at(0x30, 2);
        l.namesIndex = at(0x32, 2);
    }
    // An entry smaller than a section header of the class (64 or 40 bytes) would make ReadSection
    // read past it.
    if (l.tableOffset == 0 || l.entrySize < (l.is64 ? 64u : 40u))
        return std::nullopt;
    // Files with many sections keep the real count and name index in section 0.
    if (l.count == 0 || l.namesIndex == kIndexEscape) {
        Layout first = l;
        // A count of 1 lets ReadSection accept index 0 while the real count is still unknown.
        first.count = 1;
        auto zero = ReadSection(first, 0);
        if (!zero)
            return std::nullopt;
        if (l.count == 0)
            l.count = zero->size;
        if (l.namesIndex == kIndexEscape)
            l.namesIndex = zero->link;
    }
    // Bounds the section walk and makes namesIndex a valid index for ReadSection.
    if (l.count == 0 || l.count > kMaxSections || l.namesIndex >= l.count)
        return std::nullopt;
    return l;
}

std::optional<ElfSectionReader::Section> ElfSectionReader::ReadSection(const Layout &l, uint64_t index) const
{
    // Also keeps the multiplication below within the limits the existing comment relies on.
    if (index >= l.count)
        return std::nullopt;
    unsigned char e[64];
    const size_t size = l.is64 ? 64 : 40;
    // index < 2^16 and entrySize < 2^16: no overflow before the bounds check.
    if (l.tableOffset > m_fileSize || !Read(l.tableOffset + index * l.entrySize, size, e))
        return std::nullopt;
    auto at = [&](size_t off, size_t n) { return Decode(e + off, n, l.bigEndian); };
    Section s;
    s.nameOffset = static_cast<uint32_t>(at(0, 4));
    s.type = static_cast<uint32_t>(at(4, 4));
    if (l.is64) {
        s.offset = at(0x18, 8);
        s.size = at(0x20, 8);
        s.link = static_cast<uint32_t>(at(0x28, 4));
    } else {
        s.offset = at(0x10, 4);
        s.size = at(0x14, 4);
        s.link = static_cast<uint32_t>(at(0x18, 4));
    }
    return s;
}

std::optional<std::string> ElfSectionReader::ReadName(const Section &names, uint32_t offset) const
{
    // A NOBITS names section has no bytes in the file to read.
    if (names.type == kTypeNoBits || offset >= names.size)
        return std::nullopt;
    // Section names are short; a name that does not end within this many bytes is not one we look for.
    constexpr size_t kMaxName = 64;
    unsigned char buf[kMaxName];
    uint64_t left = names.size - offset;
    // Example: a 20-byte names section and offset 15 read 5 bytes; a name must end with a NUL
    // within them.
    size_t n = left < kMaxName ? static_cast<size_t>(left) : kMaxName;
    if (names.offset > m_fileSize || !Read(names.offset + offset, n, buf))
        return std::nullopt;
    const void *end = std::memchr(buf, 0, n);
    if (!end)
        return std::nullopt;
    return std::string(reinterpret_cast<const char *>(buf), static_cast<const unsigned char *>(end) - buf);
}

std::optional<std::string> ElfSectionReader::SectionText(const std::string &name) const
{
    auto layout = ReadLayout();
    if (!layout)
        return std::nullopt;
    auto names = ReadSection(*layout, layout->namesIndex);
    if (!names)
        return std::nullopt;
    // Starts at 1, since section 0 holds no named section.
    for (uint64_t i = 1; i < layout->count; ++i) {
        auto s = ReadSection(*layout, i);
        if (!s)
            return std::nullopt;
        // A name that cannot be read is nullopt, which never equals `name`, so that section is
        // skipped.
        if (s->type == kTypeNoBits || ReadName(*names, s->nameOffset) != name)
            continue;
        size_t n = s->size < kMaxTextBytes ? static_cast<size_t>(s->size) : kMaxTextBytes;
        std::vector<unsigned char> buf(n);
        if (s->offset > m_fileSize || !Read(s->offset, n, buf.data()))
            return std::nullopt;
        // Without a NUL the text runs to the end of the bytes read, as with a section that ends
        // without one.
        auto nul = std::find(buf.begin(), buf.end(), 0);
        return std::string(buf.begin(), nul);
    }
    return std::nullopt;
}

} // namespace prodversion
