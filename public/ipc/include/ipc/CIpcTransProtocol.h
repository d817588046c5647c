// Framing of RPC envelopes into fragments on the pipe.
//
// A fragment: start marker "ABC\0", message id, fragment count, fragment
// index, payload length (each 32-bit little-endian), up to 8192 payload
// bytes, end marker "EFG\0". The fragments of one message follow each other
// in one buffer that goes to the transfer layer in one send.
//
// One object reads one connection: ParseStream keeps a fragment cut by the end
// of a chunk until the next chunk, and the reassembly table belongs to that
// connection alone. ParseStream is called by one thread at a time (the
// connection's receiving thread); PackMessage may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/uio.h>
#include <vector>

#include "ipc/CBufferPool.h"
#include "ipc/CByteBuffer.h"

namespace ipc {

// A message whose fragments arrive apart: each payload is copied once, to its
// place in the message's own buffer (fragment index times the full payload),
// so the whole message is delivered from there without joining.
struct stIpcMessage {
    struct Piece {
        uint32_t count = 0;
        uint32_t length = 0;
    };
    uint32_t count = 0; // of the first fragment: the buffer's layout
    std::map<uint32_t, Piece> pieces;
    size_t bytes = 0; // payload bytes held
    CByteBuffer data;
};

class CIpcTransProtocol {
public:
    static constexpr uint32_t kMaxPayload = 8192;
    static constexpr uint32_t kMaxFragments = 1024;
    static constexpr uint32_t kMaxMessage = kMaxPayload * kMaxFragments;
    static constexpr uint32_t kFrameOverhead = 24;
    static constexpr size_t kMaxHeldMessages = 100;
    // Incomplete messages are also bounded by their bytes, so a peer cannot
    // make the table hold 100 nearly whole 8 MiB messages.
    static constexpr size_t kDefaultMaxHeldBytes = 3 * size_t(kMaxMessage);

    using DeliverFunction = std::function<void(const char *data, uint32_t length)>;
    // A message as the pieces it lies in (several when its fragments came in
    // one chunk and were not joined), length bytes in all.
    using DeliverPartsFunction = std::function<void(const iovec *parts, unsigned int count, uint32_t length)>;

    explicit CIpcTransProtocol(size_t maxHeldBytes = kDefaultMaxHeldBytes);
    ~CIpcTransProtocol();
    CIpcTransProtocol(const CIpcTransProtocol &) = delete;
    CIpcTransProtocol &operator=(const CIpcTransProtocol &) = delete;

    // Appends the fragments of one message to buffer. False (buffer as it
    // was) for null data, length 0 or over 8388608.
    bool PackMessage(const char *data, uint32_t length, std::vector<char> &buffer);

    // The same fragments as PackMessage without copying the payload: headers
    // gets the markers and headers, parts the pieces in wire order, pointing
    // into headers and data (both must stay until the pieces are sent). Same
    // refusals as PackMessage; on failure parts is empty.
    bool PackParts(const char *data, uint32_t length, std::vector<char> &headers, std::vector<iovec> &parts);
    // The same for a message given as pieces (length bytes in all); a
    // fragment may take bytes of several pieces.
    bool PackParts(const iovec *pieces, unsigned int pieceCount, uint32_t length, std::vector<char> &headers,
                   std::vector<iovec> &parts);

    // Reads one received chunk and delivers every message completed by it, in
    // the order they complete, on the calling thread.
    void ParseStream(const char *data, uint32_t length, const DeliverFunction &deliver);
    // The same, delivering each message where its payloads lie: the
    // fragments of a message that came whole in this chunk are not joined.
    // The pieces are valid during the call only.
    void ParseStream(const char *data, uint32_t length, const DeliverPartsFunction &deliver);

    // A large message received straight into place (see FramePlacement): one
    // span of its bytes goes to a string of this object's, so that a reader
    // can take the string as it is; the frame's other bytes go to a buffer.
    struct Span {
        size_t at = 0; // in the message's bytes
        size_t length = 0;
        std::string *bytes = nullptr; // holds the span once the frame is whole
    };
    // From the message's first bytes (startLength of its messageLength):
    // the span to receive apart, or false.
    using PickSpan = std::function<bool(const char *start, size_t startLength, size_t messageLength, Span *span)>;
    using DeliverPlacedFunction =
        std::function<void(const iovec *parts, unsigned int count, uint32_t length, const Span &span)>;
    // A frame of length bytes, its first headLength bytes in head: when it is
    // one whole message in the sender's own packing, and pick names a span,
    // fills rest with where the frame's other bytes go. False: the frame is
    // read with ParseStream as usual.
    bool PlanPlaced(const char *head, size_t headLength, uint32_t length, const PickSpan &pick,
                    std::vector<iovec> *rest);
    // The planned frame is whole (head as given to PlanPlaced): checks each
    // fragment as ParseStream would and delivers the message with its span;
    // a frame that is not what its first fragment promised is read as usual
    // (span length 0).
    void FinishPlaced(const char *head, size_t headLength, const DeliverPlacedFunction &deliver);

    // State of the reassembly table and the carried partial fragment.
    size_t HeldMessages() const;
    size_t HeldBytes() const;
    size_t CarriedBytes() const { return m_carry.size(); }
    // The table's rules (asserted in debug builds; tests check the result
    // after every chunk): at most one over kMaxHeldMessages, held bytes
    // within the limit and equal to what the entries' pieces hold.
    bool CheckInvariants() const;
    // Payload bytes copied so far (into message buffers and the carried
    // fragment) and message buffers allocated, to show what reassembly costs.
    uint64_t BytesCopied() const { return m_bytesCopied; }
    uint64_t BuffersAllocated() const { return m_buffersAllocated; }

private:
    struct FragmentView {
        uint32_t messageId, count, index, length;
        const char *payload;
    };
    enum class Check { Bad, Incomplete, Complete };

    static void WriteHeader(char *p, uint32_t id, uint32_t count, uint32_t index, uint32_t payload);
    static Check CheckAt(const char *buf, size_t len, size_t pos, FragmentView *view);
    static size_t FindMarker(const char *buf, size_t len, size_t from);
    static size_t NextComplete(const char *buf, size_t len, size_t from);

    // Consumes as much of buf as possible; returns the offset of the bytes to
    // carry to the next chunk.
    size_t ParseBuffer(const char *buf, size_t len, const DeliverPartsFunction &deliver);
    // Tries to join a whole message laid out in the buffer from pos; returns
    // the bytes used, or 0 when the fragments do not follow each other.
    size_t JoinContiguous(const char *buf, size_t len, size_t pos, const FragmentView &first,
                          const DeliverPartsFunction &deliver);
    void Reassemble(const FragmentView &view, const DeliverPartsFunction &deliver);
    // Completes a carried fragment from the start of the next chunk; returns
    // the bytes of data used, or npos when the chunk must be joined to the
    // carried bytes instead (a cut header, or a fragment that proves noise).
    size_t FinishCarried(const char *data, size_t length, const DeliverPartsFunction &deliver);
    void RemoveLowest();

    // One stretch of a placed frame: its bytes lie in the head, the side
    // buffer or the span's string (at offset).
    struct PlacedRun {
        enum Where { Head, Side, InSpan } where;
        size_t frameAt;
        size_t length;
        size_t offset;
    };
    void AddPlacedRun(PlacedRun::Where where, size_t frameAt, size_t length, size_t offset);
    char *PlacedBytes(const PlacedRun &run, const char *head);
    // Where n bytes of the placed frame from frameAt lie, appended to pieces
    // (joined with the last piece where they follow it).
    void AppendPlaced(const char *head, size_t frameAt, size_t n, std::vector<iovec> &pieces);
    template <typename Fn> void ForEachPlaced(const char *head, size_t frameAt, size_t n, Fn &&fn);
    void CopyPlaced(const char *head, size_t frameAt, size_t n, char *out);
    bool PlacedFragmentsAgree(const char *head);

    std::atomic<uint32_t> m_nextId{0};
    CBufferPool m_pool;
    mutable std::mutex m_lock;
    std::map<uint32_t, std::unique_ptr<stIpcMessage>> m_table;
    std::unique_ptr<stIpcMessage> m_spare; // the last delivered message's buffer
    size_t m_heldBytes = 0;
    size_t m_maxHeldBytes;
    std::vector<char> m_carry;
    CByteBuffer m_join;
    std::vector<iovec> m_joinParts;
    // The placed frame: its layout and where its bytes went.
    struct Placed {
        bool planned = false;
        uint32_t length = 0, messageId = 0, count = 0;
        size_t headLength = 0;
        Span span;
        std::vector<PlacedRun> runs;
        size_t cursor = 0; // the run the last look ended in
    } m_placed;
    std::string m_spanBytes;
    CByteBuffer m_side;
    std::vector<iovec> m_placedParts;
    std::atomic<uint64_t> m_bytesCopied{0};
    std::atomic<uint64_t> m_buffersAllocated{0};
};

} // namespace ipc
