/*
 * Declares a QHeaderView subclass that paints section 0's check box through an item-view style
 * option built by InitStyleOptionViewItemV4 and sizes sections in sectionSizeFromContents. It
 * keeps one stored connection each for its model's data changes, row removals, insertions and
 * resets, so DisconnectModel can drop exactly those when setModel takes another model.
 */
#pragma once

#include "pellix/PellixExport.h"

#include <QHeaderView>
#include <QMetaObject>

class QStyleOptionViewItem;

namespace Pellix {

// Header with a tri-state check box in section 0 that follows the rows' check
// states, model-given section widths and double-click resizing.
class PELLIX_EXPORT CHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit CHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~CHeaderView() override;

    void setModel(QAbstractItemModel* model) override;
    void SetAutoChangeCheckbox(bool autoChange);

Q_SIGNALS:
    void SignalCheckStateChanged(Qt::CheckState enumCheckState);
    void SignalHeadClicked(Qt::CheckState enumCheckState);

public Q_SLOTS:
    // Same parameters as CAbstractItemView::SignalDoubleClickToResize, so that signal connects
    // straight to it.
    void OnDoubleClickToResize(int clicked_column, int content_width);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private Q_SLOTS:
    void OnDataChanged(const QModelIndex& miIndex);
    void OnUpdateCheckState();

private:
    // Private access does not stop Qt's virtual dispatch; release events still arrive here.
    void mouseReleaseEvent(QMouseEvent* event) override;
    void InitStyleOptionViewItemV4(QStyleOptionViewItem* option, int section) const;
    void ConnectModel(QAbstractItemModel* model);
    void DisconnectModel();

    bool m_bAutoChangeCheckbox = true;
    int m_iResizeMargin = 30;
    QMetaObject::Connection m_connData;
    QMetaObject::Connection m_connRemoved;
    QMetaObject::Connection m_connInserted;
    QMetaObject::Connection m_connReset;
};

}  // namespace Pellix
