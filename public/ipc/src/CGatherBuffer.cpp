/*
 * Collects a serialized message as a list of pieces for a gathered send. Some pieces sit in one
 * owned block that grows by doubling, and others alias caller memory. Owned pieces are kept as
 * offsets because Grow moves the block, and Parts turns them into pointers only when called, after
 * writing has ended.
 */
#include "ipc/CGatherBuffer.h"

#include <climits>
#include <cstring>
#include <new>

namespace ipc {

void CGatherBuffer::Clear()
{
    // The owned block and its capacity are kept for the next message.
    m_used = 0;
    m_total = 0;
    m_pieces.clear();
    m_parts.clear();
}

bool CGatherBuffer::Grow(size_t atLeast)
{
    if (m_capacity - m_used >= atLeast)
        return true;
    size_t capacity = m_capacity ? m_capacity : kChunk;
    // Doubles until the free room fits: capacity 8 with 6 bytes used and atLeast 8 grows to 16,
    // leaving 10 free.
    while (capacity - m_used < atLeast)
        capacity *= 2;
    std::unique_ptr<char[]> bigger(new (std::nothrow) char[capacity]);
    if (!bigger)
        return false;
    if (m_used)
        std::memcpy(bigger.get(), m_owned.get(), m_used);
    m_owned = std::move(bigger);
    m_capacity = capacity;
    return true;
}

bool CGatherBuffer::Next(void **data, int *size)
{
    if (m_capacity - m_used < kChunk / 2 && !Grow(kChunk))
        return false;
    size_t room = m_capacity - m_used;
    if (room > size_t(INT_MAX))
        room = size_t(INT_MAX);
    // Owned room that directly follows the last owned piece extends that piece, so the bytes
    // written between aliased pieces stay one iovec.
    if (!m_pieces.empty() && !m_pieces.back().alias && m_pieces.back().offset + m_pieces.back().length == m_used)
        m_pieces.back().length += room;
    else
        m_pieces.push_back(Piece{nullptr, m_used, room});
    *data = m_owned.get() + m_used;
    *size = int(room);
    m_used += room;
    m_total += room;
    return true;
}

void CGatherBuffer::BackUp(int count)
{
    // Only the last buffer handed out by Next can be backed up.
    Piece &last = m_pieces.back();
    last.length -= size_t(count);
    m_used -= size_t(count);
    m_total -= size_t(count);
    if (last.length == 0)
        m_pieces.pop_back();
}

bool CGatherBuffer::WriteAliasedRaw(const void *data, int size)
{
    if (size <= 0)
        return size == 0;
    // Aliased bytes count toward the total but take no room in the owned block.
    m_pieces.push_back(Piece{static_cast<const char *>(data), 0, size_t(size)});
    m_total += size_t(size);
    return true;
}

const std::vector<iovec> &CGatherBuffer::Parts()
{
    m_parts.clear();
    for (const Piece &p : m_pieces)
        m_parts.push_back(iovec{const_cast<char *>(p.alias ? p.alias : m_owned.get() + p.offset), p.length});
    return m_parts;
}

} // namespace ipc
