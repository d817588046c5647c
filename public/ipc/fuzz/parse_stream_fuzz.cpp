// Feeds pipe bytes to the fragment reader in two chunks (cut where the first
// byte says), checking that its held state stays bounded; then the same bytes
// as one frame received into place (a head of the first fragment and as many
// bytes as the first byte says, a span from where the second byte says).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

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

    const size_t headLength = std::min(
        size - 1, size_t(ipc::CIpcTransProtocol::kMaxPayload + ipc::CIpcTransProtocol::kFrameOverhead) + data[0]);
    const size_t spanAt = size > 1 ? data[1] : 0;
    ipc::CIpcTransProtocol placed(64 * 1024);
    std::vector<iovec> rest;
    const auto pick = [spanAt](const char *, size_t, size_t messageLength, ipc::CIpcTransProtocol::Span *span) {
        span->at = spanAt;
        span->length = messageLength > spanAt ? (messageLength - spanAt) / 2 + 1 : 0;
        return true;
    };
    if (!placed.PlanPlaced(bytes + 1, headLength, uint32_t(size - 1), pick, &rest))
        return 0;
    size_t at = 1 + headLength;
    for (const iovec &piece : rest) {
        if (!piece.iov_base || at + piece.iov_len > size)
            abort();
        std::memcpy(piece.iov_base, bytes + at, piece.iov_len);
        at += piece.iov_len;
    }
    if (at != size)
        abort();
    size_t placedDelivered = 0;
    placed.FinishPlaced(
        bytes + 1, headLength,
        [&](const iovec *parts, unsigned int count, uint32_t n, const ipc::CIpcTransProtocol::Span &span) {
            size_t sum = 0;
            for (unsigned int i = 0; i < count; ++i)
                sum += parts[i].iov_len;
            if (sum != n || n > ipc::CIpcTransProtocol::kMaxMessage ||
                (span.length && (!span.bytes || span.bytes->size() != span.length || span.at + span.length > n)))
                abort();
            placedDelivered += n;
        });
    if (placedDelivered > size || !placed.CheckInvariants())
        abort();
    return 0;
}
