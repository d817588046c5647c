#pragma once

#include "pellix/PellixExport.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

class QTimeLine;
class QWidget;

namespace Pellix {

class CFancyDialog;

// Fades one widget out by lowering its window opacity along a time line and
// hides it at the end; the mouse resting on the widget holds the fade, leaving
// it starts a fresh one.
class PELLIX_EXPORT CAutoShader : public QObject {
    Q_OBJECT
public:
    explicit CAutoShader(QObject* parent = nullptr);
    ~CAutoShader() override;

    void SetAutoShadeWidget(QWidget* widget);
    QWidget* GetAutoShadeWidget() const { return m_pShadeWidget; }
    void SetShadeDuration(int ms);
    int GetShadeDuration() const { return m_iDuration; }
    void SetShadeWidgetPos(const QPoint& pos, QWidget* reference);
    void StartAutoShade();
    void StopAutoShade();
    bool IsShading() const;

Q_SIGNALS:
    void SignalShadeActionFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void OnValueChanged(qreal val);

private:
    friend class CFancyDialog;
    // Centres the shade widget over the reference window (or the primary
    // screen) when no point was stored, else moves it to the stored point.
    void InitShadeWidgetShow();

    QPoint m_pos;
    QTimeLine* m_pTimeLine = nullptr;
    int m_iDuration = 4000;
    QPointer<QWidget> m_pShadeWidget;
    QPointer<QWidget> m_pReferenceWidget;
};

}  // namespace Pellix
