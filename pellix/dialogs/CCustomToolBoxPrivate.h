#pragma once

#include <QList>
#include <QObject>

class QVBoxLayout;
class QWidget;

namespace Pellix {

class CCustomToolBox;
class CToolBoxButton;

// State of a custom tool box: its items in display order and its layout.
class CCustomToolBoxPrivate : public QObject {
    Q_OBJECT
public:
    struct ToolBoxItem {
        CToolBoxButton* pButton = nullptr;
        QWidget* pWidget = nullptr;
        bool operator==(const ToolBoxItem& other) const { return pWidget == other.pWidget; }
    };

    explicit CCustomToolBoxPrivate(CCustomToolBox* toolBox);

    const ToolBoxItem* Item(int index) const;
    void OnButtonClicked(QObject* sender);
    void OnWidgetDestroyed(QObject* object);
    void Relayout();
    void UpdateTabs();

    CCustomToolBox* m_pToolBox = nullptr;
    QList<ToolBoxItem> m_listItems;
    QVBoxLayout* m_pLayout = nullptr;
};

}  // namespace Pellix
