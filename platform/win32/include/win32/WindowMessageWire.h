// Wire format of the window-message link (WM_COPYDATA between programs).
//
// One connection carries one message: the sender connects, writes a request,
// reads the reply and closes. All numbers are little-endian.
//   request: "WMCD", u32 message (0x004A), u64 wParam (sender's window id, 0
//            for none), u64 dwData (the code), u32 cbData (at most 4 MiB),
//            then cbData bytes of payload;
//   reply:   "WMCR", i64 result (the receiver's LRESULT).
//
// WindowMessageReader takes the request bytes as they arrive and says when a
// whole request is there, or why the bytes can never make one. It is plain
// data: any thread, one reader per connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

constexpr uint32_t kWmCopyData = 0x004A;
constexpr size_t kWindowMessageMaxPayload = 4u * 1024u * 1024u;
constexpr size_t kWindowMessageHeaderSize = 4 + 4 + 8 + 8 + 4;
constexpr size_t kWindowMessageReplySize = 4 + 8;

struct WindowMessageRequest {
    uint32_t message = kWmCopyData;
    uint64_t wParam = 0;
    uint64_t dwData = 0;
    std::vector<uint8_t> payload;
};

std::string EncodeWindowMessageRequest(const WindowMessageRequest &request);
std::string EncodeWindowMessageReply(int64_t result);
// False when the bytes are not a whole reply with the right magic.
bool DecodeWindowMessageReply(const std::string &bytes, int64_t *result);

class WindowMessageReader {
public:
    enum class State { NeedMore, Complete, BadMagic, BadMessage, TooLarge };

    // Takes more bytes; bytes past a complete request are ignored.
    State Feed(const uint8_t *data, size_t size);
    State GetState() const { return m_state; }
    // Bytes taken so far (header and payload).
    size_t Received() const { return m_header.size() + m_request.payload.size(); }
    // The request, once the state is Complete.
    const WindowMessageRequest &Request() const { return m_request; }
    static const char *Describe(State state);

private:
    State ParseHeader();

    State m_state = State::NeedMore;
    std::string m_header;
    uint32_t m_payloadSize = 0;
    WindowMessageRequest m_request;
};

} // namespace win32
