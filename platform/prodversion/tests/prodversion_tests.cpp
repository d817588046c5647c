/*
 * Tests ReadProductVersion on this test program, a system shell, cut-down copies and non-files,
 * and tests ElfSectionReader on corpus files of both classes and byte orders. Every prefix of each
 * corpus file is tried, and single header fields of one corpus file are overwritten with hostile
 * values.
 */
#include "prodversion/ElfSectionReader.h"
#include "prodversion/ProductVersion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<unsigned char> ReadAll(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path WriteFile(const fs::path &dir, const std::string &name, const std::vector<unsigned char> &bytes)
{
    fs::path p = dir / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p;
}

fs::path SelfExe()
{
    // The running test program, which the build gives a version section.
    return fs::read_symlink("/proc/self/exe");
}

fs::path Corpus()
{
    // The folder of hand-made ELF files, named by the environment.
    return std::getenv("PRODVERSION_CORPUS");
}

} // namespace

TEST(ReadProductVersion, FilesOfEveryKind)
{
    // The process id keeps parallel runs from sharing a folder.
    fs::path dir = fs::temp_directory_path() / ("prodversion_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<unsigned char> self = ReadAll(SelfExe());
    // A file this large is needed for the halved and 64-byte copies to be meaningful cuts.
    ASSERT_GT(self.size(), 4096u);

    struct Case {
        const char *what;
        fs::path path;
        std::string version;
    } cases[] = {
        {"our program with its section", SelfExe(), PROJECT_VERSION_TEXT},
        {"a program without one", "/bin/sh", ""},
        // The section headers sit at the end of the file.
        {"a truncated ELF", WriteFile(dir, "truncated", {self.begin(), self.begin() + self.size() / 2}), ""},
        {"an ELF header only", WriteFile(dir, "header", {self.begin(), self.begin() + 64}), ""},
        {"a non-ELF file", WriteFile(dir, "text", {'h', 'e', 'l', 'l', 'o', '\n'}), ""},
        {"an empty file", WriteFile(dir, "empty", {}), ""},
        {"a folder", dir, ""},
        {"a missing file", dir / "missing", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(prodversion::ReadProductVersion(c.path.string()), c.version);
    }
    fs::remove_all(dir);
}

TEST(ElfSectionReader, ClassesByteOrdersAndOddSections)
{
    struct Case {
        const char *file;
        std::optional<std::string> text;
    } cases[] = {
        {"elf64le.bin", "1.0.0"},
        {"elf64be.bin", "1.0.0"},
        {"elf32le.bin", "1.0.0"},
        {"elf32be.bin", "1.0.0"},
        {"other-section.bin", std::nullopt},
        {"unterminated.bin", "9.9.9"}, // the text ends with its section
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // The empty check below catches a missing corpus file, which ReadAll returns as empty.
        std::vector<unsigned char> bytes = ReadAll(Corpus() / c.file);
        ASSERT_FALSE(bytes.empty());
        auto reader = prodversion::ElfSectionReader::FromBuffer(bytes.data(), bytes.size());
        EXPECT_EQ(reader.SectionText(prodversion::kSectionName), c.text);
        // Any cut of the file is refused or read within bounds.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            auto part = prodversion::ElfSectionReader::FromBuffer(bytes.data(), cut);
            auto text = part.SectionText(prodversion::kSectionName);
            if (text) {
                // Every expected text is five characters, so a longer result would mean bytes from
                // outside the section.
                EXPECT_LE(text->size(), 5u);
            }
        }
    }
}

TEST(ElfSectionReader, HostileHeadersAreRefused)
{
    std::vector<unsigned char> base = ReadAll(Corpus() / "elf64le.bin");
    // The patch offsets below depend on this exact layout.
    ASSERT_EQ(base.size(), 288u);
    auto patch = [&](size_t off, std::initializer_list<unsigned char> bytes) {
        std::vector<unsigned char> b = base;
        // `at` throws if a patch would run past the end of the copy.
        for (unsigned char v : bytes)
            b.at(off++) = v;
        return b;
    };
    struct Case {
        const char *what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"section table far past the end", patch(0x28, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f})},
        {"entry size too small", patch(0x3a, {8, 0})},
        {"names index out of range", patch(0x3e, {9, 0})},
        {"unknown class", patch(4, {7})},
        {"unknown byte order", patch(5, {0})},
        {"section offset past the end", patch(0x60 + 2 * 64 + 0x18, {0xff, 0xff, 0xff, 0xff})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto reader = prodversion::ElfSectionReader::FromBuffer(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(reader.SectionText(prodversion::kSectionName), std::nullopt);
    }
}
