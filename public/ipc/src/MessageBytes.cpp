#include "ipc/MessageBytes.h"

#include <climits>

#include <google/protobuf/message_lite.h>

#include "CPieceInputStream.h"

namespace ipc {

bool MessageBytes::ParseInto(google::protobuf::MessageLite *message) const
{
    if (m_length > size_t(INT_MAX))
        return false;
    if (!m_parts)
        return message->ParseFromArray(m_data, int(m_length));
    CPieceInputStream in(m_parts->data(), unsigned(m_parts->size()));
    return message->ParseFromZeroCopyStream(&in);
}

std::string MessageBytes::Text() const
{
    if (!m_parts)
        return std::string(m_data ? m_data : "", m_data ? m_length : 0);
    std::string text;
    text.reserve(m_length);
    for (const iovec &p : *m_parts)
        text.append(static_cast<const char *>(p.iov_base), p.iov_len);
    return text;
}

} // namespace ipc
