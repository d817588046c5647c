// CIpcTransProtocol: large messages received straight into place.
#include "ipc/CIpcTransProtocol.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ipc {

namespace {
// Four-byte marker a frame must start with; its terminating zero is compared as well.
const char kStart[4] = {'A', 'B', 'C', '\0'};
// Four-byte trailer expected right after each fragment's payload.
const char kEnd[4] = {'E', 'F', 'G', '\0'};
} // namespace

// Appends a run mapping frame bytes frameAt..frameAt+length to a place in memory; a zero length
// adds nothing. A run is merged into the last one only when both go to the same place, touch in
// the frame and in their target, and lie on the same side of headLength, so no run ever straddles
// the end of the head.
void CIpcTransProtocol::AddPlacedRun(PlacedRun::Where where, size_t frameAt, size_t length, size_t offset)
{
    if (length == 0)
        return;
    if (!m_placed.runs.empty()) {
        PlacedRun &last = m_placed.runs.back();
        // Bytes that came with the head stay apart from those still to come.
        const bool inHead = frameAt < m_placed.headLength;
        if (last.where == where && last.frameAt + last.length == frameAt && last.offset + last.length == offset &&
            (last.frameAt < m_placed.headLength) == inHead) {
            last.length += length;
            return;
        }
    }
    m_placed.runs.push_back(PlacedRun{where, frameAt, length, offset});
}

// Resolves a run to its memory: head runs point into the received head at their frame position,
// side runs into m_side and span runs into m_spanBytes, each at the run's offset.
char *CIpcTransProtocol::PlacedBytes(const PlacedRun &run, const char *head)
{
    switch (run.where) {
    case PlacedRun::Head:
        return const_cast<char *>(head) + run.frameAt;
    case PlacedRun::Side:
        return m_side.data() + run.offset;
    case PlacedRun::InSpan:
        break;
    }
    return &m_spanBytes[0] + run.offset;
}

// Prepares to receive a frame of length bytes, of which headLength have arrived at head, so that
// the span chosen by pick lands directly in m_spanBytes and everything else outside the head in
// m_side. On true, rest holds iovecs for every byte still to come, in frame order, and
// FinishPlaced must follow once they are filled; on false nothing is planned.
bool CIpcTransProtocol::PlanPlaced(const char *head, size_t headLength, uint32_t length, const PickSpan &pick,
                                   std::vector<iovec> *rest)
{
    m_placed.planned = false;
    rest->clear();
    FragmentView first;
    // Only the start of a multi-fragment message qualifies: nothing carried over, more frame still
    // to come, and a complete first fragment at offset 0 with index 0 and a full payload.
    if (!head || !pick || !m_carry.empty() || headLength >= length ||
        CheckAt(head, headLength, 0, &first) != Check::Complete || std::memcmp(head, kStart, 4) != 0 ||
        first.count < 2 || first.index != 0 || first.length != kMaxPayload)
        return false;
    // The sender's packing: every fragment full but the last, one after the
    // other, nothing else in the frame.
    const size_t count = first.count;
    const size_t overhead = count * kFrameOverhead;
    if (length <= overhead)
        return false;
    // Example: with count 3 and kMaxPayload M, total must lie between 2M + 1 and 3M, and the last
    // fragment carries total - 2M.
    const size_t total = length - overhead;
    if (total <= (count - 1) * kMaxPayload || total > count * kMaxPayload)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A message whose id is already being joined is left to the ordinary path.
        if (m_table.count(first.messageId))
            return false;
    }
    Span span;
    // pick sees the first payload and the total and must return a non-empty span that fits inside
    // the total payload.
    if (!pick(first.payload, first.length, total, &span) || span.length == 0 || span.at > total ||
        span.length > total - span.at)
        return false;

    m_placed.runs.clear();
    m_placed.headLength = headLength;
    size_t side = 0;
    // Bytes of the span that came with the head are copied at the end.
    const auto add = [&](size_t frameAt, size_t n, bool inSpan, size_t spanAt) {
        if (frameAt < headLength) {
            const size_t inHead = std::min(n, headLength - frameAt);
            AddPlacedRun(inSpan ? PlacedRun::InSpan : PlacedRun::Head, frameAt, inHead, inSpan ? spanAt : frameAt);
            frameAt += inHead;
            spanAt += inHead;
            n -= inHead;
        }
        if (n && inSpan) {
            AddPlacedRun(PlacedRun::InSpan, frameAt, n, spanAt);
        } else if (n) {
            AddPlacedRun(PlacedRun::Side, frameAt, n, side);
            side += n;
        }
    };
    for (size_t k = 0; k < count; ++k) {
        // Fragment k starts at k strides and holds a 20-byte header, its payload and a 4-byte
        // trailer; payload bytes from..to are its slice of the message.
        const size_t at = k * (kMaxPayload + kFrameOverhead);
        const size_t payload = k + 1 < count ? kMaxPayload : total - k * kMaxPayload;
        const size_t from = k * kMaxPayload, to = from + payload;
        // The overlap of this slice with the span, empty when spanFrom >= spanTo.
        const size_t spanFrom = std::max(from, span.at), spanTo = std::min(to, span.at + span.length);
        add(at, 20, false, 0);
        if (spanFrom < spanTo) {
            add(at + 20, spanFrom - from, false, 0);
            add(at + 20 + (spanFrom - from), spanTo - spanFrom, true, spanFrom - span.at);
            add(at + 20 + (spanTo - from), to - spanTo, false, 0);
        } else {
            add(at + 20, payload, false, 0);
        }
        add(at + 20 + payload, 4, false, 0);
    }
    try {
        // Buffers are sized only once all runs are known, since the side size is their sum; the
        // pointers taken below hold only while neither buffer is resized before FinishPlaced.
        if (!m_side.Resize(side))
            return false;
        // Only growth is filled: a string a reader gave back keeps its
        // length for the next message.
        if (m_spanBytes.size() != span.length)
            m_spanBytes.resize(span.length);
        rest->reserve(m_placed.runs.size());
    } catch (const std::bad_alloc &) {
        return false;
    }
    // Because no run straddles headLength, this keeps exactly the bytes not yet received.
    for (const PlacedRun &run : m_placed.runs)
        if (run.frameAt >= headLength)
            rest->push_back(iovec{PlacedBytes(run, head), run.length});
    span.bytes = &m_spanBytes;
    m_placed.span = span;
    m_placed.length = length;
    m_placed.messageId = first.messageId;
    m_placed.count = uint32_t(count);
    m_placed.planned = true;
    return true;
}

// Calls fn on the memory behind frame bytes frameAt..frameAt+n, one piece per run crossed, relying
// on the runs lying in frame order without gaps.
template <typename Fn> void CIpcTransProtocol::ForEachPlaced(const char *head, size_t frameAt, size_t n, Fn &&fn)
{
    const auto &runs = m_placed.runs;
    size_t &i = m_placed.cursor;
    // Each pass reads forward through the frame: look on from the last run.
    if (i >= runs.size() || runs[i].frameAt > frameAt)
        i = 0;
    // The cursor is kept when the new start is at or past its run, so ascending calls do not
    // rescan; otherwise the search restarts from the first run.
    while (i + 1 < runs.size() && runs[i + 1].frameAt <= frameAt)
        ++i;
    for (size_t k = i; n > 0 && k < runs.size(); ++k) {
        // skip is nonzero only for the first run visited, where frameAt may fall inside it.
        const size_t skip = frameAt - runs[k].frameAt;
        const size_t take = std::min(n, runs[k].length - skip);
        fn(PlacedBytes(runs[k], head) + skip, take);
        frameAt += take;
        n -= take;
    }
}

void CIpcTransProtocol::AppendPlaced(const char *head, size_t frameAt, size_t n, std::vector<iovec> &pieces)
{
    ForEachPlaced(head, frameAt, n, [&pieces](char *p, size_t take) {
        // Pieces adjacent in memory are joined into one iovec.
        if (!pieces.empty() && static_cast<char *>(pieces.back().iov_base) + pieces.back().iov_len == p)
            pieces.back().iov_len += take;
        else
            pieces.push_back(iovec{p, take});
    });
}

void CIpcTransProtocol::CopyPlaced(const char *head, size_t frameAt, size_t n, char *out)
{
    ForEachPlaced(head, frameAt, n, [&out](const char *p, size_t take) {
        std::memcpy(out, p, take);
        out += take;
    });
}

// Checks every fragment's header against one built from the planned id, count, index and payload
// size, and its trailer against kEnd; PlanPlaced checked only the first fragment.
bool CIpcTransProtocol::PlacedFragmentsAgree(const char *head)
{
    const size_t count = m_placed.count;
    const size_t total = m_placed.length - count * kFrameOverhead;
    for (size_t k = 0; k < count; ++k) {
        const size_t at = k * (kMaxPayload + kFrameOverhead);
        const size_t payload = k + 1 < count ? kMaxPayload : total - k * kMaxPayload;
        char want[20], got[20];
        WriteHeader(want, m_placed.messageId, uint32_t(count), uint32_t(k), uint32_t(payload));
        CopyPlaced(head, at, 20, got);
        if (std::memcmp(want, got, 20) != 0)
            return false;
        CopyPlaced(head, at + 20 + payload, 4, got);
        if (std::memcmp(kEnd, got, 4) != 0)
            return false;
    }
    return true;
}

// Completes a planned receive once the whole frame is in place; head and headLength must match the
// plan, else nothing happens and the plan stays.
void CIpcTransProtocol::FinishPlaced(const char *head, size_t headLength, const DeliverPlacedFunction &deliver)
{
    if (!m_placed.planned || !head || headLength != m_placed.headLength)
        return;
    // Cleared first so a plan is used at most once, whichever way this ends.
    m_placed.planned = false;
    // Span bytes that arrived with the head were left there and are copied into the span now.
    for (const PlacedRun &run : m_placed.runs)
        if (run.where == PlacedRun::InSpan && run.frameAt < headLength) {
            std::memcpy(&m_spanBytes[0] + run.offset, head + run.frameAt, run.length);
            m_bytesCopied += run.length;
        }
    const size_t count = m_placed.count;
    const size_t total = m_placed.length - count * kFrameOverhead;
    if (!PlacedFragmentsAgree(head)) {
        // Not the sender's packing after all: read it as any other frame.
        if (!m_join.Resize(m_placed.length))
            return;
        // The whole frame is gathered into m_join and parsed again, delivered with an empty span;
        // if m_join cannot be sized the message is not delivered.
        CopyPlaced(head, 0, m_placed.length, m_join.data());
        m_bytesCopied += m_placed.length;
        ParseStream(m_join.data(), m_placed.length,
                    DeliverPartsFunction([&deliver](const iovec *parts, unsigned int n, uint32_t length) {
                        deliver(parts, n, length, Span());
                    }));
        return;
    }
    // The payloads are delivered where they lie, headers and trailers left out, with total as
    // their length.
    m_placedParts.clear();
    for (size_t k = 0; k < count; ++k) {
        const size_t at = k * (kMaxPayload + kFrameOverhead);
        const size_t payload = k + 1 < count ? kMaxPayload : total - k * kMaxPayload;
        AppendPlaced(head, at + 20, payload, m_placedParts);
    }
    deliver(m_placedParts.data(), unsigned(m_placedParts.size()), uint32_t(total), m_placed.span);
}

} // namespace ipc
