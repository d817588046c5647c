// Bytes of one outgoing message as pieces for a gathered send: what is
// written lands in a buffer of its own, while a large string or bytes field
// that protobuf offers for aliasing stays where it lies and becomes a piece
// of its own. The message must stay alive and unchanged until the pieces
// are sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sys/uio.h>
#include <vector>

#include <google/protobuf/io/zero_copy_stream.h>

namespace ipc {

class CGatherBuffer : public google::protobuf::io::ZeroCopyOutputStream {
public:
    // Fields smaller than this are copied: a piece of its own costs more.
    static constexpr size_t kChunk = 64 * 1024;

    // Empties it, keeping the owned buffer's capacity.
    void Clear();

    bool Next(void **data, int *size) override;
    void BackUp(int count) override;
    int64_t ByteCount() const override { return int64_t(m_total); }
    bool AllowsAliasing() const override { return true; }
    bool WriteAliasedRaw(const void *data, int size) override;

    // The pieces in order; valid until the next write or Clear.
    const std::vector<iovec> &Parts();
    size_t Size() const { return m_total; }
    // Bytes written into the owned buffer (the rest is referred to).
    size_t CopiedBytes() const { return m_used; }

private:
    struct Piece {
        const char *alias; // null: owned bytes from offset
        size_t offset;
        size_t length;
    };
    bool Grow(size_t atLeast);

    std::unique_ptr<char[]> m_owned;
    size_t m_capacity = 0;
    size_t m_used = 0;
    size_t m_total = 0;
    std::vector<Piece> m_pieces;
    std::vector<iovec> m_parts;
};

} // namespace ipc
