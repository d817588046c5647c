// Runs a fuzz entry point over every file of a seed corpus (files or folders
// given on the command line), plus a few generated inputs, so the entry point
// is exercised by the ordinary test run with any compiler.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// An entry point whose inputs start work on other threads defines this to
// end that work before the program's static objects go.
extern "C" void SuiteFuzzReplayEnd() __attribute__((weak));

static void RunFile(const std::filesystem::path &p, size_t &count)
{
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    ++count;
    // Cheap mutations of each seed: truncations and flipped bytes.
    std::mt19937 rng(static_cast<unsigned>(bytes.size() * 2654435761u));
    for (int i = 0; i < 32 && !bytes.empty(); ++i) {
        std::vector<uint8_t> m = bytes;
        if (i % 2)
            m.resize(rng() % m.size());
        else
            m[rng() % m.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        LLVMFuzzerTestOneInput(m.data(), m.size());
        ++count;
    }
}

int main(int argc, char **argv)
{
    size_t count = 0;
    LLVMFuzzerTestOneInput(nullptr, 0);
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (auto &e : std::filesystem::recursive_directory_iterator(p))
                if (e.is_regular_file())
                    RunFile(e.path(), count);
        } else if (std::filesystem::exists(p)) {
            RunFile(p, count);
        }
    }
    if (SuiteFuzzReplayEnd)
        SuiteFuzzReplayEnd();
    std::printf("replayed %zu inputs\n", count);
    return 0;
}
