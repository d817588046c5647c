/*
 * Declares a column of collapsible sections on CToolBox whose item state lives in
 * CCustomToolBoxPrivate behind m_pPrivate. Items are addressed by the index that AddItem and
 * InsertItem return, and expansion changes only through the SetExpandOrCollapse calls.
 */
#pragma once

#include "pellix/PellixExport.h"
#include "pellix/dialogs/CToolBox.h"

#include <QIcon>
#include <QScopedPointer>

namespace Pellix {

class CCustomToolBoxPrivate;

// A column of collapsible sections: a title button above each item's widget.
// A click on a title only reports the click; the owner expands or collapses.
class PELLIX_EXPORT CCustomToolBox : public CToolBox {
    Q_OBJECT
public:
    explicit CCustomToolBox(QWidget* parent = nullptr);
    ~CCustomToolBox() override;

    int AddItem(QWidget* widget, const QString& text);
    int AddItem(QWidget* widget, const QIcon& icon, const QString& text);
    int InsertItem(int index, QWidget* widget, const QString& text);
    int InsertItem(int index, QWidget* widget, const QIcon& icon, const QString& text);
    void RemoveItem(int index);

    void SetItemEnabled(int index, bool enabled);
    bool IsItemEnabled(int index) const;
    void SetItemVisible(int index, bool visible);
    bool IsItemVisible(int index) const;
    void SetItemTitleVisible(int index, bool visible);
    void SetItemText(int index, const QString& text);
    QString GetItemText(int index) const;
    void SetItemIcon(int index, const QIcon& icon);
    QIcon GetItemIcon(int index) const;
    void SetItemToolTip(int index, const QString& toolTip);
    QString GetItemToolTip(int index) const;

    QWidget* GetWidget(int index) const;
    int IndexOf(QWidget* widget) const;
    int GetItemCount() const;

    void SetExpandOrCollapseIndex(int index, bool expand);
    void SetExpandOrCollapseWidget(QWidget* widget, bool expand);
    bool IsExpanded(int index) const;

Q_SIGNALS:
    void SignalClickedItem(int iIndex);
    // Two signals share this name, so a pointer-to-member connect must pick one, for example with
    // qOverload<int, bool>.
    void SignalClickedItem(int iIndex, bool bExpanded);
    void SignalExpandOrCollapse(int iIndex, bool bExpanded);

protected:
    void changeEvent(QEvent* event) override;

private Q_SLOTS:
    // Carried out by the private part.
    void OnButtonClicked();
    // Takes a QObject because the destroyed signal is sent after the widget part of the object has
    // already been torn down.
    void OnWidgetDestroyed(QObject* object);

private:
    friend class CCustomToolBoxPrivate;
    // A QScopedPointer to a type that is only declared here needs the destructor to be defined
    // where CCustomToolBoxPrivate is complete.
    QScopedPointer<CCustomToolBoxPrivate> m_pPrivate;
};

}  // namespace Pellix
