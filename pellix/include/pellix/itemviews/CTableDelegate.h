/*
 * Paints and edits cells of a CAbstractItemView. paint is split into private layers for the base,
 * pixmap text, pixmaps, colour fill and box. The editor overrides follow Qt's createEditor,
 * setEditorData, setModelData and updateEditorGeometry sequence. Hit areas are named by
 * CItemDataRole values: CheckMousePos maps a point to one, and GetButtonRect and GetItemPixmapRect
 * map one back to a rectangle. Subclasses use the protected virtuals to move the pixmaps and to
 * choose the state that shows them, as CTreeViewWithRightPixmapDelegate does.
 */
#pragma once

#include "pellix/PellixExport.h"
#include "pellix/itemviews/CAbstractItemViewDelegate.h"

#include <QPointer>
#include <QStyle>

namespace Pellix {

// These classes are held only through pointers here, so forward declarations suffice.
class CAbstractItemView;
class CProgressBar;
class CPushButton;

// Table cells beyond text: pixmaps with tooltips and hit areas, a push button,
// a progress bar, a colour fill, a box with text; the editor follows the cell's data.
class PELLIX_EXPORT CTableDelegate : public CAbstractItemViewDelegate {
    Q_OBJECT
public:
    explicit CTableDelegate(CAbstractItemView* view);
    ~CTableDelegate() override;

    void SetPixmapMargin(int margin);
    int PixmapMargin() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    virtual QRect GetButtonRect(Pellix::CItemDataRole role, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const;

    // This and the two handlers below are Q_INVOKABLE, so the view can reach them by name through
    // QMetaObject::invokeMethod.
    Q_INVOKABLE bool helpEvent(QHelpEvent* pEvent, QAbstractItemView* pView, const QStyleOptionViewItem& optionItem,
                               const QModelIndex& miIndex) override;
    Q_INVOKABLE void OnHoverEvent(QHoverEvent* pHoverEvent, QAbstractItemView* pView,
                                  const QStyleOptionViewItem& optionItem, const QModelIndex& miIndex);
    // Returns the same CItemDataRole type that CheckMousePos yields for a point.
    Q_INVOKABLE Pellix::CItemDataRole OnMouseEvent(QMouseEvent* pMouseEvent, QAbstractItemView* pView,
                                                   const QStyleOptionViewItem& optionItem, const QModelIndex& miIndex);

Q_SIGNALS:
    // Both signals carry the index of the cell concerned.
    void SignalEditingFinished(const QModelIndex& miIndex);
    void SignalComboBoxTextChanged(const QModelIndex& miIndex);

protected:
    virtual Pellix::CItemDataRole CheckMousePos(const QPoint& point, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const;
    virtual QRect GetItemPixmapRect(Pellix::CItemDataRole role, const QStyleOptionViewItem& option,
                                    const QModelIndex& index, Qt::Alignment alignment) const;
    virtual Qt::Alignment ItemPixmapAlignment(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The style state under which pixmaps are drawn; the right-pixmap subclass overrides it so
    // they appear only while the item is under the mouse.
    virtual QStyle::StateFlag ItemPixmapShowStateFlag(const QModelIndex& index) const;
    virtual void DrawMoreRightPixmap(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                     Qt::Alignment alignment) const;
    bool ShowPixmapTip(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                       const QModelIndex& index, Pellix::CItemDataRole role, bool requireValidTip) const;

private:
    void PaintBaseLayer(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void PaintPixmapText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void PaintPixmaps(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void PaintCellColor(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void PaintBox(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    bool PixmapsMayShow(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // Starts at 4; PixmapMargin reads it and SetPixmapMargin writes it.
    int m_iPixmapMargin = 4;
    // A QPointer turns null when its object is destroyed, so each of these must be checked before
    // use.
    QPointer<CAbstractItemView> m_pView;
    QPointer<CProgressBar> m_pProgressBar;
    QPointer<CPushButton> m_pButton;
};

}  // namespace Pellix
