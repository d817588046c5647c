#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CWidget.h"

#include <QModelIndex>

class QAbstractItemView;
class QVBoxLayout;

namespace Pellix {

// Drop-down window of the tree-popup combo boxes: an optional keyword search
// line above an item view whose pressed and clicked signals it relays.
class PELLIX_EXPORT CFilterViewContainer : public CWidget {
    Q_OBJECT
public:
    CFilterViewContainer(QAbstractItemView* view, bool showSearchLine, QWidget* parent = nullptr,
                         Qt::WindowFlags f = Qt::WindowFlags());
    ~CFilterViewContainer() override;

    void SetView(QAbstractItemView* view);
    QAbstractItemView* View();
    void ClearFilterText();

Q_SIGNALS:
    void SignalPressed(const QModelIndex&);
    void SignalClicked(const QModelIndex&);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QAbstractItemView* m_pView = nullptr;
    bool m_bShowSearchLine = false;
    QVBoxLayout* m_pLayout = nullptr;
};

}  // namespace Pellix
