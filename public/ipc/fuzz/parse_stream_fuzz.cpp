// Feeds pipe bytes to the fragment reader in two chunks (cut where the first
// byte says), checking that its held state stays bounded.
#include <cstdint>
#include <cstdlib>

#include "ipc/CIpcTransProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    ipc::CIpcTransProtocol protocol(64 * 1024);
    size_t cut = 1 + (size > 1 ? data[0] % size : 0);
    if (cut > size)
        cut = size;
    size_t delivered = 0;
    auto deliver = [&](const char *p, uint32_t n) {
        if (n > ipc::CIpcTransProtocol::kMaxMessage || (n && !p))
            abort();
        delivered += n;
    };
    const char *bytes = reinterpret_cast<const char *>(data);
    protocol.ParseStream(bytes + 1, uint32_t(cut - 1), deliver);
    protocol.ParseStream(bytes + cut, uint32_t(size - cut), deliver);
    if (protocol.HeldMessages() > ipc::CIpcTransProtocol::kMaxHeldMessages + 1 || protocol.HeldBytes() > 64 * 1024 ||
        protocol.CarriedBytes() > ipc::CIpcTransProtocol::kMaxPayload + ipc::CIpcTransProtocol::kFrameOverhead)
        abort();
    if (delivered > size)
        abort();
    return 0;
}
