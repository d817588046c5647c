#pragma once

#include "pellix/foundation/GradientParam.h"

#include <QFrame>
#include <QMap>
#include <QVector>

namespace Pellix {

// Fixed 224 x 20 bar painted with a gradient and covered from the value on
// with the background colour.
class CProgressFrame : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QColor m_colorBackGround READ BackGroundColor WRITE SetBackGroundColor)
public:
    explicit CProgressFrame(QWidget* parent);
    ~CProgressFrame() override;

    void SetValue(int value);
    int Value() const { return m_iValue; }
    void SetGradientParams(const QVector<GradientParam>& params);
    QColor BackGroundColor() const { return m_colorBackGround; }
    void SetBackGroundColor(const QColor& color) { m_colorBackGround = color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMap<double, QColor> m_mapGradient;
    int m_iValue = 0;
    QColor m_colorBackGround = Qt::white;
};

}  // namespace Pellix
