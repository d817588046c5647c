/*
 * Pairs a CPieChartWidget with a QLabel; Chart and InformationLabel return these two children so
 * callers can reach them directly.
 */
#pragma once

#include "pellix/PellixExport.h"
#include "pellix/media/charts/PieChartStruct.h"

#include <QWidget>

class QLabel;

namespace Pellix {

class CPieChartWidget;

// A pie chart above a one-line information label.
class PELLIX_EXPORT CPieChartContainer : public QWidget {
    Q_OBJECT
public:
    explicit CPieChartContainer(QWidget* parent = nullptr);
    ~CPieChartContainer() override;

    void PrepareElements(const QList<PieChartStruct>& elements);
    void SetDrawStyle(const DrawStyle& style);
    void SetInformationLabelText(const QString& text);

    CPieChartWidget* Chart() const { return m_pChart; }
    QLabel* InformationLabel() const { return m_pLabel; }

private:
    // Raw pointers, which Chart and InformationLabel return as they are.
    CPieChartWidget* m_pChart;
    QLabel* m_pLabel;
};

}  // namespace Pellix
