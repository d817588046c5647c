#pragma once

#include "pellix/PellixExport.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QWindow;

namespace Pellix {

// Base of frameless windows that the user can still resize: a press on the
// border band hands the window to the window system's own resize loop, and the
// pointer shows the matching resize cursor along the border.
class PELLIX_EXPORT CWidget : public QWidget {
    Q_OBJECT
public:
    // Hit codes of the border band (the classic non-client codes).
    enum HitCode : unsigned int {
        HitClient = 1,
        HitLeft = 10,
        HitRight = 11,
        HitTop = 12,
        HitTopLeft = 13,
        HitTopRight = 14,
        HitBottom = 15,
        HitBottomLeft = 16,
        HitBottomRight = 17,
    };

    explicit CWidget(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~CWidget() override;

    void setResizable(bool resizable);
    void setMargin(unsigned int margin);
    bool isResizable() const { return m_bResizable; }
    unsigned int margin() const { return m_uMargin; }

    // The edges a hit code stands for; empty for the client area.
    static Qt::Edges EdgesOfHitCode(unsigned int hitCode);

public Q_SLOTS:
    void OnScreenClicked();

protected:
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void ResetMouseAtWhere(unsigned int x, unsigned int y);
    unsigned int OnNcHitTest(unsigned int x, unsigned int y);

    // Hands the window to the window system's interactive resize; false when
    // the platform cannot (the press is consumed either way).
    virtual bool StartSystemResize(Qt::Edges edges);

private:
    void HookWindow();

    bool m_bResizable = true;
    unsigned int m_uMargin = 4;
    bool m_bLeft = false;
    bool m_bRight = false;
    bool m_bTop = false;
    bool m_bBottom = false;
    int m_iCursorShape = -1;
    QList<unsigned int> m_listScreenNumbers;
    QPointer<QWindow> m_pHookedWindow;
};

}  // namespace Pellix
