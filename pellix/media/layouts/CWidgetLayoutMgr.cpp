/*
 * Arranges a fixed set of widgets inside one container according to grid layouts read from XML and
 * keyed by split type. Init or ResetWidgets records the widgets in order: each gets a position key
 * in m_mapWidgets, while m_listWidgets keeps the order they were added in so swaps can be undone.
 * ReLayout looks up the layout for a split type in m_pConfigs, rebuilds the container's
 * QGridLayout from its cells, hides widgets beyond the window count and emits the change.
 * ShowMaximized replaces that grid with a single cell and ShowNormal rebuilds it, while custom
 * types 201 to 205 take their layout from XML text given to SetXml or ReDisplay. CheckInvariants
 * verifies that map, list, type and grid agree.
 */
#include "pellix/media/layouts/CWidgetLayoutMgr.h"

#include "LayoutXmlReader.h"
#include "pellix/media/layouts/CGenericDS.h"
#include "pellix/media/layouts/CLayoutElementConfigMap.h"

#include <QDebug>
#include <QGridLayout>
#include <QSet>
#include <QSpacerItem>
#include <QWidget>

namespace Pellix {

// Out-of-class definition of the in-class constant, giving it storage wherever it is odr-used; the
// value itself stays in the header.
const int CWidgetLayoutMgr::MAX_WND_NUM;

namespace {

// Split type for which ShowMaximized and ShowNormal do nothing.
const int kSingleWindowType = 1;
// Custom split types are 201 to 205 inclusive, see IsCustomSplitType; m_eSplitType may hold one of
// these even with no loaded layout.
const int kFirstCustomType = 201;
const int kLastCustomType = 205;

// Cell type names in the layout XML: ReLayout places a widget for the first and an expanding
// spacer for the second, and ignores any other type.
const QString kWidgetCell = QStringLiteral("QWidget");
const QString kSpacerCell = QStringLiteral("QSpacerItem");

// Parses the text; `config` becomes the root's first element child when that
// is an "ElementConfig", else a null value.
bool ParseElementConfig(const QString& xml, CGenericDS& config)
{
    CGenericDS document;
    if (!document.PhaseXml(xml)) {
        return false;
    }
    // Only the root's first child is looked at, so text holding several layouts yields just the
    // first, and a first child of another name still returns true.
    CGenericDS first = document.GetChild(0);
    if (first.GetName() == QLatin1String("ElementConfig")) {
        config = first;
    }
    return true;
}

}  // namespace

// The manager owns the config table, freed in the destructor; the container is set only by Init.
CWidgetLayoutMgr::CWidgetLayoutMgr(QObject* parent) : QObject(parent), m_pConfigs(new CLayoutElementConfigMap) {}

CWidgetLayoutMgr::~CWidgetLayoutMgr()
{
    // Clear runs before the table is deleted because it empties that table.
    Clear();
    delete m_pConfigs;
}

// Single-file form, forwarding to the list form.
bool CWidgetLayoutMgr::Init(const QString& file, QWidget* container, QList<QWidget*> widgets,
                            struSplitTypeData::SplitType type)
{
    return Init(QStringList{file}, container, widgets, type);
}

bool CWidgetLayoutMgr::Init(const QStringList& files, QWidget* container, QList<QWidget*> widgets,
                            struSplitTypeData::SplitType type)
{
    // Without a container nothing is reset and the previous state stays.
    if (container == nullptr) {
        return false;
    }
    // Clear drops layouts, widgets and the container, so files loaded by an earlier Init do not
    // linger.
    Clear();
    m_pContainer = container;
    for (const QString& file : files) {
        // One unreadable file undoes the whole Init, including the container just set, so a failed
        // Init leaves the manager empty.
        if (!Load(file)) {
            Clear();
            return false;
        }
    }
    // Also false when type has no loaded layout, although the widgets are then registered.
    return ResetWidgets(widgets, type);
}

bool CWidgetLayoutMgr::Load(const QString& file) { return LayoutXml::LoadFile(file, *m_pConfigs); }

bool CWidgetLayoutMgr::SetXml(const struSplitTypeData::SplitType& type, const QString& xml)
{
    // m_strXml takes the text even when parsing fails, so ReDisplay later compares against the
    // latest text given.
    m_strXml = xml;
    CGenericDS config;
    if (!ParseElementConfig(xml, config)) {
        return false;
    }
    // A well-formed text without an ElementConfig first child adds nothing but still reports
    // success.
    if (!config.GetName().isEmpty()) {
        CLayoutElementConfig* layout = LayoutXml::ReadElementConfig(config);
        // The type read from the text's own Type element is overridden, so the layout is filed
        // under the type the caller asked for.
        layout->SetLayoutSplitType(type);
        m_pConfigs->Add(layout);
    }
    return true;
}

bool CWidgetLayoutMgr::GetSingleLayoutElementByXml(CLayoutElementConfig& out, const QString& xml)
{
    // Reset first so that a failed parse leaves out as a default layout rather than an earlier
    // value.
    out = CLayoutElementConfig();
    CGenericDS config;
    if (!ParseElementConfig(xml, config) || config.GetName().isEmpty()) {
        return false;
    }
    // ReadElementConfig returns a heap object; it is copied into out and freed here.
    CLayoutElementConfig* layout = LayoutXml::ReadElementConfig(config);
    out = *layout;
    delete layout;
    return true;
}

bool CWidgetLayoutMgr::ResetWidgets(QList<QWidget*> widgets, struSplitTypeData::SplitType type)
{
    // Type 0 marks that no layout is shown; it stays 0 when ReLayout finds no layout for type, so
    // a later ReDisplay does not take the old type as already shown.
    m_eSplitType = struSplitTypeData::SplitType(0);
    m_mapWidgets.clear();
    m_listWidgets.clear();
    // A widget maximised before belongs to the old set: kept maximised, the
    // manager would claim one of its new widgets fills the container when
    // the new type cannot be laid out.
    m_bMaximized = false;
    if (m_pContainer == nullptr) {
        return false;
    }
    // Positions follow the list order: the first widget gets position 0.
    for (QWidget* widget : widgets) {
        AddWidget(widget);
    }
    return ReLayout(type);
}

// The new position is the current map size, so positions stay 0..n-1 without gaps; a widget added
// twice gets two positions.
void CWidgetLayoutMgr::AddWidget(QWidget* widget)
{
    m_mapWidgets.insert(m_mapWidgets.size(), widget);
    m_listWidgets.append(widget);
}

void CWidgetLayoutMgr::InstallGrid()
{
    // A QWidget holds one layout at a time, so the old one is deleted first; deleting a layout
    // leaves its widgets alive as children of the container.
    delete m_pContainer->layout();
    auto* grid = new QGridLayout(m_pContainer);
    // No margins or spacing, so neighbouring cells touch.
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
}

bool CWidgetLayoutMgr::ReLayout(struSplitTypeData::SplitType type)
{
    // With no loaded layout for type this returns false and leaves the grid as it was; a custom
    // type is still recorded, so GetSplitType reports the custom split while its XML is awaited.
    CLayoutElementConfig* layout = m_pConfigs->Find(type);
    if (layout == nullptr) {
        if (IsCustomSplitType(type)) {
            m_eSplitType = type;
        }
        return false;
    }
    m_eSplitType = type;
    if (m_pContainer == nullptr) {
        return false;
    }
    // Runs before placement: with a window count of 4, positions 0 to 3 are shown and positions 4
    // onwards hidden.
    SetHideByWndCount(layout->GetLayoutWndCount());
    InstallGrid();
    auto* grid = static_cast<QGridLayout*>(m_pContainer->layout());
    QSet<QWidget*> placed;
    // Cell ids are positions in m_mapWidgets, so swapping two positions moves their widgets
    // between cells.
    for (const struLayoutElementData& cell : *layout->GetElementItems()) {
        if (cell.type == kSpacerCell) {
            // Spacers have a zero minimum size but expand vertically, filling their cells with
            // empty space.
            grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), cell.row, cell.column,
                          cell.rowSpan, cell.columnSpan);
        } else if (cell.type == kWidgetCell) {
            QWidget* widget = m_mapWidgets.value(cell.id, nullptr);
            // Placement stops at the first cell whose position has no widget; later cells, spacers
            // included, stay empty.
            if (widget == nullptr) {
                break;
            }
            // A widget takes one place in a grid: a second cell naming it is left empty.
            if (placed.contains(widget)) {
                continue;
            }
            placed.insert(widget);
            grid->addWidget(widget, cell.row, cell.column, cell.rowSpan, cell.columnSpan);
            widget->show();
        }
    }
    // Factor i of the comma list goes to row i: "1,2" makes row 1 twice the height of row 0, and
    // rows past the list keep the new grid's default.
    const QVector<int> rowStretch = LayoutXml::SplitStretch(layout->GetLayoutRowstretch());
    for (int row = 0; row < rowStretch.size(); ++row) {
        grid->setRowStretch(row, rowStretch.at(row));
    }
    const QVector<int> columnStretch = LayoutXml::SplitStretch(layout->GetLayoutColumnstretch());
    for (int column = 0; column < columnStretch.size(); ++column) {
        grid->setColumnStretch(column, columnStretch.at(column));
    }
    // A successful rebuild ends any maximised view.
    m_bMaximized = false;
    // The signal carries m_strXml along with the type.
    emit SignalWidgetLayoutChanged(m_eSplitType, m_strXml);
    return true;
}

void CWidgetLayoutMgr::SetHideByWndCount(int count)
{
    for (auto it = m_mapWidgets.cbegin(); it != m_mapWidgets.cend(); ++it) {
        QWidget* widget = it.value();
        if (widget == nullptr) {
            continue;
        }
        // A widget without a parent stays hidden at any position, since showing it would open it
        // as a window of its own.
        widget->setVisible(it.key() < count && widget->parentWidget() != nullptr);
    }
}

// Hides every registered widget except widget, which is shown; ShowMaximized uses it to leave one
// widget visible.
void CWidgetLayoutMgr::SetHideExWidget(QWidget* widget)
{
    for (QWidget* other : m_mapWidgets) {
        if (other != nullptr && other != widget) {
            other->hide();
        }
    }
    if (widget != nullptr) {
        widget->show();
    }
}

bool CWidgetLayoutMgr::ReDisplay(struSplitTypeData::SplitType type, const QString& xml)
{
    // While type is already shown and not maximised, a standard type only clears the stored XML
    // and a custom type with unchanged text does nothing. Every other case files the XML and
    // rebuilds: with type 3 shown, ReDisplay(3, "") returns true without touching the grid, while
    // after ShowMaximized the same call rebuilds.
    if (type == m_eSplitType && !m_bMaximized) {
        if (!IsCustomSplitType(type)) {
            // Only clears m_strXml; the result of SetXml is not used.
            SetXml(type, QString());
            return true;
        }
        if (m_strXml == xml) {
            return true;
        }
    }
    // For a custom type the text's layout is added under type before ReLayout looks it up.
    SetXml(type, xml);
    return ReLayout(type);
}

bool CWidgetLayoutMgr::SwitchDisplay(int first, int second)
{
    // Unknown positions fail, and equal ones succeed without a rebuild; m_listWidgets keeps the
    // original order for ResetSwitch.
    if (!m_mapWidgets.contains(first) || !m_mapWidgets.contains(second)) {
        return false;
    }
    if (first == second) {
        return true;
    }
    QWidget* widget = m_mapWidgets.value(first);
    m_mapWidgets[first] = m_mapWidgets.value(second);
    m_mapWidgets[second] = widget;
    return ReLayout(m_eSplitType);
}

bool CWidgetLayoutMgr::SwitchDisplay(QWidget* first, QWidget* second)
{
    // The list check comes first because IndexOf returns 0 for an unknown widget, which would swap
    // position 0.
    if (!CheckWidgetValid(first) || !CheckWidgetValid(second)) {
        return false;
    }
    return SwitchDisplay(IndexOf(first), IndexOf(second));
}

void CWidgetLayoutMgr::ResetSwitch()
{
    // Rebuilds the positions from the order the widgets were added in, undoing every
    // SwitchDisplay.
    m_mapWidgets.clear();
    for (int i = 0; i < m_listWidgets.size(); ++i) {
        m_mapWidgets.insert(i, m_listWidgets.at(i));
    }
    ReLayout(m_eSplitType);
}

struSplitTypeData::SplitType CWidgetLayoutMgr::GetSplitType() const { return m_eSplitType; }

void CWidgetLayoutMgr::ShowMaximized(QWidget* widget)
{
    // Unknown widgets, split type 1 and a missing container are ignored.
    if (!CheckWidgetValid(widget) || widget == nullptr || m_eSplitType == kSingleWindowType ||
        m_pContainer == nullptr) {
        return;
    }
    // Deleting the layout releases every grid item, so InstallGrid finds no layout left to delete
    // and the hidden widgets sit in no grid.
    delete m_pContainer->layout();
    SetHideExWidget(widget);
    InstallGrid();
    static_cast<QGridLayout*>(m_pContainer->layout())->addWidget(widget, 0, 0, 1, 1);
    widget->show();
    m_bMaximized = true;
    emit SignalShowMaximized();
}

void CWidgetLayoutMgr::ShowMaximized(int position)
{
    // A position without a widget does nothing.
    QWidget* widget = m_mapWidgets.value(position, nullptr);
    if (widget != nullptr) {
        ShowMaximized(widget);
    }
}

bool CWidgetLayoutMgr::Maximized(QWidget* widget) const
{
    // isVisible also needs every ancestor to be shown, so a maximised widget inside a hidden
    // container reports false.
    return m_bMaximized && widget != nullptr && widget->isVisible();
}

void CWidgetLayoutMgr::ShowNormal()
{
    if (m_eSplitType == kSingleWindowType) {
        return;
    }
    // Rebuilds the current type: ReDisplay skips its early return because m_bMaximized is still
    // set.
    ReDisplay(m_eSplitType, m_strXml);
    // Cleared here as well, since ReLayout leaves the flag set when the rebuild fails.
    m_bMaximized = false;
    emit SignalShowNormal();
}

struSplitTypeData::SplitType CWidgetLayoutMgr::GetSuitableLayoutType(int wanted, int most)
{
    QVector<CLayoutElementConfig*> layouts;
    // Collects the split type of every loaded layout and picks among them.
    m_pConfigs->GetAll(layouts);
    QVector<struSplitTypeData::SplitType> candidates;
    for (const CLayoutElementConfig* layout : layouts) {
        candidates.append(layout->GetLayoutSplitType());
    }
    return GetSuitableLayoutType(wanted, most, candidates);
}

struSplitTypeData::SplitType
CWidgetLayoutMgr::GetSuitableLayoutType(int wanted, int most, const QVector<struSplitTypeData::SplitType>& candidates)
{
    // Picks the candidate whose window count lies between wanted and most with the smallest
    // surplus; ties keep the earlier candidate and no match gives type 0. Example: wanted 4, most
    // 64, counts 1, 4, 9: the margin starts at 61, count 1 is too small, 4 gives margin 0, and 9
    // with margin 5 does not beat it.
    struSplitTypeData::SplitType result = struSplitTypeData::SplitType(0);
    if (wanted > most) {
        return result;
    }
    // One more than the largest allowed surplus, so any fitting candidate beats it; qint64 keeps
    // most minus wanted from overflowing int.
    qint64 bestMargin = qint64(most) - wanted + 1;
    for (struSplitTypeData::SplitType candidate : candidates) {
        // A type without a loaded layout counts 0 windows, so it fits only when wanted is 0 or
        // less.
        const int count = GetWndCountByType(candidate);
        if (wanted <= count && count <= most && qint64(count) - wanted < bestMargin) {
            result = candidate;
            bestMargin = qint64(count) - wanted;
        }
    }
    return result;
}

int CWidgetLayoutMgr::GetWndCountByType(struSplitTypeData::SplitType type)
{
    // 0 when no layout is loaded for type.
    const CLayoutElementConfig* layout = m_pConfigs->Find(type);
    return layout != nullptr ? layout->GetLayoutWndCount() : 0;
}

int CWidgetLayoutMgr::GetVirtualWndCountByType(struSplitTypeData::SplitType type)
{
    // The same lookup, reading the layout's virtual window count instead.
    const CLayoutElementConfig* layout = m_pConfigs->Find(type);
    return layout != nullptr ? layout->GetLayoutVirtualWndCount() : 0;
}

const struLayoutElementData* CWidgetLayoutMgr::FindCellOf(const CLayoutElementConfig* layout, QWidget* widget) const
{
    // Returns the first cell of layout whose position currently holds widget, as a pointer into
    // the layout's cell vector that stays valid while that layout is unchanged.
    if (layout == nullptr) {
        return nullptr;
    }
    // The const_cast exists because GetElementItems is called on a non-const layout; the cells are
    // only read.
    for (const struLayoutElementData& cell : *const_cast<CLayoutElementConfig*>(layout)->GetElementItems()) {
        if (m_mapWidgets.contains(cell.id) && m_mapWidgets.value(cell.id) == widget) {
            return &cell;
        }
    }
    return nullptr;
}

QWidget* CWidgetLayoutMgr::GetWidget(QWidget* widget, Direction direction) const
{
    // Left and Right step through cell ids and wrap over the cell count: with 4 cells, Left from 0
    // gives 3 and Right from 3 gives 0. Up and Down take the first cell whose edge meets the found
    // cell and whose columns cover its first column; with no such cell the target stays at the
    // found id, so widget itself is returned.
    CLayoutElementConfig* layout = m_pConfigs->Find(m_eSplitType);
    const struLayoutElementData* found = FindCellOf(layout, widget);
    // A cell at row or column -1 gives no neighbour.
    if (found == nullptr || found->row == -1 || found->column == -1) {
        return nullptr;
    }
    const QVector<struLayoutElementData>& cells = *layout->GetElementItems();
    const int count = cells.size();
    int target = found->id;
    // Whether cell's column range holds the found cell's first column: a cell at column 0 spanning
    // 2 covers column 1, while one at column 2 does not.
    auto covers = [&](const struLayoutElementData& cell) {
        return cell.column <= found->column && found->column < cell.column + cell.columnSpan;
    };
    switch (direction) {
    case Left:
        target = found->id == 0 ? count - 1 : found->id - 1;
        break;
    case Right:
        target = found->id == count - 1 ? 0 : found->id + 1;
        break;
    case Up:
        for (const struLayoutElementData& cell : cells) {
            if (cell.row + cell.rowSpan == found->row && covers(cell)) {
                target = cell.id;
                break;
            }
        }
        break;
    case Down:
        for (const struLayoutElementData& cell : cells) {
            if (cell.row == found->row + found->rowSpan && covers(cell)) {
                target = cell.id;
                break;
            }
        }
        break;
    }
    return m_mapWidgets.value(target, nullptr);
}

QWidget* CWidgetLayoutMgr::GetWidget(int position) const { return m_mapWidgets.value(position, nullptr); }

void CWidgetLayoutMgr::GetWidgetSpan(QWidget* widget, int& rowSpan, int& columnSpan)
{
    // Both spans stay -1 when widget has no cell in the current layout.
    rowSpan = -1;
    columnSpan = -1;
    const struLayoutElementData* cell = FindCellOf(m_pConfigs->Find(m_eSplitType), widget);
    if (cell != nullptr) {
        rowSpan = cell->rowSpan;
        columnSpan = cell->columnSpan;
    }
}

void CWidgetLayoutMgr::GetWidgetSpanByIndex(struSplitTypeData::SplitType type, int position, int& rowSpan,
                                            int& columnSpan)
{
    // Spans of the first cell with id position in type's layout, or -1 each when the type or the
    // cell is missing.
    rowSpan = -1;
    columnSpan = -1;
    CLayoutElementConfig* layout = m_pConfigs->Find(type);
    if (layout == nullptr) {
        return;
    }
    for (const struLayoutElementData& cell : *layout->GetElementItems()) {
        if (cell.id == position) {
            rowSpan = cell.rowSpan;
            columnSpan = cell.columnSpan;
            return;
        }
    }
}

void CWidgetLayoutMgr::GetAllWidgets(QList<QWidget*>& out)
{
    // Position order, skipping null entries.
    out.clear();
    for (QWidget* widget : m_mapWidgets) {
        if (widget != nullptr) {
            out.append(widget);
        }
    }
}

void CWidgetLayoutMgr::GetLayoutWidgets(QList<QWidget*>& out)
{
    out.clear();
    // Returns the first window-count widgets in the order they were added, not in swapped position
    // order.
    const CLayoutElementConfig* layout = m_pConfigs->Find(m_eSplitType);
    if (layout == nullptr) {
        qWarning("CWidgetLayoutMgr::GetLayoutWidgets: pElementConfig == NULL");
        return;
    }
    // QList::mid reads a length of -1 as "to the end", so without qMax a window count of -1 would
    // return every widget rather than none.
    out = m_listWidgets.mid(0, qMax(0, layout->GetLayoutWndCount()));
}

int CWidgetLayoutMgr::IndexOf(QWidget* widget) const
{
    // Returns 0 for an unknown widget, the same as position 0; callers that must tell them apart
    // check CheckWidgetValid first.
    for (auto it = m_mapWidgets.cbegin(); it != m_mapWidgets.cend(); ++it) {
        if (it.value() == widget) {
            return it.key();
        }
    }
    return 0;
}

QString CWidgetLayoutMgr::GetXml() const { return m_strXml; }
int CWidgetLayoutMgr::GetMaxWndNum() { return m_iMaxWndNum; }
void CWidgetLayoutMgr::SetMaxWndNum(int count) { m_iMaxWndNum = count; }

bool CWidgetLayoutMgr::CheckWidgetValid(QWidget* widget) const { return m_listWidgets.contains(widget); }

void CWidgetLayoutMgr::Clear()
{
    // Drops layouts, positions, list and container; the widgets are only forgotten, not deleted.
    m_pConfigs->Clear();
    m_mapWidgets.clear();
    m_listWidgets.clear();
    m_eSplitType = struSplitTypeData::SplitType(0);
    m_pContainer = nullptr;
}

bool CWidgetLayoutMgr::IsCustomSplitType(const struSplitTypeData::SplitType& type) const
{
    return type >= kFirstCustomType && type <= kLastCustomType;
}

QString CWidgetLayoutMgr::CheckInvariants() const
{
    // Returns an empty string when the state is consistent, else the first broken rule: map and
    // list hold the same widgets at positions 0..n-1, the split type is 0, loaded or custom, and
    // with a container the grid passes CheckGrid.
    if (m_mapWidgets.size() != m_listWidgets.size()) {
        return QStringLiteral("position map and widget list differ in size");
    }
    QList<QWidget*> byPosition;
    int expected = 0;
    for (auto it = m_mapWidgets.cbegin(); it != m_mapWidgets.cend(); ++it, ++expected) {
        if (it.key() != expected) {
            return QStringLiteral("positions have a gap at %1").arg(expected);
        }
        byPosition.append(it.value());
    }
    // removeOne takes one copy per match, so a widget added twice must also sit at two positions.
    QList<QWidget*> added = m_listWidgets;
    for (QWidget* widget : byPosition) {
        if (!added.removeOne(widget)) {
            return QStringLiteral("a position holds a widget the list does not");
        }
    }
    if (m_eSplitType != 0 && m_pConfigs->Find(m_eSplitType) == nullptr && !IsCustomSplitType(m_eSplitType)) {
        return QStringLiteral("split type %1 is neither loaded nor custom").arg(m_eSplitType);
    }
    return m_pContainer != nullptr ? CheckGrid() : QString();
}

QString CWidgetLayoutMgr::CheckGrid() const
{
    // Only a layout shown is checked: a failed rebuild keeps the old grid.
    const CLayoutElementConfig* layout = m_pConfigs->Find(m_eSplitType);
    // Checks the installed grid against the current layout: items within MAX_WND_NUM rows and
    // columns, each widget placed once and not hidden, one widget alone when maximised, and none
    // shown beyond the window count otherwise.
    const auto* grid = qobject_cast<const QGridLayout*>(m_pContainer->layout());
    if (grid == nullptr || layout == nullptr) {
        return QString();
    }
    QSet<QWidget*> placed;
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        if (row + rowSpan > MAX_WND_NUM || column + columnSpan > MAX_WND_NUM) {
            return QStringLiteral("grid item beyond the bounds at %1, %2").arg(row).arg(column);
        }
        QWidget* widget = grid->itemAt(i)->widget();
        if (widget == nullptr) {
            continue;
        }
        if (placed.contains(widget)) {
            return QStringLiteral("a widget sits twice in the grid");
        }
        placed.insert(widget);
        // isHidden reads the widget's own hide flag, not its ancestors', so the check holds for a
        // container that was never shown.
        if (widget->isHidden()) {
            return QStringLiteral("a widget in the grid is hidden");
        }
    }
    if (m_bMaximized) {
        int visible = 0;
        for (QWidget* widget : m_mapWidgets) {
            visible += widget != nullptr && !widget->isHidden() ? 1 : 0;
        }
        // A maximised view has one grid item, one placed widget and one widget not hidden among
        // all positions.
        if (visible != 1 || placed.size() != 1 || grid->count() != 1) {
            return QStringLiteral("maximised, but %1 widgets are shown").arg(visible);
        }
        return QString();
    }
    for (auto it = m_mapWidgets.cbegin(); it != m_mapWidgets.cend(); ++it) {
        if (it.key() >= layout->GetLayoutWndCount() && it.value() != nullptr && !it.value()->isHidden()) {
            return QStringLiteral("widget at position %1 is shown beyond the window count").arg(it.key());
        }
    }
    return QString();
}

}  // namespace Pellix
