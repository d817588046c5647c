// The picture a session shows now (for captures).
#include "Session.h"

namespace halvane {

bool Session::CurrentPicture(std::shared_ptr<const Clip> *clip, int64_t *index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_kind == Kind::None || !m_clip || m_clip->frames.empty())
        return false;
    const int64_t n = int64_t(m_clip->frames.size());
    const int64_t shown = m_frame > 0 ? m_frame - 1 : 0; // the last frame sent
    *clip = m_clip;
    *index = ((shown % n) + n) % n;
    return true;
}

} // namespace halvane
