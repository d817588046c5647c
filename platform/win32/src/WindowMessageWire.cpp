/*
 * Encodes and decodes the window-message wire format. A request is the magic "WMCD", then
 * little-endian fields at fixed offsets (message 4 bytes at 4, wParam 8 at 8, dwData 8 at 16,
 * payload size 4 at 24), then the payload. A reply is the magic "WMCR" and an 8-byte result. The
 * reader takes a request in pieces of any size: header first, then payload, and ends in a final
 * state.
 */
#include "win32/WindowMessageWire.h"

#include <algorithm>
#include <cstring>

namespace win32 {

namespace {
const char kRequestMagic[4] = {'W', 'M', 'C', 'D'};
const char kReplyMagic[4] = {'W', 'M', 'C', 'R'};

// Writes the low `bytes` bytes of value, least significant first, and drops any higher bytes;
// 0x0102 with bytes 2 gives 0x02, 0x01.
void PutLe(std::string *out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Precondition: in holds at least pos + bytes bytes. Callers only pass a full header or a reply
// whose size was checked.
uint64_t GetLe(const std::string &in, size_t pos, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint64_t(static_cast<uint8_t>(in[pos + i])) << (8 * i);
    return value;
}
} // namespace

std::string EncodeWindowMessageRequest(const WindowMessageRequest &request)
{
    std::string out(kRequestMagic, sizeof kRequestMagic);
    PutLe(&out, request.message, 4);
    PutLe(&out, request.wParam, 8);
    PutLe(&out, request.dwData, 8);
    PutLe(&out, request.payload.size(), 4);
    out.append(reinterpret_cast<const char *>(request.payload.data()), request.payload.size());
    return out;
}

std::string EncodeWindowMessageReply(int64_t result)
{
    std::string out(kReplyMagic, sizeof kReplyMagic);
    PutLe(&out, static_cast<uint64_t>(result), 8);
    return out;
}

bool DecodeWindowMessageReply(const std::string &bytes, int64_t *result)
{
    // Size and magic are checked first, so the read of offsets 4 to 11 stays inside the reply.
    if (bytes.size() != kWindowMessageReplySize || std::memcmp(bytes.data(), kReplyMagic, 4) != 0)
        return false;
    *result = static_cast<int64_t>(GetLe(bytes, 4, 8));
    return true;
}

WindowMessageReader::State WindowMessageReader::Feed(const uint8_t *data, size_t size)
{
    // Once the state leaves NeedMore, any bytes left over are neither read nor kept.
    while (size > 0 && m_state == State::NeedMore) {
        if (m_header.size() < kWindowMessageHeaderSize) {
            size_t take = std::min(size, kWindowMessageHeaderSize - m_header.size());
            m_header.append(reinterpret_cast<const char *>(data), take);
            data += take;
            size -= take;
            // A bad magic is refused as soon as its four bytes are in.
            if (m_header.size() >= 4 && std::memcmp(m_header.data(), kRequestMagic, 4) != 0)
                m_state = State::BadMagic;
            else if (m_header.size() == kWindowMessageHeaderSize)
                m_state = ParseHeader();
            continue;
        }
        // This is reached only after ParseHeader returned NeedMore, so m_payloadSize is known and
        // within the limit.
        size_t take = std::min<size_t>(size, m_payloadSize - m_request.payload.size());
        m_request.payload.insert(m_request.payload.end(), data, data + take);
        data += take;
        size -= take;
        if (m_request.payload.size() == m_payloadSize)
            m_state = State::Complete;
    }
    return m_state;
}

WindowMessageReader::State WindowMessageReader::ParseHeader()
{
    m_request.message = static_cast<uint32_t>(GetLe(m_header, 4, 4));
    m_request.wParam = GetLe(m_header, 8, 8);
    m_request.dwData = GetLe(m_header, 16, 8);
    m_payloadSize = static_cast<uint32_t>(GetLe(m_header, 24, 4));
    // All fields are filled before the checks, and the message is checked before the size.
    if (m_request.message != kWmCopyData)
        return State::BadMessage;
    if (m_payloadSize > kWindowMessageMaxPayload)
        return State::TooLarge;
    m_request.payload.reserve(m_payloadSize);
    // A zero-size payload completes at the header, so Feed never enters the payload step with
    // nothing to take.
    return m_payloadSize == 0 ? State::Complete : State::NeedMore;
}

const char *WindowMessageReader::Describe(State state)
{
    switch (state) {
    case State::NeedMore:
        return "truncated request";
    case State::Complete:
        return "complete request";
    case State::BadMagic:
        return "bad magic";
    case State::BadMessage:
        return "message other than WM_COPYDATA";
    case State::TooLarge:
        return "payload above 4 MiB";
    }
    return "unknown";
}

} // namespace win32
