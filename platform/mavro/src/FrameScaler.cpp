/*
 * Scales a decoded frame, optionally cropped, into a caller's BGRA buffer through a libswscale
 * context that each FrameScaler keeps, and parks the contexts of destroyed scalers on a
 * process-wide shelf. The shelf holds at most kShelved entries, dropping the oldest, and hands
 * back the most recently shelved context of a matching Shape. A scaler whose shape changes first
 * tries the shelf, shelving its own context in exchange, then lets sws_getCachedContext reuse or
 * replace whatever it holds. Once the shelf's static is destroyed, g_shelfOpen is false and
 * contexts are no longer shelved.
 */
#include "FrameScaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <utility>

namespace mavro {

namespace {

// Contexts kept for the next scalers: a few windows' worth.
constexpr size_t kShelved = 8;

// Outlives every scaler: a scaler freed after the shelf (at exit) frees its
// own context.
std::atomic<bool> g_shelfOpen{true};

class Shelf {
public:
    ~Shelf()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        g_shelfOpen = false;
        m_kept.clear();
    }
    void Put(const FrameScaler::Shape &shape, suite::AvPtr<SwsContext> ctx)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!g_shelfOpen)
            return;
        m_kept.emplace_back(shape, std::move(ctx));
        if (m_kept.size() > kShelved)
            m_kept.pop_front();
    }
    suite::AvPtr<SwsContext> Take(const FrameScaler::Shape &shape)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) {
            if (it->first == shape) {
                suite::AvPtr<SwsContext> ctx = std::move(it->second);
                // std::next(it).base() is the forward iterator to the same element the reverse
                // iterator it points at.
                m_kept.erase(std::next(it).base());
                return ctx;
            }
        }
        return nullptr;
    }

private:
    std::mutex m_mutex;
    std::deque<std::pair<FrameScaler::Shape, suite::AvPtr<SwsContext>>> m_kept;
};

Shelf &TheShelf()
{
    static Shelf shelf;
    return shelf;
}

} // namespace

FrameScaler::~FrameScaler()
{
    // With the shelf closed, m_ctx is left to be freed with the scaler itself.
    if (m_ctx && g_shelfOpen)
        TheShelf().Put(m_shape, std::move(m_ctx));
}

bool FrameScaler::Scale(const AVFrame *frame, int cx, int cy, int cw, int ch, int outW, int outH, uint8_t *dst,
                        int dstStride)
{
    if (!frame || outW <= 0 || outH <= 0)
        return false;
    const AVPixelFormat fmt = AVPixelFormat(frame->format);
    if (cw <= 0 || ch <= 0) {
        cx = cy = 0;
        cw = frame->width;
        ch = frame->height;
    }
    // Chroma planes of 4:2:0 need even crop origins.
    cx &= ~1;
    cy &= ~1;
    cw = std::min(cw, frame->width - cx);
    // Crops running past the frame are shortened; an origin beyond the frame leaves cw or ch at
    // zero or below and returns false.
    ch = std::min(ch, frame->height - cy);
    if (cw <= 0 || ch <= 0)
        return false;
    const uint8_t *src[4] = {};
    int stride[4] = {};
    const bool planar420 = fmt == AV_PIX_FMT_YUV420P || fmt == AV_PIX_FMT_YUVJ420P;
    // Only 4:2:0 planar frames can be cropped; any other format is scaled only as a whole frame.
    if (!planar420 && (cx || cy || cw != frame->width || ch != frame->height))
        return false;
    for (int i = 0; i < 4; ++i) {
        stride[i] = frame->linesize[i];
        src[i] = frame->data[i];
    }
    if (planar420) {
        src[0] += cy * stride[0] + cx;
        src[1] += (cy / 2) * stride[1] + cx / 2;
        src[2] += (cy / 2) * stride[2] + cx / 2;
    }
    const Shape shape{cw, ch, int(fmt), outW, outH};
    if (!(shape == m_shape) && g_shelfOpen) {
        if (suite::AvPtr<SwsContext> kept = TheShelf().Take(shape)) {
            if (m_ctx)
                TheShelf().Put(m_shape, std::move(m_ctx));
            m_ctx = std::move(kept);
        }
    }
    m_shape = shape;
    // Takes the old context: frees it when it cannot be reused.
    m_ctx.reset(sws_getCachedContext(m_ctx.release(), cw, ch, fmt, outW, outH, AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR,
                                     nullptr, nullptr, nullptr));
    if (!m_ctx)
        return false;
    uint8_t *dstPlanes[4] = {dst, nullptr, nullptr, nullptr};
    int dstStrides[4] = {dstStride, 0, 0, 0};
    sws_scale(m_ctx.get(), src, stride, 0, ch, dstPlanes, dstStrides);
    return true;
}

} // namespace mavro
