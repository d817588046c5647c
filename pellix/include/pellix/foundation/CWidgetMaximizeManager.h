/*
 * Holds the process-wide maximise mode as a CUiSingleton made on the first Instance() call. It
 * keeps the base ReleasedWithApplication, which returns false, so it lives until the holder's
 * static destructor runs.
 */
#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CUiSingleton.h"

namespace Pellix {

// 1 makes a maximise request show full screen; anything else maximises to the
// screen's available area.
enum WidgetMaximizeMode { WidgetMaximizeNormal = 0, WidgetMaximizeFullScreen = 1 };

class CWidgetMaximizeManager;
// Stops other files from instantiating the template, so every user shares one exported Storage()
// and one object.
extern template class PELLIX_EXPORT CUiSingleton<CWidgetMaximizeManager>;

class PELLIX_EXPORT CWidgetMaximizeManager : public CUiSingleton<CWidgetMaximizeManager> {
public:
    CWidgetMaximizeManager(const CWidgetMaximizeManager& other);
    CWidgetMaximizeManager& operator=(const CWidgetMaximizeManager& other);
    ~CWidgetMaximizeManager() override;

    void SetWidgetMaximizeMode(WidgetMaximizeMode mode);
    WidgetMaximizeMode GetWidgetMaximizeMode() const;

private:
    friend class CUiSingleton<CWidgetMaximizeManager>;
    CWidgetMaximizeManager();

    WidgetMaximizeMode m_eMode = WidgetMaximizeNormal;
};

}  // namespace Pellix
