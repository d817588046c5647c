#pragma once

#include "pellix/PellixExport.h"
#include "pellix/media/layouts/struSplitTypeData.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>

namespace Pellix {

class CLayoutElementConfig;
class CLayoutElementConfigMap;

// One element of the editor's grid: a unit cell or a merged block.
struct PELLIX_EXPORT RectData {
    QRect rect;
    bool bMerged = false;
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;

    bool operator==(const RectData& other) const;
};

struct PELLIX_EXPORT LayoutConfigStruct {
    QString name;
    struSplitTypeData::SplitType type = struSplitTypeData::SplitType(0);
};

// Editor of custom split-screen layouts: shows one layout of a layout file as
// a grid, merges blocks of cells by dragging from one cell to another, undoes
// merges one by one, and writes the grid's window count and stretch lists
// back into the file (the cells of the file are never rewritten). GUI thread.
class PELLIX_EXPORT CConfigurableLayoutWidget : public QWidget {
    Q_OBJECT
public:
    explicit CConfigurableLayoutWidget(QWidget* parent = nullptr);
    ~CConfigurableLayoutWidget() override;

    bool Init(const QString& path);
    void LoadLayoutElementConfig(const struSplitTypeData::SplitType& type);
    // Appends name and type of every layout, ascending by type.
    void GetLayoutConfigs(QVector<LayoutConfigStruct>& out);
    // Resizes the grid, completing or clipping it in both directions; counts
    // above the layout grid bound are refused.
    void SetParam(int rows, int columns);
    void MoveBack();
    void Save();

    int GetRowCount() const { return m_iRowCount; }
    int GetColumnCount() const { return m_iColumnCount; }
    const QVector<RectData>& GetElements() const { return m_vecElements; }
    // Test hook: empty when the editor's state is consistent, else what is not.
    QString CheckInvariants() const;

Q_SIGNALS:
    void SignalStateChanged(bool bEnabled);
    void SignalSelectIndex(int iRowIndex, int iColumnIndex);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool LoadConfig();
    bool SaveConfig();
    RectData OrgRectContainPoint(const QPoint& point) const;
    QRect ConfigedRectContainPoint(const QPoint& point) const;
    void ProcessDrawLogic();
    bool RemoveElement(const RectData& data);
    bool FindRectData(const RectData& data) const;
    QRect CellRect(int row, int column, int rowSpan, int columnSpan) const;
    RectData UnitCell(int row, int column) const;
    QVector<RectData> UnitCellsOf(const RectData& data) const;
    bool TilesGrid() const;

    int m_iRowCount = 0;
    int m_iColumnCount = 0;
    QVector<RectData> m_vecElements;
    QPoint m_pointPress;
    QPoint m_pointCurrent;
    int m_iCellWidth = 0;
    int m_iCellHeight = 0;
    bool m_bDragging = false;
    QRect m_rectDrag;
    QRect m_rectHover;
    QVector<RectData> m_vecMergeHistory;
    // The element list before each merge of this session, so an undo
    // restores the grid exactly (a merge may split earlier blocks).
    QVector<QVector<RectData>> m_vecUndoStack;
    CLayoutElementConfigMap* m_pConfigs;
    CLayoutElementConfig* m_pCurrentConfig = nullptr;
    int m_iLoadedMergeCount = 0;
    QString m_strFilePath;
    bool m_bTiled = false;
};

}  // namespace Pellix
