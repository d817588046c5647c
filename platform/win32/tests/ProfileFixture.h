// The fixture of the profile-file tests: a folder of their own with
// "Vorla.ini" in it, removed after each test.
#pragma once

#include "win32/Profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace profiletest {

namespace fs = std::filesystem;

class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pid and test name keep parallel processes and tests apart. Removing the folder first
        // clears what an earlier run left behind.
        m_dir = fs::temp_directory_path() / ("w32prof_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_file = (m_dir / "Vorla.ini").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }
    void put(const std::string &content) { std::ofstream(m_file, std::ios::binary) << content; }
    std::string content() const
    {
        std::ifstream in(m_file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string read(const char *app, const char *key, const char *def = "", uint32_t size = 255,
                     uint32_t *count = nullptr)
    {
        char buf[1024];
        // The 'x' fill makes the check below prove that the call wrote the terminator at index n
        // itself, rather than the check finding a zero already there.
        std::memset(buf, 'x', sizeof(buf));
        uint32_t n = win32::GetPrivateProfileString(app, key, def, buf, size, m_file.c_str());
        if (count)
            *count = n;
        EXPECT_EQ(buf[n], '\0');
        // Returns the n characters counted, without the terminator.
        return std::string(buf, n);
    }
    // The names in the folder besides the file and its lock, one a line.
    std::string LeftBeside() const
    {
        // Empty when nothing but the file and its lock remain, so a test can compare against "".
        std::string names;
        for (const auto &e : fs::directory_iterator(m_dir))
            if (e.path().filename() != "Vorla.ini" && e.path().filename() != "Vorla.ini.lock")
                names += e.path().filename().string() + "\n";
        return names;
    }
    fs::path m_dir;
    std::string m_file;
};

} // namespace profiletest
