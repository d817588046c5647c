// The window-message request reader over arbitrary bytes, fed whole and in
// small pieces: no crash, and both ways reach the same state.
#include "win32/WindowMessageWire.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    win32::WindowMessageReader whole;
    win32::WindowMessageReader pieces;
    whole.Feed(data, size);
    for (size_t pos = 0; pos < size; pos += 3)
        pieces.Feed(data + pos, size - pos < 3 ? size - pos : 3);
    if (whole.GetState() != pieces.GetState())
        std::abort();
    if (whole.GetState() == win32::WindowMessageReader::State::Complete &&
        whole.Request().payload != pieces.Request().payload)
        std::abort();
    return 0;
}
