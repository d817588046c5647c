#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CWidget.h"
#include "pellix/foundation/GradientParam.h"

#include <QVector>

class QSpacerItem;

namespace Pellix {

class CFancyFrame;
class CLabel;

// A level meter between a title and a percentage, side by side or stacked.
// Built by SetInit; until then every other call does nothing.
class PELLIX_EXPORT CStateMonitorSlider : public CWidget {
    Q_OBJECT
public:
    enum InitStyle { Horizontal = 0, Vertical = 1 };

    explicit CStateMonitorSlider(QWidget* parent = nullptr);
    ~CStateMonitorSlider() override;

    // Builds the children once; later calls change nothing.
    void SetInit(InitStyle style);
    void SetTitle(const QString& title);
    void HideTitle();
    void SetGradientParams(QVector<GradientParam>& params);
    CFancyFrame* GetFrame() const { return m_pFrame; }
    CLabel* GetStateLabel() const { return m_pStateLabel; }
    CLabel* GetTitleLabel() const { return m_pTitleLabel; }
    // Heights of the spaces around the meter (stacked arrangement only).
    void SetInterval(const int& top, const int& bottom);

public Q_SLOTS:
    void OnUpdateStateMonitor(double iValue);

private:
    CFancyFrame* m_pFrame = nullptr;
    CLabel* m_pStateLabel = nullptr;
    CLabel* m_pTitleLabel = nullptr;
    QSpacerItem* m_pTopSpacer = nullptr;
    QSpacerItem* m_pBottomSpacer = nullptr;
};

}  // namespace Pellix
