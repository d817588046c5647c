#pragma once

#include "pellix/PellixExport.h"

#include <QColor>
#include <QFont>
#include <QGraphicsScene>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QVariant>

#include <functional>

class QDrag;
class QMimeData;

namespace Pellix {

class CArrowItem;
class CMenu;
class CTabBarBackgroundItem;
class CTabItem;

// Model and behaviour of the toolkit's graphics tab bar: lays its tabs out in
// a row or a column, hides those that do not fit behind an overflow arrow
// with a menu of all tabs, pins tabs at the front, reorders tabs dragged
// along the bar and moves tabs between bars with real drags (the drag data
// travels as dynamic properties of the QMimeData, so only bars of this
// process can read it). Shown by CTabView, which hands it its size.
// GUI thread only.
class PELLIX_EXPORT CTabScene : public QGraphicsScene {
    Q_OBJECT
public:
    enum LayoutDirect { LayoutHorizontal = 0, LayoutVertical = 1 };
    enum TabStyle { TabIconAndText = 0, TabIconOnly = 1, TabTextOnly = 2 };

    // Outcome of the source side's drag loop: the action and the object that
    // took the drop (null when none of this process did).
    struct DragOutcome {
        Qt::DropAction action = Qt::IgnoreAction;
        QObject* target = nullptr;
    };
    using DragExec = std::function<DragOutcome(QDrag* drag)>;

    explicit CTabScene(QObject* parent = nullptr);
    ~CTabScene() override;

    int Count() const { return m_listTabs.size(); }
    int CurrentIndex() const { return m_iCurrentIndex; }
    int CurrentShowTabNum() const { return m_iVisibleCount; }
    int FixedCount() const { return m_iFixedCount; }

    LayoutDirect GetLayoutDirect() const { return m_layoutDirect; }
    void SetLayoutDirect(LayoutDirect direct) { m_layoutDirect = direct; }
    TabStyle GetTabStyle() const { return m_tabStyle; }
    void SetTabStyle(TabStyle style) { m_tabStyle = style; }
    QFont TabItemFont() const { return m_fontTabItem; }
    void SetTabItemFont(const QFont& font) { m_fontTabItem = font; }
    void SetDragEnable(bool enable) { m_bDragEnabled = enable; }
    void SetDragOutImage(const QPixmap& pm) { m_pmDragOut = pm; }

    void SetArrowPixmap(const QPixmap& pm) { m_pmArrow = pm; }
    void SetArrowItemSelPixmap(const QPixmap& pm) { m_pmArrowSel = pm; }
    void SetArrowItemHoverPixmap(const QPixmap& pm) { m_pmArrowHover = pm; }
    void SetArrowItemUnselPixmap(const QPixmap& pm) { m_pmArrowUnSel = pm; }
    void SetSelPixmap(const QPixmap& pm) { m_pmSel = pm; }
    void SetUnSelPixmap(const QPixmap& pm) { m_pmUnSel = pm; }
    void SetClosePixmap(const QPixmap& pm) { m_pmClose = pm; }
    void SetCloseHoverPixmap(const QPixmap& pm) { m_pmCloseHover = pm; }
    void SetTabLinePixmap(const QPixmap& pm) { m_pmTabLine = pm; }
    void SetTabTextColor(const QColor& color) { m_colorTabText = color; }
    void SetTabSelTextColor(const QColor& color) { m_colorSelTabText = color; }

    int AddTab(const QString& text);
    int AddTab(const QIcon& icon, const QString& text);
    int InsertTab(int index, const QString& text);
    int InsertTab(int index, const QIcon& icon, const QString& text);
    int InsertTab(int index, const QIcon& icon, const QString& text, const QVariant& data, bool fixed);
    void RemoveTab(int index);

    QString TabText(int index) const;
    QIcon TabIcon(int index) const;
    QString TabToolTip(int index) const;
    QVariant TabData(int index) const;
    void SetTabToolTip(int index, const QString& tip);
    void SetTabData(int index, const QVariant& data);
    void SetCloseBtnVisiable(int index, bool visible);
    void SetTabFixed(int index, bool fixed);
    void SetCurrentIndex(int index);

    QVariant GetDragOutTabData() const { return m_dragOutData; }
    const CTabItem* GetDragOutTab() const { return m_pIncomingTab; }

    // Items and state for tests and the view.
    CTabItem* TabItem(int index) const;
    CArrowItem* ArrowItem() const { return m_pArrowItem; }
    CTabBarBackgroundItem* BackgroundItem() const { return m_pBackgroundItem; }
    CMenu* Menu() const { return m_pMenu; }
    QList<int> VisualOrder() const { return m_listVisualOrder; }
    // Replaces the source side's QDrag::exec (tests).
    void SetDragExec(DragExec exec);
    // Empty string when every invariant holds, else what is broken.
    QString CheckInvariants() const;

signals:
    void SignalCurrentChanged(int iIndex);
    void SignalBeginDrag(int);
    void SignalDragLeaveTabBar();
    void SignalDragOutTabBar();
    void SignalTabAboutToClose(int);
    void SignalTabMoved(int iFrom, int iTo);
    void SignalTabDragAdded(int);

protected:
    bool event(QEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;

private slots:
    void OnItemSelected();
    void OnTabItemClosed();
    void OnDragDropItem(int iDragItemIndex, bool bPutFront);
    void OnDragEnterHideItem();
    void OnDropAtHideItem();
    void OnArrowClicked();
    void OnMenuItemClicked();
    void OnSceneRectChanged(const QRectF& rectScene);

private:
    bool ValidIndex(int index) const { return index >= 0 && index < Count(); }
    bool IsVertical() const { return m_layoutDirect == LayoutVertical; }
    void InitScene();
    void ClickItem(int index);
    void MoveTab(int from, int to);
    void MoveHiddenTabToFront(int index);
    void LayoutItems();
    void LayoutItemsHorizontal();
    void LayoutItemsVertical();
    void HandTabPixmaps(CTabItem* tab, bool withLineAndColours, int textDirection);
    void ShowArrow(const QPointF& pos);
    void AddMenuEntry(int index);
    bool MoveCurItem(int delta);
    int GetNextMoveItemIndex(bool towardsStart) const;
    void SwapWithNeighbour(int delta);
    void CommitReorder();
    bool StartDragOut(QGraphicsSceneMouseEvent* event);
    QMimeData* MakeDragData(const CTabItem* tab, int index) const;
    void HideLastDropMark();
    bool HoldsIncomingDuplicate() const;
    void DragDropItem();
    void DeleteIncoming();

    QRectF m_rectBar;
    QList<CTabItem*> m_listTabs;
    QList<int> m_listVisualOrder;
    CTabItem* m_pIncomingTab = nullptr;
    int m_iCurrentIndex = -1;
    int m_iVisibleCount = -1;
    int m_iFixedCount = 0;
    bool m_bDraggingOut = false;
    bool m_bPressedOnTab = false;
    bool m_bReordered = false;
    bool m_bDropped = false;
    CTabBarBackgroundItem* m_pBackgroundItem = nullptr;
    CArrowItem* m_pArrowItem = nullptr;
    CMenu* m_pMenu = nullptr;
    QPixmap m_pmDragOut;
    QVariant m_dragOutData;
    bool m_bDragEnabled = true;
    LayoutDirect m_layoutDirect = LayoutHorizontal;
    TabStyle m_tabStyle = TabIconAndText;
    QPixmap m_pmArrow;
    QPixmap m_pmArrowSel;
    QPixmap m_pmArrowHover;
    QPixmap m_pmArrowUnSel;
    QPixmap m_pmSel;
    QPixmap m_pmUnSel;
    QPixmap m_pmClose;
    QPixmap m_pmCloseHover;
    QPixmap m_pmTabLine;
    QColor m_colorTabText;
    QColor m_colorSelTabText;
    QFont m_fontTabItem;
    DragExec m_dragExec;
};

}  // namespace Pellix
