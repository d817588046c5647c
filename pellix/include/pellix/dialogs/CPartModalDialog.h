#pragma once

#include "pellix/PellixExport.h"

#include <QPointer>
#include <QWidget>

class QEventLoop;
class QLabel;

namespace Pellix {

// Blocks one part of a window: a sibling laid exactly over the cover widget,
// following its position and size, with a centred label for a text or an
// animation. Exec() waits in a local loop until Quit() or the dialog closes.
class PELLIX_EXPORT CPartModalDialog : public QWidget {
    Q_OBJECT
public:
    explicit CPartModalDialog(QWidget* coverWidget);
    // Covers the first of `widget` and its ancestors whose dynamic property
    // `propertyName` is true. Without such a widget nothing is covered: the
    // dialog stays a hidden child of `widget` and Exec() returns at once.
    CPartModalDialog(const QString& propertyName, QWidget* widget);
    ~CPartModalDialog() override;

    QLabel* GetLabel() const { return m_pLabel; }
    QWidget* GetCoverWidget() const { return m_pCoverWidget; }
    bool IsExecuting() const { return !m_pLoop.isNull(); }

public Q_SLOTS:
    void Exec();
    void Quit();

Q_SIGNALS:
    void SignalQuitEventLoop();
    void SignalMousePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Init(QWidget* coverWidget);

    QLabel* m_pLabel = nullptr;
    QPointer<QWidget> m_pCoverWidget;
    QPointer<QEventLoop> m_pLoop;
};

}  // namespace Pellix
