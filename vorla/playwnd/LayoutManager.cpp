#include "LayoutManager.h"

#include "CSinglePlayWnd.h"

#include "tressic/Tressic.h"

#include <QGridLayout>
#include <QWidget>

#include <set>

namespace {

using Cell = LayoutManager::Cell;

// Row by row on a plain grid of `columns`.
std::vector<Cell> PlainGrid(int count, int columns)
{
    std::vector<Cell> cells;
    for (int i = 0; i < count; ++i)
        cells.push_back({i / columns, i % columns, 1, 1});
    return cells;
}

const std::map<LAYOUT, std::vector<Cell>> &Placements()
{
    static const std::map<LAYOUT, std::vector<Cell>> table = {
        {1, {{0, 0, 1, 1}}},
        {2, PlainGrid(4, 2)},
        {3, {{0, 0, 2, 2}, {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 0, 1, 1}, {2, 1, 1, 1}, {2, 2, 1, 1}}},
        {4, {{0, 0, 2, 2}, {0, 2, 2, 2}, {2, 0, 2, 2}, {2, 2, 1, 1}, {2, 3, 1, 1}, {3, 2, 1, 1}, {3, 3, 1, 1}}},
        {5,
         {{0, 0, 3, 3},
          {0, 3, 1, 1},
          {1, 3, 1, 1},
          {2, 3, 1, 1},
          {3, 0, 1, 1},
          {3, 1, 1, 1},
          {3, 2, 1, 1},
          {3, 3, 1, 1}}},
        {6, PlainGrid(9, 3)},
        {7,
         {{0, 0, 2, 2},
          {0, 2, 2, 2},
          {2, 0, 1, 1},
          {2, 1, 1, 1},
          {2, 2, 1, 1},
          {2, 3, 1, 1},
          {3, 0, 1, 1},
          {3, 1, 1, 1},
          {3, 2, 1, 1},
          {3, 3, 1, 1}}},
        {8,
         {{0, 0, 4, 4},
          {0, 4, 1, 1},
          {1, 4, 1, 1},
          {2, 4, 1, 1},
          {3, 4, 1, 1},
          {4, 0, 1, 1},
          {4, 1, 1, 1},
          {4, 2, 1, 1},
          {4, 3, 1, 1},
          {4, 4, 1, 1}}},
        {9,
         {{0, 0, 2, 2},
          {0, 2, 1, 1},
          {0, 3, 1, 1},
          {1, 2, 1, 1},
          {1, 3, 1, 1},
          {2, 0, 1, 1},
          {2, 1, 1, 1},
          {2, 2, 1, 1},
          {2, 3, 1, 1},
          {3, 0, 1, 1},
          {3, 1, 1, 1},
          {3, 2, 1, 1},
          {3, 3, 1, 1}}},
        {10,
         {{0, 0, 2, 2},
          {0, 2, 2, 2},
          {0, 4, 1, 1},
          {1, 4, 1, 1},
          {2, 0, 2, 2},
          {2, 2, 2, 2},
          {2, 4, 1, 1},
          {3, 4, 1, 1},
          {4, 0, 1, 1},
          {4, 1, 1, 1},
          {4, 2, 1, 1},
          {4, 3, 1, 1},
          {4, 4, 1, 1}}},
        {11,
         {{0, 0, 3, 3},
          {0, 3, 1, 1},
          {0, 4, 1, 1},
          {1, 3, 1, 1},
          {1, 4, 1, 1},
          {2, 3, 1, 1},
          {2, 4, 1, 1},
          {3, 0, 2, 2},
          {3, 2, 1, 1},
          {3, 3, 1, 1},
          {3, 4, 1, 1},
          {4, 2, 1, 1},
          {4, 3, 1, 1},
          {4, 4, 1, 1}}},
        {12, PlainGrid(16, 4)},
        {13,
         {{0, 0, 3, 3},
          {0, 3, 1, 1},
          {0, 4, 1, 1},
          {1, 3, 1, 1},
          {1, 4, 1, 1},
          {2, 3, 1, 1},
          {2, 4, 1, 1},
          {3, 0, 1, 1},
          {3, 1, 1, 1},
          {3, 2, 1, 1},
          {3, 3, 1, 1},
          {3, 4, 1, 1},
          {4, 0, 1, 1},
          {4, 1, 1, 1},
          {4, 2, 1, 1},
          {4, 3, 1, 1},
          {4, 4, 1, 1}}},
        {14, PlainGrid(24, 6)},
        {15, PlainGrid(25, 5)},
    };
    return table;
}

} // namespace

LayoutManager::LayoutManager(QGridLayout *grid) : QObject(nullptr), m_grid(grid)
{
    if (m_grid) {
        m_grid->setVerticalSpacing(0);
        m_grid->setHorizontalSpacing(0);
    }
}

void LayoutManager::SetWndMap(const std::map<int, CSinglePlayWnd *> &windows)
{
    m_windows = windows;
}

int LayoutManager::GetWndCount(LAYOUT kind)
{
    const auto it = Placements().find(kind);
    return it == Placements().end() ? 1 : int(it->second.size());
}

std::vector<LayoutManager::Cell> LayoutManager::Placement(LAYOUT kind)
{
    const auto it = Placements().find(kind);
    return it == Placements().end() ? std::vector<Cell>() : it->second;
}

void LayoutManager::ApplyLayout(int index, LAYOUT kind)
{
    // An unknown kind, or one this grid cannot show, would become current
    // while the screen keeps the old arrangement: refused instead.
    if (!Place(index, kind)) {
        Refuse(kind);
        return;
    }
    m_previous = m_current == 0 ? kind : m_current;
    m_current = kind;
    if (m_previous != m_current)
        emit SigReportWndCount(GetWndCount(m_current));
}

void LayoutManager::Refuse(LAYOUT kind)
{
    TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "layout kind %d refused (%d windows exist), kind %d stays", kind,
                 int(m_windows.size()), m_current);
    // The page waits for a count: it hears the one still on screen.
    if (m_current != 0)
        emit SigReportWndCount(GetWndCount(m_current));
}

bool LayoutManager::Place(int index, LAYOUT kind)
{
    if (kind < kFirstKind || kind > kLastKind || !m_grid || int(m_windows.size()) < GetWndCount(kind))
        return false;
    // The windows of the new kind with their cells, in window order.
    std::vector<std::pair<QWidget *, Cell>> placed;
    if (kind == kFirstKind) {
        const auto it = m_windows.find(index);
        if (it != m_windows.end() && it->second)
            placed.push_back({it->second, Cell{0, 0, 1, 1}});
    } else {
        const std::vector<Cell> &cells = Placements().at(kind);
        auto it = m_windows.begin();
        for (size_t i = 0; i < cells.size() && it != m_windows.end() && it->second; ++i, ++it)
            placed.push_back({it->second, cells[i]});
    }
    // Shown one by one into a live grid, each window would lay out every
    // layout above the grid again, up to the main window (which animates each
    // of its relayouts): the grid is laid out once, with all its windows in,
    // by the layout request this posts, after the events already queued. A
    // burst of switches (a flood from the page) thus places the windows of
    // the last one only, instead of moving and resizing every window, with
    // its native surfaces on the X server, at each switch.
    // A window in both kinds only moves to its new cell: hidden and shown
    // again, its native surfaces would be unmapped, mapped and exposed anew.
    m_grid->setEnabled(false);
    std::set<QWidget *> laidOut;
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        laidOut.insert(item->widget());
        delete item;
    }
    std::set<QWidget *> kept;
    for (const auto &p : placed)
        kept.insert(p.first);
    for (const auto &entry : m_windows) {
        if (entry.second && !kept.count(entry.second) && !entry.second->isHidden())
            entry.second->hide();
    }
    for (const auto &p : placed) {
        QWidget *window = p.first;
        const Cell &cell = p.second;
        // Back in its layout without the layout's queued show, which a window
        // already on screen does not need.
        if (laidOut.count(window) && !window->isHidden())
            m_grid->addItem(new QWidgetItem(window), cell.row, cell.column, cell.rowSpan, cell.columnSpan);
        else
            m_grid->addWidget(window, cell.row, cell.column, cell.rowSpan, cell.columnSpan);
    }
    for (const auto &p : placed) {
        if (p.first->isHidden())
            p.first->show();
    }
    m_grid->setEnabled(true);
    return true;
}
