#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/GradientParam.h"

#include <QVector>
#include <QWidget>

namespace Pellix {

class CProgressFrame;

// A gradient bar (224 x 20) at the top-left corner, shown up to the value.
class PELLIX_EXPORT CSelfDrawProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit CSelfDrawProgressBar(QWidget* parent = nullptr);
    ~CSelfDrawProgressBar() override;

    void SetGradientParams(const QVector<GradientParam>& params);
    // Values above 100 show a full bar.
    void UpdateStateMonitor(unsigned int value);

private:
    CProgressFrame* m_pFrame = nullptr;
};

}  // namespace Pellix
