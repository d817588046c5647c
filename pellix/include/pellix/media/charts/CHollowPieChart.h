#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CWidget.h"
#include "pellix/media/charts/PieChartStruct.h"

#include <QList>
#include <QVector>

namespace Pellix {

// Ring (donut) chart of named, coloured values in one of seven styles; the
// seventh also reports whether a left click hit one of the exception slices.
// GUI thread only.
class PELLIX_EXPORT CHollowPieChart : public CWidget {
    Q_OBJECT
public:
    enum DrawStyle { Style1 = 0, Style2, Style3, Style4, Style5, Style6, Style7 };

    explicit CHollowPieChart(QWidget* parent = nullptr);
    ~CHollowPieChart() override;

    void PrepareElements(const QList<PieChartStruct>& elements);
    void ClearAllElements();
    void SetExceptionItems(const QVector<int>& items);
    void SetTitle(QString title);
    void SetContent(QString content);
    // A new style forgets what the click style recorded: its clicks only
    // resolve once it painted again.
    void SetDrawStyle(DrawStyle style);

    QList<double> Boundaries() const { return m_boundaries; }
    double Radius() const { return m_dRadius; }

Q_SIGNALS:
    void SignalClickedException(bool b_exception);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double CalcSum() const;
    void DrawRing(QPainter& painter, int style);
    void DrawHoleLines(QPainter& painter, QPointF origin, const QFont& first, const QFont& second,
                       const QRect& firstBox, const QRect& secondBox, const QColor& secondColor);
    void DrawRingLegend(QPainter& painter, QPointF origin, int nameOffset, int nameWidth, int nameBox, int valueOffset,
                        bool squareMarker, int whiteInset, bool values);
    void DrawingStyle1(QPainter& painter);
    void DrawingStyle2(QPainter& painter);
    void DrawingStyle3(QPainter& painter);
    void DrawingStyle4(QPainter& painter);
    void DrawingStyle5(QPainter& painter);
    void DrawingStyle6(QPainter& painter);
    void DrawingStyle7(QPainter& painter);

    QList<PieChartStruct> m_elements;
    int m_iMinSide = -1;
    QString m_strTitle;
    DrawStyle m_eStyle = Style4;
    QString m_strContent;
    QList<double> m_boundaries;
    QVector<int> m_exceptionItems;
    double m_dRadius = 0.0;
    QRectF m_pieSquare;
};

}  // namespace Pellix
