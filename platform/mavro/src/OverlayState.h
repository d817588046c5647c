// The overlays of one port: which kinds are switched on and the boxes the
// last decoded picture carried. Updated on the port's decode thread, drawn on
// the GUI thread while the picture is painted; its own lock is never held
// across a callback.
#pragma once

#include "streamfmt/OverlaySei.h"

#include <QSize>
#include <mutex>

class QPainter;

namespace mavro {

class OverlayState {
public:
    // Kinds of Davo_RenderPrivateData.
    static constexpr int kIntelligent = 1;
    static constexpr int kMotion = 2;

    void Set(int kind, bool on);
    bool IsOn(int kind) const;
    // The overlay data of a decoded access unit (none clears the boxes).
    void Update(const char *accessUnit, size_t length);
    void Draw(QPainter *painter, const QSize &size) const;

private:
    mutable std::mutex m_mutex;
    bool m_intelligent = false;
    bool m_motion = false;
    streamfmt::OverlayData m_data;
};

} // namespace mavro
