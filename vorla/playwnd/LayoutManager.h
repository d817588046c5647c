// Arranges the play windows of the grid in its QGridLayout by layout kind
// (1 to 15), and remembers the current and the previous kind. It never
// creates, deletes or owns windows or the layout. GUI thread only.
#pragma once

#include <QObject>

#include <map>
#include <vector>

class CSinglePlayWnd;
class QGridLayout;

typedef int LAYOUT;

class LayoutManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstKind = 1;
    static constexpr int kLastKind = 15;

    // One window's place in a kind's arrangement.
    struct Cell {
        int row;
        int column;
        int rowSpan;
        int columnSpan;
    };

    explicit LayoutManager(QGridLayout *grid);

    void SetWndMap(const std::map<int, CSinglePlayWnd *> &windows);
    static int GetWndCount(LAYOUT kind);
    // The cells of a kind by window index; empty for an unknown kind. Kind 1
    // has the one cell of whichever window it shows.
    static std::vector<Cell> Placement(LAYOUT kind);
    LAYOUT GetLayoutType() const { return m_current; }
    LAYOUT GetPrevLayoutType() const { return m_previous; }
    // `index` names the one window that kind 1 shows.
    void ApplyLayout(int index, LAYOUT kind);

signals:
    void SigReportWndCount(int iCount);

private:
    bool Place(int index, LAYOUT kind);
    void Refuse(LAYOUT kind);

    QGridLayout *m_grid;
    std::map<int, CSinglePlayWnd *> m_windows;
    LAYOUT m_current = 0;
    LAYOUT m_previous = 0;
};
