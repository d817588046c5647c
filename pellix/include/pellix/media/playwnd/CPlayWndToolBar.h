#pragma once

#include "pellix/PellixExport.h"

#include <QFrame>
#include <QList>

#include <memory>

namespace Pellix {

struct CPlayWndToolBarUi;

// One-row tool bar for the bottom of a play window: the host's widgets sit
// right-aligned after a stretch, one fixed widget at the far right; what does
// not fit moves into a pop-up panel opened by a "More" button. The row is
// re-laid out whenever the bar's width changes. GUI thread.
class PELLIX_EXPORT CPlayWndToolBar : public QFrame {
    Q_OBJECT
public:
    enum Side : int { Left = 0, Center = 1, Right = 2 };

    explicit CPlayWndToolBar(QWidget* parent = nullptr);
    ~CPlayWndToolBar() override;

    void AddWidgets(Side side, QList<QWidget*>& widgets);
    void AddWidgets(QList<QWidget*>& left, QList<QWidget*>& center, QList<QWidget*>& right);
    // Left: put first; centre or right: appended.
    void AddExtraWidgets(Side side, QWidget* widget);
    bool IsMouseEnterExtend();
    void SetToolBarContentsMargins(int left, int top, int right, int bottom);
    void HideExtendWnd();
    // Whether the left group takes part in the row (off by default); re-lays the row out.
    void SetLeftGroupShown(bool shown);
    bool IsLeftGroupShown() const { return m_bShowLeft; }

    // Any width: the widgets that do not fit move into the pop-up.
    QSize minimumSizeHint() const override;

    // For tests and derived bars: the "More" button and its panel.
    QWidget* GetExtendButton() const;
    QWidget* GetExtendWnd() const { return m_pPopup; }

protected:
    void LayoutAll();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private Q_SLOTS:
    void ShowExtendWnd();

private:
    int GetTurningIndex(int leftCount, int centerCount, int rightCount);
    void DetachPlaced();
    int OverflowAt(int index, int result);
    void AppendToPopupRow(int rowIndex, const QList<QWidget*>& widgets, int from, int& width);

    std::unique_ptr<CPlayWndToolBarUi> m_pUi;
    QFrame* m_pPopup = nullptr;
    int m_iPopupWidth = 0;
    bool m_bMouseInPopup = false;
    bool m_bShowLeft = false;
    QList<QWidget*> m_listLeft;
    QList<QWidget*> m_listCenter;
    QList<QWidget*> m_listRight;
};

}  // namespace Pellix
