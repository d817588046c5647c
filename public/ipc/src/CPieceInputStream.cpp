/*
 * Presents an array of iovec pieces as one protobuf ZeroCopyInputStream without copying: Next
 * hands out the unread rest of the current piece, BackUp returns part of that chunk, Skip moves
 * forward across pieces. The pieces are not owned and must outlive the stream.
 */
#include "CPieceInputStream.h"

#include <climits>

namespace ipc {

bool CPieceInputStream::Next(const void **data, int *size)
{
    // Empty and used-up pieces are passed over.
    while (m_index < m_count && m_offset >= m_parts[m_index].iov_len) {
        ++m_index;
        m_offset = 0;
    }
    if (m_index >= m_count) {
        m_lastSize = 0;
        return false;
    }
    size_t left = m_parts[m_index].iov_len - m_offset;
    // protobuf sizes are int, so a longer piece is handed out over several calls.
    if (left > size_t(INT_MAX))
        left = size_t(INT_MAX);
    *data = static_cast<const char *>(m_parts[m_index].iov_base) + m_offset;
    *size = int(left);
    m_offset += left;
    m_position += int64_t(left);
    m_lastSize = int(left);
    return true;
}

void CPieceInputStream::BackUp(int count)
{
    // Only within the last buffer that Next handed out.
    if (count <= 0 || count > m_lastSize)
        return;
    m_offset -= size_t(count);
    m_position -= count;
    m_lastSize -= count;
}

bool CPieceInputStream::Skip(int count)
{
    // After a Skip, BackUp does nothing.
    m_lastSize = 0;
    while (count > 0) {
        while (m_index < m_count && m_offset >= m_parts[m_index].iov_len) {
            ++m_index;
            m_offset = 0;
        }
        // Running out before count bytes returns false, with the position at the end.
        if (m_index >= m_count)
            return false;
        size_t left = m_parts[m_index].iov_len - m_offset;
        size_t step = left < size_t(count) ? left : size_t(count);
        m_offset += step;
        m_position += int64_t(step);
        count -= int(step);
    }
    return true;
}

} // namespace ipc
