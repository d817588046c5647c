/*
 * Shows a large picture list in one scrolling grid, but builds labels and decodes pictures a
 * little at a time. AddAndShowPics reserves serials for every path and appends only the first
 * kBlockSize paths. OnCurrentRowChanged appends the next block once the view nears the end.
 * DoLoading then decodes pictures in a band of rows around the view and releases the ones outside
 * it. DoPaging keeps a single page record in step with the pictures and the width, and PutPicture
 * only appends labels past those already built. m_uiLabelEpoch is bumped whenever labels are
 * rebuilt, so a load paused in processEvents can tell that its labels are stale.
 */
#include "pellix/media/pictures/CPicLabelBufferList.h"

#include "pellix/media/pictures/CPicLabel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QPointer>

namespace Pellix {

// Visible rows and pictures per row come from the view size. For example, a 400 by 300 view with
// 90 by 90 pictures and a gap of 10 gives 4 per row and 3 rows. The gap is the m_iGap value the
// base class has at construction.
CPicLabelBufferList::CPicLabelBufferList(unsigned int viewWidth, unsigned int viewHeight, unsigned int picWidth,
                                         unsigned int picHeight, QWidget* parent)
    : CPicLabelList(picWidth, picHeight, parent), m_uiViewWidth(viewWidth), m_uiViewHeight(viewHeight)
{
    setObjectName(QStringLiteral("CPicLabelBufferList"));
    m_eShowMode = ShowAllInOne;
    const unsigned int gap = unsigned(qMax(0, m_iGap));
    // At least one row and one picture per row, however small the view.
    m_uiViewRows = qMax(1u, viewHeight / qMax(1u, picHeight + gap));
    m_uiPerRow = qMax(1u, viewWidth / qMax(1u, picWidth + gap));
    resize(int(viewWidth), int(viewHeight));
}

CPicLabelBufferList::~CPicLabelBufferList() = default;

// Returns a serial for every path, numbered on from m_uiLastLsh, even though only the first block
// is added now. Later blocks get exactly these numbers in AddNextGroup. The group count rounds up,
// so 2*kBlockSize+1 paths make 3 groups.
QList<unsigned int> CPicLabelBufferList::AddAndShowPics(const QList<QString>& paths)
{
    m_iGroupsAdded = 1;
    m_listPaths = paths;
    m_iGroupCount = (paths.size() + kBlockSize - 1) / kBlockSize;
    m_uiFirstReserved = m_uiLastLsh + 1;
    QList<unsigned int> serials;
    for (int i = 0; i < paths.size(); ++i) {
        serials << m_uiFirstReserved + unsigned(i);
    }
    // While this flag is set, DoPaging skips building labels, so ShowPage below builds them once.
    m_bAddingBlock = true;
    AppendPics(paths.mid(0, kBlockSize), m_uiFirstReserved);
    m_bAddingBlock = false;
    // The later blocks keep their numbers: nothing else may take them.
    if (!serials.isEmpty()) {
        m_uiLastLsh = qMax(m_uiLastLsh, serials.last());
    }
    ShowPage();
    return serials;
}

bool CPicLabelBufferList::DelAllPics()
{
    m_listPaths.clear();
    m_iGroupCount = 0;
    m_iGroupsAdded = 0;
    m_uiTotalRows = 0;
    m_uiFirstViewRow = m_uiLastViewRow = 1;
    m_uiFirstBufferRow = m_uiLastBufferRow = 1;
    // Bumping the epoch makes a LoadFromTo that is waiting in processEvents abandon its labels.
    ++m_uiLabelEpoch;
    CPicLabelList::DelAllPics();
    // DoPaging only ever grows the fixed height, so it is set back to the view height here.
    setFixedHeight(int(m_uiViewHeight));
    return true;
}

int CPicLabelBufferList::GetBufferAreaSize() const { return m_iBufferAreaSize; }

void CPicLabelBufferList::SetBufferAreaSize(int size) { m_iBufferAreaSize = size; }

// Drops every label and builds them all again from the single all-in-one page record. Returns
// false when there are no pictures.
bool CPicLabelBufferList::ShowPage()
{
    ClearAllPics();
    ++m_uiLabelEpoch;
    m_uiCurPage = 1;
    if (m_listPages.isEmpty()) {
        return false;
    }
    PutPicture(&m_listPages[0]);
    return true;
}

void CPicLabelBufferList::RebuildLabels()
{
    ClearAllPics();
    ++m_uiLabelEpoch;
    if (!m_listPages.isEmpty()) {
        PutPicture(&m_listPages[0]);
    }
}

// Rows are 1-based: with 4 per row, index 5 is in row 2. Uses m_uiPerRow as set by the last
// DoPaging.
unsigned int CPicLabelBufferList::RowOf(int index) const { return unsigned(index) / m_uiPerRow + 1; }

// Returns early when neither the serials nor the per-row count changed. This also ends the
// re-entry that comes from setFixedHeight below. With no pictures it clears the record and any
// labels.
void CPicLabelBufferList::DoPaging()
{
    if (m_listPics.isEmpty()) {
        m_listPages.clear();
        m_uiPageCount = 0;
        m_uiTotalRows = 0;
        if (!m_listLabels.isEmpty()) {
            ClearAllPics();
            ++m_uiLabelEpoch;
        }
        return;
    }
    m_uiWidth = unsigned(qMax(0, width()));
    const unsigned int gap = unsigned(qMax(0, m_iGap));
    // A list narrower than one picture still shows one per row.
    const unsigned int perRow = qMax(1u, m_uiWidth / qMax(1u, m_uiPicWidth + gap));
    const unsigned int count = unsigned(m_listPics.size());
    const unsigned int rows = (count + perRow - 1) / perRow;
    const QList<unsigned int> serials = GetAllPicLsh();

    bool rebuild = false;
    if (m_listPages.isEmpty()) {
        tagPicGroupInfo record;
        record.iPageNO = 1;
        record.iHorGap = m_iGap;
        record.iVerGap = m_iGap;
        m_listPages << record;
    } else {
        const tagPicGroupInfo& record = m_listPages.first();
        if (record.listLsh == serials && record.iPerRow == int(perRow)) {
            return;
        }
        // Appended pictures get labels of their own; any other change breaks
        // the pairing of label i with picture i, so the labels are made again.
        rebuild = record.iPerRow != int(perRow) || serials.mid(0, record.listLsh.size()) != record.listLsh;
    }
    tagPicGroupInfo& record = m_listPages.first();
    record.iCount = int(count);
    record.iPerRow = int(perRow);
    record.iRows = int(rows);
    record.listLsh = serials;
    m_uiPageCount = 1;
    m_uiCurPage = 1;
    m_uiTotalRows = rows;
    m_uiPerRow = perRow;
    // The view and buffer rows are recomputed against the new row count before any loading.
    SetBufferAreaRange();

    const int needed = int((m_uiPicHeight + gap) * rows);
    if (height() < needed) {
        // May page again from the resize: the record is already up to date.
        setFixedHeight(needed);
    }
    if (m_bAddingBlock) {
        return;  // the caller builds the labels
    }
    if (rebuild) {
        RebuildLabels();
    } else if (m_listLabels.size() < int(count)) {
        PutPicture(&m_listPages[0]);
    }
}

// The buffer reaches m_iBufferAreaSize screens of rows past each side of the view, clamped to row
// 1 and the last row. For example, with 3 view rows, size 1, 20 rows and first view row 5, the
// view is rows 5 to 7 and the buffer is rows 2 to 10.
void CPicLabelBufferList::SetBufferAreaRange()
{
    const unsigned int margin = unsigned(qMax(0, m_iBufferAreaSize)) * m_uiViewRows;
    m_uiFirstViewRow = qBound(1u, m_uiFirstViewRow, qMax(1u, m_uiTotalRows));
    if (m_uiTotalRows - m_uiFirstViewRow + 1 > m_uiViewRows && m_uiTotalRows >= m_uiFirstViewRow) {
        m_uiLastViewRow = m_uiFirstViewRow + m_uiViewRows - 1;
    } else {
        m_uiLastViewRow = qMax(m_uiTotalRows, m_uiFirstViewRow);
    }
    m_uiFirstBufferRow = m_uiFirstViewRow > margin ? m_uiFirstViewRow - margin : 1;
    m_uiLastBufferRow =
        m_uiLastViewRow + margin < m_uiTotalRows ? m_uiLastViewRow + margin : qMax(m_uiTotalRows, m_uiLastViewRow);
}

// Both area checks recompute the rows first, so they follow the current scroll position. A serial
// not in the list is in neither area.
bool CPicLabelBufferList::IsInBufferArea(unsigned int serial)
{
    SetBufferAreaRange();
    const int index = IndexOfLsh(serial);
    return index >= 0 && RowOf(index) >= m_uiFirstBufferRow && RowOf(index) <= m_uiLastBufferRow;
}

// Looks up the first picture with this path, then checks it by its serial.
bool CPicLabelBufferList::IsInBufferArea(const QString& path)
{
    const int index = IsContain(path);
    return index >= 0 && IsInBufferArea(m_listPics.at(index).uiLsh);
}

bool CPicLabelBufferList::IsInViewArea(unsigned int serial)
{
    SetBufferAreaRange();
    const int index = IndexOfLsh(serial);
    return index >= 0 && RowOf(index) >= m_uiFirstViewRow && RowOf(index) <= m_uiLastViewRow;
}

void CPicLabelBufferList::OnCurrentRowChanged(unsigned int uiFirstRow)
{
    // Rows beyond the last (a list that lost pictures keeps its height) count as the last.
    const unsigned int first = qBound(1u, uiFirstRow, qMax(1u, m_uiTotalRows));
    if (first == m_uiFirstViewRow) {
        return;
    }
    m_uiFirstViewRow = first;
    SetBufferAreaRange();
    // Adding a block and loading both emit signals and process events, either of which may delete
    // this list, so the guard is checked after each.
    QPointer<CPicLabelBufferList> self(this);
    // Appends the next block once the bottom of the view passes 90% of the rows. With 100 rows and
    // 5 in view, a first row of 86 gives 91 > 90.
    if (double(m_uiFirstViewRow + m_uiViewRows) > 0.9 * double(m_uiTotalRows) && m_iGroupsAdded < m_iGroupCount) {
        AddNextGroup();
        if (!self) {
            return;
        }
    }
    DoLoading();
    if (self) {
        update();
    }
}

// Appends the next slice of the stored paths with the serials reserved for it in AddAndShowPics.
// For example, group 2 starts at path kBlockSize with serial m_uiFirstReserved + kBlockSize.
// Labels are then added for the new pictures only.
void CPicLabelBufferList::AddNextGroup()
{
    ++m_iGroupsAdded;
    const int from = (m_iGroupsAdded - 1) * kBlockSize;
    m_bAddingBlock = true;
    AppendPics(m_listPaths.mid(from, kBlockSize), m_uiFirstReserved + unsigned(from));
    m_bAddingBlock = false;
    if (!m_listPages.isEmpty()) {
        PutPicture(&m_listPages[0]);
    }
}

// Creates labels only from the current label count up to the record's count, so existing labels
// keep their loaded pictures. Each new label gets its record and caption but no picture; DoLoading
// decodes that later. A serial missing from the list yields a hidden label that still holds its
// index.
void CPicLabelBufferList::PutPicture(tagPicGroupInfo* record)
{
    QGridLayout* grid = PageGrid(m_iGap);
    const int perRow = qMax(1, record->iPerRow);
    for (int i = m_listLabels.size(); i < record->iCount; ++i) {
        CPicLabel* label = NewLabel(false);
        label->SetAnimationState(1);
        const int index = IndexOfLsh(record->listLsh.value(i, kNoPic));
        if (index < 0) {
            label->hide();
            continue;
        }
        const tagPicInfo& info = m_listPics.at(index);
        label->SetPicRecord(info.uiLsh, info.strPath);
        label->setFixedSize(int(m_uiPicWidth), int(m_uiPicHeight));
        grid->addWidget(label, i / perRow, i % perRow, Qt::AlignLeft | Qt::AlignTop);
        label->SetText(info.strText);
        label->SetTips(info.strText.isEmpty() ? info.strTips : info.strText);
        label->SetAnimationState(2);
        label->show();
    }
    if (m_pSpacerGrid != grid) {
        // A new grid: one column after the last takes the spare width.
        m_pSpacerGrid = grid;
        m_pBottomSpacer = nullptr;
        grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, perRow);
    }
    if (m_pBottomSpacer) {
        grid->removeItem(m_pBottomSpacer);
        delete m_pBottomSpacer;
    }
    // The bottom spacer moves to the row after the last one: 9 pictures at 4 per row put it in row
    // 3.
    m_pBottomSpacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    grid->addItem(m_pBottomSpacer, (record->iCount + perRow - 1) / perRow, 0);
    // New labels change the label list that LoadFromTo checks against.
    ++m_uiLabelEpoch;
    // Last: a slot run while loading may delete the list.
    DoLoading();
}

void CPicLabelBufferList::DoLoading()
{
    // A call that arrives while loading is running, from a slot or from processEvents, only asks
    // the running loop for another pass.
    if (m_bLoading) {
        m_bLoadAgain = true;
        return;
    }
    QPointer<CPicLabelBufferList> self(this);
    m_bLoading = true;
    Q_EMIT SignalLoadStart();
    if (!self) {
        return;
    }
    do {
        m_bLoadAgain = false;
        SetBufferAreaRange();
        if (!m_listLabels.isEmpty()) {
            // The visible pictures and those after them first.
            const int first = int(m_uiPerRow * (m_uiFirstViewRow - 1));
            // Starts at the first visible index: with 4 per row and first view row 3, that is
            // index 8. The second range runs only if the first one finished. A pass cut short by
            // changed labels sets m_bLoadAgain and starts over with fresh rows.
            const bool whole = LoadFromTo(first, m_listPics.size()) && LoadFromTo(0, first);
            if (!self) {
                return;
            }
            if (whole) {
                update();
            }
        }
    } while (m_bLoadAgain);
    m_bLoading = false;
    Q_EMIT SignalLoadFinished();
}

// Walks labels from..to, bounded by both lists since label i shows picture i. It decodes labels in
// buffer rows and releases unselected ones outside. Returns false when the list was deleted or its
// labels changed during processEvents.
bool CPicLabelBufferList::LoadFromTo(int from, int to)
{
    QPointer<CPicLabelBufferList> self(this);
    const unsigned int epoch = m_uiLabelEpoch;
    for (int i = from; i < to && i < m_listPics.size() && i < m_listLabels.size(); ++i) {
        auto* label = qobject_cast<CPicLabel*>(m_listLabels.at(i));
        if (!label) {
            continue;
        }
        if (!label->IsPictureLoaded()) {
            label->SetAnimationState(4);
        }
        const unsigned int row = RowOf(i);
        if (row >= m_uiFirstBufferRow && row <= m_uiLastBufferRow) {
            if (label->IsPictureLoaded()) {
                continue;
            }
            label->SetAnimationState(7);
            // Lets the state set above be painted before decoding. Events run here may delete,
            // rebuild or re-enter this list.
            QCoreApplication::processEvents();
            if (!self) {
                return false;
            }
            // Any rebuild bumps the epoch, and the index and identity checks catch other changes.
            // Together they ensure picture i is loaded only into the label that is still at i.
            if (epoch != m_uiLabelEpoch || i >= m_listPics.size() || i >= m_listLabels.size() ||
                m_listLabels.at(i) != label) {
                m_bLoadAgain = true;
                return false;
            }
            const tagPicInfo& info = m_listPics.at(i);
            label->PutPicture(info.uiLsh, info.strPath);
            label->SetAnimationState(0);
        } else if (label->IsPictureLoaded() && !label->IsSelected()) {
            label->ReleasePicture();
            label->SetAnimationState(1);
        }
    }
    return true;
}

}  // namespace Pellix
