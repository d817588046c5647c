/*
 * Checks the pipe framing of CIpcTransProtocol and the reuse of CBufferPool buffers. Each fragment
 * on the wire is a 24-byte frame around its payload: a 4-byte start marker, then four 4-byte
 * fields (message id, fragment count, fragment index, payload length), the payload, and a 4-byte
 * end marker. The tests pack messages with PackMessage or PackParts and read them back with
 * ParseStream, which reports each whole message through a delivery callback. They also feed
 * hand-made, damaged and split fragments and watch what the reassembly table holds. The later
 * tests check placed reception, where PlanPlaced lays out where the bytes after a head go and
 * FinishPlaced delivers the message with one span kept apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ipc/CBufferPool.h"
#include "ipc/CIpcTransProtocol.h"

using ipc::CIpcTransProtocol;

namespace {

// Builds a repeatable byte pattern where byte i is (i * 131 + seed * 7) & 0xff. With seed 1, byte
// 0 is 7 and byte 1 is 138, so messages packed with different seeds can be told apart.
std::string Pattern(size_t n, int seed = 1)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char((i * 131 + seed * 7) & 0xff);
    return s;
}

// Reads four bytes at offset at in host byte order, through memcpy so the offset need not be
// aligned. The caller must make sure at + 4 is within b.
uint32_t Le32(const std::vector<char> &b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Appends the four bytes of v in host order, so Le32 reads back the same value.
void PutLe32(std::string &s, uint32_t v)
{
    s.append(reinterpret_cast<const char *>(&v), 4);
}

// One fragment built by hand, so tests can make bad ones.
std::string Fragment(uint32_t id, uint32_t count, uint32_t index, const std::string &payload, const char *end = "EFG",
                     int32_t lengthOverride = -1)
{
    // The start marker is "ABC" plus its terminating NUL, four bytes in all, as is the end marker.
    // A 5-byte payload such as "first" therefore gives a 29-byte fragment. A non-negative
    // lengthOverride writes a length field that disagrees with the payload, so tests can build
    // broken frames.
    std::string f("ABC", 4);
    PutLe32(f, id);
    PutLe32(f, count);
    PutLe32(f, index);
    PutLe32(f, lengthOverride >= 0 ? uint32_t(lengthOverride) : uint32_t(payload.size()));
    f += payload;
    f.append(end, 4);
    return f;
}

// The lambda from fn captures this, so a Sink must outlive every parse that uses it. Each
// delivered message is copied into got in arrival order.
struct Sink {
    std::vector<std::string> got;
    CIpcTransProtocol::DeliverFunction fn()
    {
        return [this](const char *d, uint32_t n) { got.emplace_back(d, n); };
    }
};

// Parses one chunk, then checks the parser's invariants after every chunk, not only at the end.
void Feed(CIpcTransProtocol &p, Sink &sink, const std::string &chunk)
{
    p.ParseStream(chunk.data(), uint32_t(chunk.size()), sink.fn());
    EXPECT_TRUE(p.CheckInvariants());
}

} // namespace

// Sizes at each edge. 0 is refused. 8192 fits one fragment. 8193 needs two, the last with a 1-byte
// payload. 8388608 is 1024 fragments of 8192 and is the largest accepted; one byte more is
// refused.
TEST(PipeFraming, PackSizesAndLayout)
{
    struct Case {
        size_t size;
        bool ok;
        uint32_t fragments;
        size_t lastPayload;
    } cases[] = {
        {0, false, 0, 0},       {1, true, 1, 1}, {8192, true, 1, 8192}, {8193, true, 2, 1}, {8388608, true, 1024, 8192},
        {8388609, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        CIpcTransProtocol p;
        // The pattern has at least one byte so msg.data() points at real storage even when the
        // size packed is zero.
        std::string msg = Pattern(c.size ? c.size : 1);
        // The two leading bytes show that packing appends after what is already there, and that a
        // refusal leaves the buffer at 2 bytes.
        std::vector<char> buf = {'x', 'y'}; // packing appends
        bool ok = p.PackMessage(msg.data(), uint32_t(c.size), buf);
        ASSERT_EQ(ok, c.ok);
        // Gathered packing lays out the same bytes, with no copy of the payload.
        CIpcTransProtocol gathered;
        std::vector<char> headers;
        // The dummy entry lets the refusal case show that PackParts leaves the list empty.
        std::vector<iovec> parts = {iovec{nullptr, 0}};
        ASSERT_EQ(gathered.PackParts(msg.data(), uint32_t(c.size), headers, parts), c.ok);
        if (!ok) {
            EXPECT_EQ(buf.size(), 2u);
            EXPECT_TRUE(parts.empty());
            continue;
        }
        std::vector<char> joined;
        for (const iovec &part : parts) {
            const char *base = static_cast<const char *>(part.iov_base);
            // Any part longer than one 24-byte frame is taken to be payload, and it must point
            // into msg itself.
            if (part.iov_len > 24) {
                EXPECT_TRUE(base >= msg.data() && base + part.iov_len <= msg.data() + msg.size());
            }
            joined.insert(joined.end(), base, base + part.iov_len);
        }
        EXPECT_TRUE(std::vector<char>(buf.begin() + 2, buf.end()) == joined);
        // For 8193 bytes this is 2 + 8193 + 2 * 24 = 8243.
        EXPECT_EQ(buf.size(), 2 + c.size + c.fragments * 24);
        size_t at = 2;
        for (uint32_t i = 0; i < c.fragments; ++i) {
            EXPECT_EQ(std::memcmp(buf.data() + at, "ABC", 4), 0);
            // A fresh object gives its first message id 1.
            EXPECT_EQ(Le32(buf, at + 4), 1u); // first message of a new object
            EXPECT_EQ(Le32(buf, at + 8), c.fragments);
            EXPECT_EQ(Le32(buf, at + 12), i);
            uint32_t len = Le32(buf, at + 16);
            EXPECT_EQ(len, i + 1 < c.fragments ? 8192u : c.lastPayload);
            // The end marker follows the 20-byte header and len payload bytes.
            EXPECT_EQ(std::memcmp(buf.data() + at + 20 + len, "EFG", 4), 0);
            at += 24 + len;
        }
        // And it reads back whole.
        Sink sink;
        // Parses with the same object that packed, skipping the two prefix bytes.
        p.ParseStream(buf.data() + 2, uint32_t(buf.size() - 2), sink.fn());
        EXPECT_TRUE(p.CheckInvariants());
        ASSERT_EQ(sink.got.size(), 1u);
        EXPECT_TRUE(sink.got[0] == msg.substr(0, c.size));
    }
}

// Refused packs (null data, zero size, zero-size PackParts) must not use up an id: the second
// accepted message still gets 2. Ids are counted per object, so other starts again at 1.
TEST(PipeFraming, IdsCountPerObjectAndRefusalsTakeNone)
{
    CIpcTransProtocol p;
    std::vector<char> a, b, c;
    ASSERT_FALSE(p.PackMessage(nullptr, 5, a));
    ASSERT_TRUE(p.PackMessage("x", 1, a));
    ASSERT_FALSE(p.PackMessage("x", 0, b));
    std::vector<char> headers;
    std::vector<iovec> parts;
    ASSERT_FALSE(p.PackParts("x", 0, headers, parts));
    ASSERT_TRUE(p.PackMessage("y", 1, b));
    EXPECT_EQ(Le32(a, 4), 1u);
    EXPECT_EQ(Le32(b, 4), 2u);
    CIpcTransProtocol other;
    ASSERT_TRUE(other.PackMessage("z", 1, c));
    EXPECT_EQ(Le32(c, 4), 1u);
}

TEST(PipeFraming, ReadingDamagedAndSplitInput)
{
    // Each fragment is 24 bytes plus its payload, so one is 29 bytes and its first 23 bytes cannot
    // hold a frame.
    const std::string one = Fragment(1, 1, 0, "first");
    const std::string two = Fragment(2, 1, 0, "second");
    const std::string three = Fragment(3, 1, 0, "third");
    // Each bad fragment with id 9 sits in front of a good one, so the parser must skip it and find
    // the next start marker. The last case is a 20-byte header claiming 4000 payload bytes, which
    // the chunk does not hold.
    struct Case {
        const char *name;
        std::vector<std::string> chunks;
        std::vector<std::string> expect;
    } cases[] = {
        {"three whole messages in one chunk", {one + two + three}, {"first", "second", "third"}},
        {"noise before a marker", {"0123456789" + one}, {"first"}},
        {"chunk without a marker", {std::string(100, 'q')}, {}},
        {"23 bytes yield nothing", {one.substr(0, 23)}, {}},
        {"count over 1024", {Fragment(9, 1025, 0, "bad") + one}, {"first"}},
        {"index not below count", {Fragment(9, 3, 3, "bad") + one}, {"first"}},
        {"length over 8192", {Fragment(9, 1, 0, "bad", "EFG", 8193) + one}, {"first"}},
        {"wrong end marker", {Fragment(9, 1, 0, "bad", "XYZ") + one}, {"first"}},
        {"zero-length payload", {Fragment(4, 1, 0, "")}, {""}},
        {"two fragments in two chunks", {Fragment(5, 2, 0, "ab"), Fragment(5, 2, 1, "cd")}, {"abcd"}},
        {"fragments out of order", {Fragment(5, 2, 1, "cd") + Fragment(5, 2, 0, "ab")}, {"abcd"}},
        {"repeated index keeps the first copy",
         {Fragment(6, 3, 0, "a1") + Fragment(6, 3, 0, "a2") + Fragment(6, 3, 1, "b") + Fragment(6, 3, 2, "c")},
         {"a1bc"}},
        // A fragment cut by a chunk's end waits for the rest.
        {"fragment cut across chunks", {one.substr(0, 9), one.substr(9) + two}, {"first", "second"}},
        {"marker cut across chunks", {"zz" + one.substr(0, 2), one.substr(2)}, {"first"}},
        // A false marker whose length runs past the chunk does not hide a
        // whole fragment behind it.
        {"false marker before a whole fragment", {Fragment(9, 2, 0, "", "EFG", 4000).substr(0, 20) + one}, {"first"}},
    };
    // A fresh parser for each case, so nothing held or carried leaks from one case to the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CIpcTransProtocol p;
        Sink sink;
        for (const std::string &chunk : c.chunks)
            Feed(p, sink, chunk);
        EXPECT_EQ(sink.got, c.expect);
    }
}

TEST(PipeFraming, DisagreeingCountsDropTheMessage)
{
    {
        // held count 3, arriving count 2: the entry is full at 2 of 2, the join fails
        CIpcTransProtocol p;
        Sink sink;
        Feed(p, sink, Fragment(7, 3, 0, "a"));
        Feed(p, sink, Fragment(7, 2, 1, "b"));
        EXPECT_TRUE(sink.got.empty());
        // No held entry is left: the failed join drops the message rather than keeping it.
        EXPECT_EQ(p.HeldMessages(), 0u);
    }
    {
        // the other order waits for a third fragment
        CIpcTransProtocol p;
        Sink sink;
        Feed(p, sink, Fragment(7, 2, 1, "b"));
        Feed(p, sink, Fragment(7, 3, 0, "a"));
        EXPECT_TRUE(sink.got.empty());
        // The single entry stays held, waiting for more fragments.
        EXPECT_EQ(p.HeldMessages(), 1u);
    }
}

// Two zero-length fragments complete message 9 as an empty message, and message 10 behind them in
// the same chunk is still delivered.
TEST(PipeFraming, EmptyFragmentsInOneChunkJoinToAnEmptyMessage)
{
    CIpcTransProtocol p;
    Sink sink;
    Feed(p, sink, Fragment(9, 2, 0, "") + Fragment(9, 2, 1, "") + Fragment(10, 1, 0, "z"));
    ASSERT_EQ(sink.got.size(), 2u);
    EXPECT_EQ(sink.got[0], "");
    EXPECT_EQ(sink.got[1], "z");
    EXPECT_EQ(p.HeldMessages(), 0u);
}

TEST(PipeFraming, TableKeepsAtMostAHundredAndOneMessages)
{
    CIpcTransProtocol p;
    Sink sink;
    Feed(p, sink, Fragment(1, 2, 0, "a"));
    for (uint32_t id = 2; id <= 101; ++id)
        Feed(p, sink, Fragment(id, 2, 0, "x"));
    // 101 entries: message 1 plus ids 2 through 101, each waiting for its second fragment.
    EXPECT_EQ(p.HeldMessages(), 101u);
    // Message 1 is trimmed; its second fragment sits alone in a new entry.
    Feed(p, sink, Fragment(1, 2, 1, "b"));
    EXPECT_TRUE(sink.got.empty());
    // The count stays at 101 after the new entry for message 1 is added.
    EXPECT_EQ(p.HeldMessages(), 101u);
    // A later complete message still comes through.
    Feed(p, sink, Fragment(200, 2, 0, "c") + Fragment(200, 2, 1, "d"));
    EXPECT_EQ(sink.got, std::vector<std::string>{"cd"});
}

// The byte bound given to the constructor is 4 * 8192 = 32768. Each of the ten messages holds one
// full 8192-byte payload, so only four entries fit.
TEST(PipeFraming, TableIsBoundedByBytes)
{
    const std::string full(8192, 'p');
    CIpcTransProtocol p(4 * 8192);
    Sink sink;
    for (uint32_t id = 1; id <= 10; ++id)
        Feed(p, sink, Fragment(id, 3, 0, full));
    EXPECT_LE(p.HeldBytes(), 4u * 8192);
    EXPECT_EQ(p.HeldMessages(), 4u);
    // The newest messages survive and can complete.
    Feed(p, sink, Fragment(10, 3, 1, full) + Fragment(10, 3, 2, "end"));
    ASSERT_EQ(sink.got.size(), 1u);
    // Three fragments joined: 8192 + 8192 + 3 = 16387 bytes.
    EXPECT_EQ(sink.got[0].size(), 2 * 8192 + 3u);
}

// m1 packs to fragments of 8192 and 808 bytes, and m2 to one of 300, so the wire is 9000 + 300 + 3
// * 24 = 9372 bytes. Cuts step by 97 from 1.
TEST(PipeFraming, InterleavedMessagesAndEveryChunkSplit)
{
    // Two packed messages, fed in every split position of their bytes.
    CIpcTransProtocol packer;
    std::vector<char> wire;
    std::string m1 = Pattern(9000, 1), m2 = Pattern(300, 2);
    ASSERT_TRUE(packer.PackMessage(m1.data(), uint32_t(m1.size()), wire));
    ASSERT_TRUE(packer.PackMessage(m2.data(), uint32_t(m2.size()), wire));
    std::string bytes(wire.begin(), wire.end());
    for (size_t cut = 1; cut < bytes.size(); cut += 97) {
        CIpcTransProtocol p;
        Sink sink;
        Feed(p, sink, bytes.substr(0, cut));
        Feed(p, sink, bytes.substr(cut));
        ASSERT_EQ(sink.got.size(), 2u) << cut;
        EXPECT_TRUE(sink.got[0] == m1 && sink.got[1] == m2) << cut;
        // Once both halves are fed, no partial fragment is carried over.
        EXPECT_EQ(p.CarriedBytes(), 0u);
    }
}

TEST(PipeFraming, LargeMessageInOddSplitsIsPlacedOnceWithoutAJoin)
{
    // 8 MiB (the most a message holds) cut at sizes that never meet a
    // fragment's edge: each payload byte is copied once into the message's
    // buffer, apart from the fragment cut by each chunk's end.
    const std::string message = Pattern(CIpcTransProtocol::kMaxMessage, 3);
    CIpcTransProtocol packer;
    std::vector<char> wire;
    ASSERT_TRUE(packer.PackMessage(message.data(), uint32_t(message.size()), wire));
    for (size_t split : {size_t(65521), size_t(8191), size_t(100003)}) {
        CIpcTransProtocol p;
        Sink sink;
        size_t chunks = 0;
        // chunks counts the calls made, and the last chunk is only what remains of the wire.
        for (size_t at = 0; at < wire.size(); at += split, ++chunks) {
            p.ParseStream(wire.data() + at, uint32_t(std::min(split, wire.size() - at)), sink.fn());
            EXPECT_TRUE(p.CheckInvariants());
        }
        ASSERT_EQ(sink.got.size(), 1u) << split;
        EXPECT_TRUE(sink.got[0] == message) << split;
        // The whole message goes into one buffer.
        EXPECT_EQ(p.BuffersAllocated(), 1u) << split;
        const uint64_t carried =
            uint64_t(chunks) * (CIpcTransProtocol::kMaxPayload + CIpcTransProtocol::kFrameOverhead);
        EXPECT_GE(p.BytesCopied(), message.size()) << split;
        EXPECT_LE(p.BytesCopied(), message.size() + carried) << split;
        EXPECT_EQ(p.HeldMessages(), 0u);
        EXPECT_EQ(p.CarriedBytes(), 0u);
        // The next large message takes the same buffer again.
        for (size_t at = 0; at < wire.size(); at += split) {
            p.ParseStream(wire.data() + at, uint32_t(std::min(split, wire.size() - at)), sink.fn());
            EXPECT_TRUE(p.CheckInvariants());
        }
        ASSERT_EQ(sink.got.size(), 2u) << split;
        EXPECT_TRUE(sink.got[1] == message) << split;
        // A second pass on the same object still counts one allocation, so the buffer from the
        // first message is taken again.
        EXPECT_EQ(p.BuffersAllocated(), 1u) << split;
    }
}

TEST(PipeFraming, ShortFragmentsArrivingApartStillJoin)
{
    // Fragments shorter than a full payload before the last one, each in a
    // chunk of its own and out of order.
    CIpcTransProtocol p;
    Sink sink;
    Feed(p, sink, Fragment(5, 3, 2, "789"));
    Feed(p, sink, Fragment(5, 3, 0, "12"));
    Feed(p, sink, Fragment(5, 3, 1, "3456"));
    EXPECT_EQ(sink.got, std::vector<std::string>{"123456789"});
    // Payloads of 2, 4 and 3 bytes join to 9, and nothing stays held after the join.
    EXPECT_EQ(p.HeldBytes(), 0u);
}

// A guard takes a buffer from the pool and returns it when it leaves scope. Taking one again gives
// back the same buffer, emptied but keeping at least the 1000 bytes of capacity it had.
TEST(BufferPool, BuffersAreReusedAndKeepCapacity)
{
    ipc::CBufferPool pool;
    ipc::CBufferPool::Buffer *first;
    {
        ipc::CBufferGuard g(pool);
        first = g.get();
        first->assign(1000, 'a');
        EXPECT_EQ(pool.InUseCount(), 1u);
    }
    EXPECT_EQ(pool.FreeCount(), 1u);
    ipc::CBufferGuard g(pool);
    EXPECT_EQ(g.get(), first);
    EXPECT_TRUE(g.get()->empty());
    EXPECT_GE(g.get()->capacity(), 1000u);
    // Release is called with null while g still holds its buffer.
    pool.Release(nullptr);
}

namespace {
// What a placed frame delivered: the message joined, and its span's bytes.
struct PlacedResult {
    // Whether PlanPlaced accepted the frame.
    bool planned = false;
    // Each message FinishPlaced delivered, joined from its parts.
    std::vector<std::string> got;
    // The span's bytes, copied only when the delivered span has a length.
    std::string span;
};

// Receives wire as the frame reader would with a placement: the first
// headLength bytes in a block of their own, the rest where the plan says.
// damage changes one received byte of the rest (its offset in wire).
PlacedResult ReceivePlaced(CIpcTransProtocol &p, const std::vector<char> &wire, size_t headLength, size_t spanAt,
                           size_t spanLength, size_t damageAt = 0)
{
    // The callback handed to PlanPlaced asks for the span at spanAt with spanLength bytes, and
    // declines when the length is zero. rest receives the iovecs that the bytes after the head
    // must fill, in wire order.
    PlacedResult result;
    const std::string head(wire.data(), headLength);
    std::vector<iovec> rest;
    result.planned = p.PlanPlaced(
        head.data(), head.size(), uint32_t(wire.size()),
        [&](const char *, size_t, size_t, CIpcTransProtocol::Span *span) {
            span->at = spanAt;
            span->length = spanLength;
            return spanLength > 0;
        },
        &rest);
    if (!result.planned)
        return result;
    // Copies the rest of the wire into the planned pieces in order. damageAt is counted from the
    // start of wire, and only offsets at or past headLength can be hit, so 0 means no damage.
    size_t at = headLength;
    for (const iovec &piece : rest) {
        std::memcpy(piece.iov_base, wire.data() + at, piece.iov_len);
        if (damageAt >= at && damageAt < at + piece.iov_len)
            static_cast<char *>(piece.iov_base)[damageAt - at] ^= 0x5a;
        at += piece.iov_len;
    }
    // The planned pieces must cover exactly the bytes after the head.
    EXPECT_EQ(wire.size(), at);
    p.FinishPlaced(head.data(), head.size(),
                   [&](const iovec *parts, unsigned int count, uint32_t length, const CIpcTransProtocol::Span &span) {
                       std::string joined;
                       for (unsigned int i = 0; i < count; ++i)
                           joined.append(static_cast<const char *>(parts[i].iov_base), parts[i].iov_len);
                       EXPECT_EQ(size_t(length), joined.size());
                       result.got.push_back(joined);
                       if (span.length)
                           result.span = *span.bytes;
                   });
    EXPECT_TRUE(p.CheckInvariants());
    return result;
}
} // namespace

TEST(PipeFraming, PlacedMessageArrivesWholeWithItsSpanApart)
{
    // One full fragment is kMaxPayload payload bytes plus kFrameOverhead frame bytes.
    const size_t frag = CIpcTransProtocol::kMaxPayload + CIpcTransProtocol::kFrameOverhead;
    struct Case {
        const char *name;
        // headLength of frag + 3 ends the head three bytes into the second fragment's header, and
        // 2 * frag - 2 ends it inside the second fragment's end marker. In the last case 9 +
        // 299992 = 300001, so the span ends on the message's final byte.
        size_t size, headLength, spanAt, spanLength;
    } cases[] = {
        {"span across fragments", 300000, 65536, 100, 200000},
        {"largest message", CIpcTransProtocol::kMaxMessage, 65536, 40, CIpcTransProtocol::kMaxMessage - 50},
        {"head cut inside a header", 300000, frag + 3, 60, 299940},
        {"head cut inside an end marker", 300000, 2 * frag - 2, 60, 299000},
        {"span inside the head", 300000, 65536, 100, 1000},
        {"span to the last byte", 300001, 65536, 9, 299992},
    };
    // Later cases run on the buffers left by earlier ones.
    CIpcTransProtocol p; // one object throughout: buffers are reused
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string msg = Pattern(c.size, int(c.size % 7));
        std::vector<char> wire;
        // A temporary packer is used, so every wire starts again at message id 1.
        ASSERT_TRUE(CIpcTransProtocol().PackMessage(msg.data(), uint32_t(msg.size()), wire));
        const PlacedResult r = ReceivePlaced(p, wire, c.headLength, c.spanAt, c.spanLength);
        ASSERT_TRUE(r.planned);
        ASSERT_EQ(1u, r.got.size());
        EXPECT_TRUE(r.got[0] == msg);
        EXPECT_TRUE(r.span == msg.substr(c.spanAt, c.spanLength));
    }
}

TEST(PipeFraming, PlacedFrameThatBreaksItsPromiseIsReadAsUsual)
{
    const size_t frag = CIpcTransProtocol::kMaxPayload + CIpcTransProtocol::kFrameOverhead;
    // 300000 bytes are 36 full fragments plus a last one of 5088 bytes (300000 - 36 * 8192), so
    // fragment 36 is the last.
    const std::string msg = Pattern(300000);
    std::vector<char> wire, trailing;
    ASSERT_TRUE(CIpcTransProtocol().PackMessage(msg.data(), uint32_t(msg.size()), wire));
    trailing = wire;
    trailing.push_back('A');
    struct Case {
        const char *name;
        const std::vector<char> &wire;
        // Offsets fall inside fragments 20, 30 and 36: their start marker, id, index field and
        // length field. 20 * frag + 20 + 8192 + 1 is the second byte of fragment 20's end marker.
        // The trailing case adds one byte after the message and damages nothing.
        size_t damageAt; // 0: none
    } cases[] = {
        {"start marker", wire, 20 * frag},
        {"message id", wire, 20 * frag + 4},
        {"fragment index", wire, 30 * frag + 12},
        {"payload length", wire, 36 * frag + 16},
        {"end marker", wire, 20 * frag + 20 + 8192 + 1},
        {"last end marker", wire, wire.size() - 1},
        {"a byte after the message", trailing, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> damaged = c.wire;
        if (c.damageAt)
            damaged[c.damageAt] ^= 0x5a;
        CIpcTransProtocol usual;
        Sink sink;
        // The usual parser reads the damaged bytes, and the placed reading must deliver the same
        // messages, keep no span, and leave the same held and carried state.
        usual.ParseStream(damaged.data(), uint32_t(damaged.size()), sink.fn());
        CIpcTransProtocol p;
        const PlacedResult r = ReceivePlaced(p, c.wire, 65536, 100, 200000, c.damageAt);
        ASSERT_TRUE(r.planned);
        EXPECT_EQ(sink.got, r.got);
        EXPECT_TRUE(r.span.empty());
        EXPECT_EQ(usual.HeldMessages(), p.HeldMessages());
        EXPECT_EQ(usual.CarriedBytes(), p.CarriedBytes());
    }
}

TEST(PipeFraming, OnlyAWholeMessageInTheSendersPackingIsPlaced)
{
    const std::string msg = Pattern(300000);
    // one is an 8000-byte message, a single fragment of 8024 bytes.
    std::vector<char> wire, one, shortFirst;
    ASSERT_TRUE(CIpcTransProtocol().PackMessage(msg.data(), uint32_t(msg.size()), wire));
    ASSERT_TRUE(CIpcTransProtocol().PackMessage(msg.data(), 8000, one));
    // Fewer bytes than a last fragment needs.
    const std::vector<char> cut(wire.begin(), wire.end() - 5088);
    // Same total, but a first fragment shorter than a full payload.
    const std::string shortFrag = Fragment(1, 2, 0, msg.substr(0, 100)),
                      rest = Fragment(1, 2, 1, msg.substr(100, 8192));
    // Two fragments of 100 and 8192 payload bytes: the same total as the sender's 8192 plus 100,
    // but in the other order.
    shortFirst.assign(shortFrag.begin(), shortFrag.end());
    shortFirst.insert(shortFirst.end(), rest.begin(), rest.end());
    struct Case {
        const char *name;
        const std::vector<char> &wire;
        size_t headLength, spanAt, spanLength;
        // When carry is set, the parser holds the first 10 bytes of a cut fragment before the
        // placed frame arrives.
        bool carry;
    } cases[] = {
        {"one fragment", one, 4000, 10, 100, false},
        {"fewer bytes than the fragments need", cut, 65536, 100, 1000, false},
        {"short first fragment", shortFirst, 8000, 10, 10, false},
        {"no span", wire, 65536, 0, 0, false},
        {"span past the end", wire, 65536, 299990, 11, false},
        {"head without the first fragment", wire, 8000, 10, 10, false},
        {"a cut fragment waits", wire, 65536, 100, 1000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CIpcTransProtocol p;
        if (c.carry) {
            Sink sink;
            Feed(p, sink, Fragment(9, 1, 0, "abc").substr(0, 10));
            ASSERT_EQ(10u, p.CarriedBytes());
        }
        // The head is clipped to the wire's length, so a case may ask for a longer head than its
        // wire holds. A span at 299990 with 11 bytes would end at 300001, one byte past the
        // message.
        EXPECT_FALSE(ReceivePlaced(p, c.wire, std::min(c.headLength, c.wire.size()), c.spanAt, c.spanLength).planned);
    }
}
