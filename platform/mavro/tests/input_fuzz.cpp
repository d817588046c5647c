// Stream bytes through Davo_InputData and the same bytes as a file through
// Davo_OpenFile with frame stepping.
#include "mavro/Mavro.h"
#include "suite/UniqueFd.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include "suite/testing/TempName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char key[128] = "ABCDEF";
    int port = -1;
    if (Davo_GetPort(&port)) {
        Davo_SetSecretKey(port, 1, key, 128);
        // The first 40 bytes are taken as the stream header, with a 1 MiB source buffer; inputs
        // shorter than 40 bytes skip the stream half but still go through the file half.
        if (size >= 40 && Davo_OpenStream(port, reinterpret_cast<const char *>(data), 40, 1 << 20)) {
            Davo_Play(port, 0);
            Davo_InputData(port, reinterpret_cast<const char *>(data) + 40, int(size - 40));
            // Waits at most about 200 ms for the port to drain its buffer, so the decoder sees the
            // data before Stop.
            for (int i = 0; i < 200 && Davo_GetSourceBufferRemain(port) > 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Davo_Stop(port);
            Davo_CloseStream(port);
        }
        Davo_FreePort(port);
    }
    std::string path = suite::TempName("davo-fuzz");
    // mkstemp writes the created name back into path, so the later open and remove use the real
    // file.
    suite::UniqueFd fd(mkstemp(path.data()));
    if (!fd.IsValid())
        return 0;
    const bool written = write(fd.Get(), data, size) == ssize_t(size);
    // Closed before Davo_OpenFile so the port reads the file whole.
    fd.Reset();
    if (written && Davo_GetPort(&port)) {
        Davo_SetSecretKey(port, 1, key, 128);
        if (Davo_OpenFile(port, path.c_str())) {
            unsigned first = 0, last = 0;
            Davo_GetFileTimeEx(port, &first, &last, nullptr);
            const unsigned frames = Davo_GetFileTotalFrames(port);
            // At most 12 steps keep each run short whatever the file claims.
            for (unsigned i = 0; i < frames && i < 12; ++i)
                Davo_OneByOne(port);
            Davo_OneByOneBack(port);
            Davo_SetPlayPos(port, 0.5f);
            Davo_CloseFile(port);
        }
        Davo_FreePort(port);
    }
    // Removed even when the open failed.
    std::remove(path.c_str());
    return 0;
}
