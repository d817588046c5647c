#pragma once

#include "pellix/PellixExport.h"

#include <QObject>
#include <QPoint>

class QPainter;

namespace Pellix {

class CAnimationProgressBar;

// What a host shows on a time bar beyond its scale (recordings, marks). The bar
// paints its delegates after the scale and offers them every plain click first.
// GUI thread only.
class PELLIX_EXPORT CAbstractDelegate : public QObject {
    Q_OBJECT
public:
    explicit CAbstractDelegate(QObject* parent = nullptr);
    ~CAbstractDelegate() override;

    // Drops the delegate's data; the bar never calls it.
    virtual void Clear();
    // Paints into the bar's picture with the bar's painter.
    virtual void Draw(QPainter& painter) = 0;
    // A plain click at a widget position; true when the delegate took it.
    virtual bool ClickedAt(QPoint pos) = 0;

    CAnimationProgressBar* AnimationProgressBar() const { return m_pBar; }

protected:
    // Makes the bar the delegate's Qt parent and its bar.
    void SetAnimationProgressBar(CAnimationProgressBar* bar);

private:
    friend class CAnimationProgressBar;
    CAnimationProgressBar* m_pBar = nullptr;
};

}  // namespace Pellix
