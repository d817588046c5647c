#pragma once

#include "pellix/PellixExport.h"
#include "pellix/media/charts/PieChartStruct.h"

#include <QList>
#include <QWidget>

namespace Pellix {

// Pie chart painted in one of three styles: a ring with values, a full pie
// with a legend and a total, or a half-circle gauge. GUI thread only.
class PELLIX_EXPORT CPieChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit CPieChartWidget(QWidget* parent = nullptr);
    ~CPieChartWidget() override;

    void PrepareElements(const QList<PieChartStruct>& elements);
    void ClearAllElements();
    void SetDrawStyle(const DrawStyle& style);
    void SetTextDrawType(const DrawType& type);
    DrawStyle GetDrawStyle() const { return m_eDrawStyle; }
    int Side() const { return m_iSide; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double CalcSum() const;
    void DrawSlices(QPainter& painter, const QRectF& square);
    void DrawStyle1();
    void DrawStyle2();
    void DrawStyle3();

    QList<PieChartStruct> m_elements;
    DrawType m_eTextDrawType = DrawTypeValue;
    DrawStyle m_eDrawStyle = DrawStyleRing;
    int m_iSide = -1;
};

}  // namespace Pellix
