/*
 * Declares the level meter: paintEvent reads the value, row count, row picture height and gradient
 * stops from plain members. The two colours are also Qt properties, which a style sheet can set as
 * qproperty-m_colorBackGround and qproperty-m_colorDrawBrush.
 */
#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CFrame.h"
#include "pellix/foundation/GradientParam.h"

#include <QMap>
#include <QVector>

namespace Pellix {

// Vertical level meter: a gradient ruled into 2-pixel rows, the rows above
// the level dimmed.
class PELLIX_EXPORT CFancyFrame : public CFrame {
    Q_OBJECT
    Q_PROPERTY(QColor m_colorBackGround READ BackGroundColor WRITE SetBackGroundColor)
    Q_PROPERTY(QColor m_colorDrawBrush READ DrawBrushColor WRITE SetDrawBrushColor)
public:
    explicit CFancyFrame(QWidget* parent = nullptr);
    ~CFancyFrame() override;

    void SetValue(int value);
    int Value() const { return m_iValue; }
    void SetGradientParams(QVector<GradientParam>& params);
    void SetBackGroundColor(const QColor& color);
    QColor BackGroundColor() const { return m_colorBackGround; }
    void SetDrawBrushColor(const QColor& color);
    QColor DrawBrushColor() const { return m_colorDrawBrush; }
    void SetFixedWidth(int width);
    void SetFixedHeight(int height);
    void SetRowCount(int count);
    void SetItemPicHeight(int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A QMap keeps its entries in ascending key order, whatever order they were inserted in.
    QMap<double, QColor> m_mapGradient;
    int m_iValue = 0;
    // Opaque dark and mid grey until a setter or style sheet replaces them.
    QColor m_colorBackGround{31, 31, 31, 255};
    QColor m_colorDrawBrush{102, 102, 102, 255};
    int m_iRowCount = 50;
    int m_iItemPicHeight = 0;
};

}  // namespace Pellix
