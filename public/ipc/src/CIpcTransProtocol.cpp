/*
 * Frames messages for a byte stream and recovers them from it. Each message is cut into fragments
 * of at most kMaxPayload bytes. Each fragment gets a 20-byte header (start marker, then id, count,
 * index and payload length as little-endian 32-bit values) and a 4-byte end marker. ParseStream
 * scans chunks for valid frames and delivers single fragments, or a message's consecutive
 * fragments, where they lie. Other fragments gather by message id in a table bounded in messages
 * and bytes, and bytes cut by a chunk's end carry into the next call.
 */
#include "ipc/CIpcTransProtocol.h"

#include <cassert>
#include <algorithm>
#include <cstring>
#include <new>

namespace ipc {

namespace {
const char kStartMarker[4] = {'A', 'B', 'C', '\0'};
const char kEndMarker[4] = {'E', 'F', 'G', '\0'};
constexpr size_t kNotFound = size_t(-1);

uint32_t ReadLe32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return uint32_t(u[0]) | (uint32_t(u[1]) << 8) | (uint32_t(u[2]) << 16) | (uint32_t(u[3]) << 24);
}

void PutLe32(char *p, uint32_t v)
{
    p[0] = char(v);
    p[1] = char(v >> 8);
    p[2] = char(v >> 16);
    p[3] = char(v >> 24);
}
} // namespace

// maxHeldBytes bounds the payload bytes of partly received messages that the table holds at once.
CIpcTransProtocol::CIpcTransProtocol(size_t maxHeldBytes) : m_maxHeldBytes(maxHeldBytes) {}

CIpcTransProtocol::~CIpcTransProtocol() = default;

bool CIpcTransProtocol::PackMessage(const char *data, uint32_t length, std::vector<char> &buffer)
{
    if (!data || length == 0)
        return false;
    // Rounds up: two full payloads plus one byte make three fragments, the last carrying one byte.
    uint32_t count = length / kMaxPayload + (length % kMaxPayload ? 1 : 0);
    if (count == 0 || count > kMaxFragments)
        return false;
    // Frames are appended after what buffer already holds; a failed allocation cuts buffer back to
    // that size.
    const size_t sizeAtEntry = buffer.size();
    const uint32_t id = ++m_nextId;
    try {
        buffer.reserve(sizeAtEntry + size_t(length) + size_t(count) * kFrameOverhead);
        for (uint32_t index = 0; index < count; ++index) {
            uint32_t offset = index * kMaxPayload;
            uint32_t payload = index + 1 < count ? kMaxPayload : length - offset;
            char header[20];
            WriteHeader(header, id, count, index, payload);
            buffer.insert(buffer.end(), header, header + sizeof header);
            buffer.insert(buffer.end(), data + offset, data + offset + payload);
            buffer.insert(buffer.end(), kEndMarker, kEndMarker + 4);
        }
    } catch (const std::bad_alloc &) {
        buffer.resize(sizeAtEntry);
        return false;
    }
    return true;
}

bool CIpcTransProtocol::PackParts(const char *data, uint32_t length, std::vector<char> &headers,
                                  std::vector<iovec> &parts)
{
    iovec whole{const_cast<char *>(data), length};
    if (!data) {
        parts.clear();
        return false;
    }
    return PackParts(&whole, 1, length, headers, parts);
}

bool CIpcTransProtocol::PackParts(const iovec *pieces, unsigned int pieceCount, uint32_t length,
                                  std::vector<char> &headers, std::vector<iovec> &parts)
{
    parts.clear();
    if (!pieces || length == 0)
        return false;
    uint32_t count = length / kMaxPayload + (length % kMaxPayload ? 1 : 0);
    if (count == 0 || count > kMaxFragments)
        return false;
    // The pieces must add up to exactly length, and only an empty piece may have a null base.
    size_t given = 0;
    for (unsigned int i = 0; i < pieceCount; ++i) {
        if (!pieces[i].iov_base && pieces[i].iov_len)
            return false;
        given += pieces[i].iov_len;
    }
    if (given != length)
        return false;
    // headers: H0 | E0 H1 | E1 H2 | ... | E(n-1), so the end marker of one
    // fragment and the header of the next go out as one piece.
    try {
        // One kFrameOverhead slot per fragment holds its header and, at offset 20, its end marker.
        // Sizing headers before any pointer is taken keeps those pointers from moving. The parts
        // point into headers and pieces, so both must stay unchanged until the parts are sent.
        headers.resize(size_t(count) * kFrameOverhead);
        parts.reserve(size_t(count) * 2 + pieceCount + 1);
    } catch (const std::bad_alloc &) {
        return false;
    }
    const uint32_t id = ++m_nextId;
    char *h = headers.data();
    unsigned int piece = 0;
    size_t at = 0; // into pieces[piece]
    for (uint32_t index = 0; index < count; ++index) {
        uint32_t offset = index * kMaxPayload;
        uint32_t payload = index + 1 < count ? kMaxPayload : length - offset;
        char *header = h + size_t(index) * kFrameOverhead;
        WriteHeader(header, id, count, index, payload);
        std::memcpy(header + 20, kEndMarker, 4);
        // For an index above 0 the part starts 4 bytes back, covering the previous slot's end
        // marker and this header in kFrameOverhead bytes.
        parts.push_back(iovec{index ? header - 4 : header, index ? size_t(kFrameOverhead) : size_t(20)});
        for (size_t need = payload; need > 0;) {
            // Skips used-up and empty pieces; since the pieces add up to length, the walk never
            // runs past the last one.
            while (at >= pieces[piece].iov_len) {
                ++piece;
                at = 0;
            }
            const size_t take = std::min(need, pieces[piece].iov_len - at);
            parts.push_back(iovec{static_cast<char *>(pieces[piece].iov_base) + at, take});
            at += take;
            need -= take;
        }
    }
    parts.push_back(iovec{h + size_t(count) * kFrameOverhead - 4, 4});
    return true;
}

void CIpcTransProtocol::WriteHeader(char *p, uint32_t id, uint32_t count, uint32_t index, uint32_t payload)
{
    std::memcpy(p, kStartMarker, 4);
    PutLe32(p + 4, id);
    PutLe32(p + 8, count);
    PutLe32(p + 12, index);
    PutLe32(p + 16, payload);
}

size_t CIpcTransProtocol::FindMarker(const char *buf, size_t len, size_t from)
{
    if (len < 4)
        return kNotFound;
    for (size_t p = from; p + 4 <= len;) {
        // memchr finds each candidate first byte among positions where all 4 marker bytes fit; a
        // false hit moves one byte on.
        const void *hit = std::memchr(buf + p, 'A', len - 3 - p);
        if (!hit)
            return kNotFound;
        p = static_cast<const char *>(hit) - buf;
        if (std::memcmp(buf + p, kStartMarker, 4) == 0)
            return p;
        ++p;
    }
    return kNotFound;
}

CIpcTransProtocol::Check CIpcTransProtocol::CheckAt(const char *buf, size_t len, size_t pos, FragmentView *view)
{
    const char *h = buf + pos;
    const size_t left = len - pos;
    if (left < 20)
        return Check::Incomplete;
    view->messageId = ReadLe32(h + 4);
    view->count = ReadLe32(h + 8);
    view->index = ReadLe32(h + 12);
    view->length = ReadLe32(h + 16);
    // A count of 0 fails the index check, so it is always Bad. The start marker itself is not
    // checked here.
    if (view->count > kMaxFragments || view->index >= view->count || view->length > kMaxPayload)
        return Check::Bad;
    // Incomplete means the header is sound but the frame runs past the buffer's end.
    if (left < size_t(kFrameOverhead) + view->length)
        return Check::Incomplete;
    if (std::memcmp(h + 20 + view->length, kEndMarker, 4) != 0)
        return Check::Bad;
    view->payload = h + 20;
    return Check::Complete;
}

size_t CIpcTransProtocol::NextComplete(const char *buf, size_t len, size_t from)
{
    FragmentView v;
    // Looks for any frame after from that checks Complete; ParseBuffer uses this to tell noise
    // from a frame cut by the chunk's end.
    for (size_t m = FindMarker(buf, len, from); m != kNotFound; m = FindMarker(buf, len, m + 4)) {
        if (CheckAt(buf, len, m, &v) == Check::Complete)
            return m;
    }
    return kNotFound;
}

void CIpcTransProtocol::ParseStream(const char *data, uint32_t length, const DeliverFunction &deliver)
{
    ParseStream(data, length, [&](const iovec *parts, unsigned int count, uint32_t total) {
        if (count == 1) {
            deliver(static_cast<const char *>(parts[0].iov_base), total);
            return;
        }
        // Joined for a reader that takes one block.
        const char *before = m_join.data();
        // If the resize fails, the message is dropped without delivery.
        if (!m_join.Resize(total))
            return;
        if (m_join.data() != before)
            ++m_buffersAllocated;
        m_bytesCopied += total;
        size_t out = 0;
        for (unsigned int i = 0; i < count; ++i) {
            if (parts[i].iov_len) // an empty message has no join buffer to copy into
                std::memcpy(m_join.data() + out, parts[i].iov_base, parts[i].iov_len);
            out += parts[i].iov_len;
        }
        // The joined bytes are overwritten by the next joined message, so deliver must not keep
        // the pointer.
        deliver(m_join.data(), total);
    });
}

void CIpcTransProtocol::ParseStream(const char *data, uint32_t length, const DeliverPartsFunction &deliver)
{
    // Delivered pointers lie in data, the carry or a pooled buffer, so they are valid only during
    // deliver.
    if (!data || length == 0)
        return;
    if (!m_carry.empty()) {
        // A fragment cut by the last chunk's end takes only its own rest.
        const size_t used = FinishCarried(data, length, deliver);
        // When the carried fragment cannot be finished from the start of this chunk, the carry
        // stays and is joined with the whole chunk below.
        if (used != kNotFound) {
            data += used;
            length -= uint32_t(used);
            if (length == 0)
                return;
        }
    }
    if (m_carry.empty()) {
        // Usual case: parse the chunk where it lies.
        size_t keep = ParseBuffer(data, length, deliver);
        if (keep < length) {
            // Bytes from keep on, a cut marker or a cut frame, wait for the next chunk.
            m_carry.assign(data + keep, data + length);
            m_bytesCopied += length - keep;
        }
        return;
    }
    // The carry and the chunk are copied into one pooled buffer, held by guard for this call, and
    // parsed together.
    CBufferGuard guard(m_pool);
    CBufferPool::Buffer *buf = guard.get();
    if (!buf)
        return;
    try {
        buf->reserve(m_carry.size() + length);
    } catch (const std::bad_alloc &) {
        // Without memory for the join, this chunk is dropped and the carry is kept.
        return;
    }
    buf->assign(m_carry.begin(), m_carry.end());
    buf->insert(buf->end(), data, data + length);
    m_bytesCopied += buf->size();
    m_carry.clear();
    size_t keep = ParseBuffer(buf->data(), buf->size(), deliver);
    if (keep < buf->size()) {
        m_carry.assign(buf->begin() + keep, buf->end());
        m_bytesCopied += buf->size() - keep;
    }
}

size_t CIpcTransProtocol::FinishCarried(const char *data, size_t length, const DeliverPartsFunction &deliver)
{
    const size_t had = m_carry.size();
    // First the rest of a cut header, then the rest of the fragment it gives.
    const size_t head = had < 20 ? 20 - had : 0;
    if (head > length)
        return kNotFound;
    FragmentView view;
    try {
        m_carry.insert(m_carry.end(), data, data + head);
        // The carry must begin with the start marker and, with its header now whole, check
        // Incomplete: a sound header whose frame is longer than the carry.
        if (std::memcmp(m_carry.data(), kStartMarker, 4) != 0 ||
            CheckAt(m_carry.data(), m_carry.size(), 0, &view) != Check::Incomplete ||
            kFrameOverhead + view.length - m_carry.size() > length - head) {
            // Any failure restores the carry to its had bytes and leaves the chunk unread.
            m_carry.resize(had);
            return kNotFound;
        }
        const size_t need = kFrameOverhead + view.length - m_carry.size();
        m_carry.insert(m_carry.end(), data + head, data + head + need);
    } catch (const std::bad_alloc &) {
        m_carry.resize(had);
        return kNotFound;
    }
    if (CheckAt(m_carry.data(), m_carry.size(), 0, &view) != Check::Complete) {
        m_carry.resize(had);
        return kNotFound;
    }
    const size_t used = m_carry.size() - had;
    m_bytesCopied += used;
    Reassemble(view, deliver);
    m_carry.clear();
    return used;
}

size_t CIpcTransProtocol::ParseBuffer(const char *buf, size_t len, const DeliverPartsFunction &deliver)
{
    // Returns how many leading bytes it used; the caller carries the rest.
    size_t pos = 0;
    for (;;) {
        size_t m = FindMarker(buf, len, pos);
        // Without a marker, only a possible marker start in the last 3 bytes is kept: a chunk
        // ending in the marker's first two bytes returns len - 2.
        if (m == kNotFound) {
            // Keep the start of a marker that the chunk's end cuts.
            for (size_t t = len > pos + 3 ? len - 3 : pos; t < len; ++t)
                if (std::memcmp(buf + t, kStartMarker, len - t) == 0)
                    return t;
            return len;
        }
        FragmentView view;
        switch (CheckAt(buf, len, m, &view)) {
        case Check::Bad:
            // A bad frame is skipped just past its marker, so the bytes inside it are searched
            // again.
            pos = m + 4;
            continue;
        case Check::Incomplete: {
            // A whole fragment further on shows this one is noise; otherwise
            // it is cut by the end of the chunk and waits for the rest.
            size_t next = NextComplete(buf, len, m + 4);
            if (next == kNotFound)
                return m;
            pos = next;
            continue;
        }
        case Check::Complete:
            break;
        }
        size_t used = 0;
        // The first fragment of a message may arrive with all its siblings right behind it, and
        // then they are delivered in place without copying.
        if (view.count > 1 && view.index == 0)
            used = JoinContiguous(buf, len, m, view, deliver);
        // A single fragment, or a run that JoinContiguous could not take, goes to Reassemble one
        // frame at a time.
        if (used == 0) {
            used = kFrameOverhead + view.length;
            Reassemble(view, deliver);
        }
        pos = m + used;
    }
}

size_t CIpcTransProtocol::JoinContiguous(const char *buf, size_t len, size_t pos, const FragmentView &first,
                                         const DeliverPartsFunction &deliver)
{
    {
        // A message already partly held in the table must be finished there rather than mixed with
        // a fresh run.
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_table.count(first.messageId))
            return 0;
    }
    size_t p = pos;
    size_t total = 0;
    FragmentView v;
    m_joinParts.clear();
    for (uint32_t k = 0; k < first.count; ++k) {
        // Each frame must be complete and begin with the marker, since CheckAt does not look at
        // the marker. It must also carry the same id and count as the first frame and the next
        // index.
        if (CheckAt(buf, len, p, &v) != Check::Complete || std::memcmp(buf + p, kStartMarker, 4) != 0 ||
            v.messageId != first.messageId || v.count != first.count || v.index != k)
            return 0;
        m_joinParts.push_back(iovec{const_cast<char *>(v.payload), v.length});
        total += v.length;
        p += kFrameOverhead + v.length;
    }
    if (total > kMaxMessage)
        return 0;
    // The parts point into buf, and the list is rebuilt on the next call.
    deliver(m_joinParts.data(), static_cast<unsigned int>(m_joinParts.size()), uint32_t(total));
    // Returns the bytes of all the frames, or 0 to let the caller fall back.
    return p - pos;
}

void CIpcTransProtocol::RemoveLowest()
{
    // Callers hold m_lock and ensure the table is not empty; the entry's bytes leave the held
    // total with it.
    auto it = m_table.begin();
    m_heldBytes -= it->second->bytes;
    m_table.erase(it);
}

void CIpcTransProtocol::Reassemble(const FragmentView &view, const DeliverPartsFunction &deliver)
{
    if (view.count == 1) {
        iovec whole{const_cast<char *>(view.payload), view.length};
        deliver(&whole, 1, view.length);
        return;
    }
    std::unique_ptr<stIpcMessage> complete;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Eviction runs before this fragment is counted, so a fragment larger than the whole byte
        // budget empties the table and is still taken.
        while (m_table.size() > kMaxHeldMessages)
            RemoveLowest();
        while (!m_table.empty() && m_heldBytes + view.length > m_maxHeldBytes)
            RemoveLowest();
        std::unique_ptr<stIpcMessage> &slot = m_table[view.messageId];
        if (!slot) {
            // Laid out for the first fragment's count; a fragment that does not
            // fit that layout disagrees on the count, which drops the message.
            // The last delivered message's buffer serves again when it is
            // large enough: steady large traffic allocates no buffer.
            std::unique_ptr<stIpcMessage> message;
            // Each fragment is copied to index times kMaxPayload, so the buffer holds count full
            // payloads.
            const size_t capacity = size_t(view.count) * kMaxPayload;
            if (m_spare && m_spare->data.Capacity() >= capacity)
                message = std::move(m_spare);
            else
                message.reset(new (std::nothrow) stIpcMessage);
            const char *before = message ? message->data.data() : nullptr;
            if (!message || !message->data.Resize(capacity)) {
                // Removes the empty slot that operator[] created.
                m_table.erase(view.messageId);
                return;
            }
            if (message->data.data() != before)
                ++m_buffersAllocated;
            message->pieces.clear();
            message->bytes = 0;
            message->count = view.count;
            slot = std::move(message);
        }
        stIpcMessage &entry = *slot;
        // A repeated index is ignored, so its bytes are neither copied nor counted twice.
        if (entry.pieces.emplace(view.index, stIpcMessage::Piece{view.count, view.length}).second) {
            const size_t at = size_t(view.index) * kMaxPayload;
            // A fragment whose index lies past the layout is counted but not copied. Its count
            // must then exceed the first fragment's, so the checks below drop the message.
            if (view.length && at + view.length <= entry.data.size()) {
                std::memcpy(entry.data.data() + at, view.payload, view.length);
                m_bytesCopied += view.length;
            }
            entry.bytes += view.length;
            m_heldBytes += view.length;
        }
        // Completion goes by this fragment's count; the checks below catch entries whose fragments
        // disagree.
        if (entry.pieces.size() < view.count)
            return;
        m_heldBytes -= entry.bytes;
        // The entry leaves the table under the lock; compaction and delivery run without it.
        complete = std::move(slot);
        m_table.erase(view.messageId);
    }

    // Every fragment must agree on the count (and so fit the layout), and the
    // whole must fit.
    const size_t count = complete->pieces.size();
    if (complete->count != count || complete->bytes > kMaxMessage)
        return;
    // Each piece moves down to where the ones before it end. With payload limit P, lengths P, P -
    // 10 and 5 leave the second in place and move the third 5 bytes from 2P to 2P - 10, for 2P - 5
    // bytes in all.
    size_t out = 0;
    for (const auto &piece : complete->pieces) {
        if (piece.second.count != count)
            return;
        // Fragments shorter than a full payload before the last one close the
        // gap; pieces of the sender's own packing are already in place.
        const size_t at = size_t(piece.first) * kMaxPayload;
        if (at != out && piece.second.length) {
            std::memmove(complete->data.data() + out, complete->data.data() + at, piece.second.length);
            m_bytesCopied += piece.second.length;
        }
        out += piece.second.length;
    }
    iovec whole{complete->data.data(), out};
    deliver(&whole, 1, uint32_t(out));
    std::lock_guard<std::mutex> lock(m_lock);
    // The delivered buffer becomes the spare for the next multi-fragment message; a message
    // dropped by the checks above is freed instead.
    m_spare = std::move(complete);
}

size_t CIpcTransProtocol::HeldMessages() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_table.size();
}

bool CIpcTransProtocol::CheckInvariants() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The table makes room before it adds, so it may hold one over the limit.
    bool ok = m_table.size() <= kMaxHeldMessages + 1 && m_heldBytes <= m_maxHeldBytes;
    // Recounts each entry's bytes from its pieces and the grand total from the entries, and both
    // must match the kept sums; assert stops debug builds on a mismatch.
    size_t held = 0;
    for (const auto &entry : m_table) {
        const stIpcMessage &m = *entry.second;
        size_t bytes = 0;
        for (const auto &piece : m.pieces) {
            ok = ok && piece.second.length <= kMaxPayload;
            bytes += piece.second.length;
        }
        ok = ok && bytes == m.bytes;
        held += m.bytes;
    }
    ok = ok && held == m_heldBytes;
    assert(ok);
    return ok;
}

size_t CIpcTransProtocol::HeldBytes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_heldBytes;
}

} // namespace ipc
