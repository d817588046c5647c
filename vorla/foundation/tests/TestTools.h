// Small helpers of the foundation tests: a scratch folder and the openssl
// command line.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace testtools {

// One folder per test program, removed when the program ends.
inline const std::filesystem::path &ScratchRoot()
{
    // Never destroyed: the exit handler below still needs it.
    static const auto *root = [] {
        auto *r = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                            ("vfound_" + std::to_string(::getpid())));
        std::filesystem::remove_all(*r);
        std::filesystem::create_directories(*r);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchRoot(), ignored);
        });
        return r;
    }();
    return *root;
}

inline std::filesystem::path ScratchDir(const std::string &name)
{
    auto dir = ScratchRoot() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void WriteFile(const std::filesystem::path &p, const std::string &bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs a shell command; its exit status, with its output in *out.
inline int RunCommand(const std::string &command, std::string *out = nullptr)
{
    FILE *p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return -1;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), p)) > 0)
        text.append(buf, n);
    int rc = ::pclose(p);
    if (out)
        *out = text;
    return rc;
}

} // namespace testtools
