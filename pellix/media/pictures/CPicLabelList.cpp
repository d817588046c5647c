/*
 * Shows a list of picture records (serial, path, caption, tip) as a grid of CPicLabel widgets on
 * this frame. The grid is either all in one page or split into pages by the frame's height. Record
 * edits go through AppendPics or InsertRecord, DelPics and DelAllPics, which keep m_uiPicCount and
 * the optional data model in step and then call DoPaging to rebuild m_listPages. ShowPage builds
 * labels through PutPicture, NewLabel, PlaceCell and FinishPageGrid, and ClearAllPics drops them.
 * Label i on a page stands for slot i of that page's record, and mouse presses and drags on the
 * frame set the labels' selection.
 */
#include "pellix/media/pictures/CPicLabelList.h"

#include "pellix/media/pictures/CDataItem.h"
#include "pellix/media/pictures/CPicDataModel.h"
#include "pellix/media/pictures/CPicLabel.h"

#include <QDebug>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>

namespace Pellix {

CPicLabelList::CPicLabelList(unsigned int picWidth, unsigned int picHeight, QWidget* parent)
    : QFrame(parent), m_uiPicWidth(picWidth), m_uiPicHeight(picHeight)
{
    setObjectName(QStringLiteral("CPicLabelList"));
}

// Deletes the data items this list made for the model; the model itself is not deleted here.
CPicLabelList::~CPicLabelList() { qDeleteAll(m_mapOwnItems); }

void CPicLabelList::ReportAbsent(unsigned int serial) const { qDebug() << "PicLsh " << serial << "is not existed."; }

// Linear search by serial; returns -1 when no record has it.
int CPicLabelList::IndexOfLsh(unsigned int serial) const
{
    for (int i = 0; i < m_listPics.size(); ++i) {
        if (m_listPics.at(i).uiLsh == serial) {
            return i;
        }
    }
    return -1;
}

// With no model set no item is made, so the map gets no entry for that serial.
void CPicLabelList::AddModelItem(unsigned int serial)
{
    if (m_pModel) {
        auto* item = new CDataItem;
        m_mapOwnItems.insert(serial, item);
        m_pModel->AddItem(serial, item);
    }
}

// The model drops the item before it is deleted. A serial with no owned item deletes nothing.
void CPicLabelList::RemoveModelItem(unsigned int serial)
{
    if (m_pModel) {
        m_pModel->DelItem(serial);
    }
    delete m_mapOwnItems.take(serial);
}

// A non-empty path already in the list returns the existing serial and adds nothing. An empty path
// is added anew each time.
unsigned int CPicLabelList::AddPic(const QString& path)
{
    const int existing = path.isEmpty() ? -1 : IsContain(path);
    if (existing >= 0) {
        return m_listPics.at(existing).uiLsh;
    }
    return InsertRecord(m_listPics.size(), path);
}

QList<unsigned int> CPicLabelList::AddPics(const QList<QString>& paths) { return AppendPics(paths, m_uiLastLsh + 1); }

// Serials run on from firstSerial, one per path, and duplicate paths are allowed. m_uiLastLsh only
// rises, so a firstSerial below it does not roll back later numbering. Paging runs once, after the
// whole batch.
QList<unsigned int> CPicLabelList::AppendPics(const QList<QString>& paths, unsigned int firstSerial)
{
    QList<unsigned int> serials;
    unsigned int next = firstSerial;
    for (const QString& path : paths) {
        tagPicInfo info;
        info.uiLsh = next++;
        m_uiLastLsh = qMax(m_uiLastLsh, info.uiLsh);
        info.strPath = path;
        m_listPics.append(info);
        AddModelItem(info.uiLsh);
        serials << info.uiLsh;
    }
    m_uiPicCount = m_listPics.size();
    DoPaging();
    return serials;
}

// Valid positions run from 0 to the count, where the count means append; anything else returns
// kNoPic. The existing serial is returned only when the same path already sits exactly at index.
// If the path is elsewhere in the list, it is inserted again.
unsigned int CPicLabelList::InsertPic(int index, const QString& path)
{
    if (index < 0 || index > m_listPics.size()) {
        return kNoPic;
    }
    if (!path.isEmpty() && IsContain(path) == index) {
        return m_listPics.at(index).uiLsh;
    }
    return InsertRecord(index, path);
}

// Takes the next serial after m_uiLastLsh, the highest one given out so far.
unsigned int CPicLabelList::InsertRecord(int index, const QString& path)
{
    tagPicInfo info;
    info.uiLsh = m_uiLastLsh + 1;
    info.strPath = path;
    m_listPics.insert(index, info);
    AddModelItem(info.uiLsh);
    m_uiPicCount = m_listPics.size();
    m_uiLastLsh = info.uiLsh;
    DoPaging();
    return info.uiLsh;
}

// Only the stored path changes; labels already showing the picture keep the old one until they are
// rebuilt.
bool CPicLabelList::UpdatePic(unsigned int serial, const QString& path)
{
    const int index = IndexOfLsh(serial);
    if (index < 0) {
        ReportAbsent(serial);
        return false;
    }
    m_listPics[index].strPath = path;
    return true;
}

// Unknown serials are logged and skipped, and the result is true regardless. All labels are
// dropped and the pages recomputed; the labels are left for DoPaging or the next ShowPage to
// build.
bool CPicLabelList::DelPics(QList<unsigned int> serials)
{
    if (serials.isEmpty()) {
        return true;
    }
    for (unsigned int serial : serials) {
        const int index = IndexOfLsh(serial);
        if (index < 0) {
            ReportAbsent(serial);
            continue;
        }
        m_listPics.removeAt(index);
        RemoveModelItem(serial);
    }
    ClearAllPics();
    m_uiPicCount = m_listPics.size();
    DoPaging();
    return true;
}

// Unlike the list form, an unknown serial returns false here.
bool CPicLabelList::DelPics(unsigned int serial)
{
    if (IndexOfLsh(serial) < 0) {
        ReportAbsent(serial);
        return false;
    }
    return DelPics(QList<unsigned int>{serial});
}

// Records, model items, owned items and labels all go. DoPaging, run with no pictures, then
// empties the pages.
bool CPicLabelList::DelAllPics()
{
    m_listPics.clear();
    if (m_pModel) {
        m_pModel->ClearAll();
    }
    qDeleteAll(m_mapOwnItems);
    m_mapOwnItems.clear();
    ClearAllPics();
    m_uiPicCount = 0;
    DoPaging();
    return true;
}

// Stored only; a label shows it as its caption when it is next built.
void CPicLabelList::SetPicText(unsigned int serial, const QString& text)
{
    const int index = IndexOfLsh(serial);
    if (index < 0) {
        ReportAbsent(serial);
        return;
    }
    m_listPics[index].strText = text;
}

// Tips are matched to pictures by position, and extra tips are ignored. Each built label then gets
// the stored tip for its serial.
void CPicLabelList::SetLabelTips(const QList<QString>& tips)
{
    for (int i = 0; i < tips.size() && i < m_listPics.size(); ++i) {
        m_listPics[i].strTips = tips.at(i);
    }
    for (CPicBaseLabel* label : qAsConst(m_listLabels)) {
        const int index = IndexOfLsh(label->GetPicLsh());
        if (index >= 0) {
            label->SetTips(m_listPics.at(index).strTips);
        }
    }
}

void CPicLabelList::SetModel(CPicDataModel* model) { m_pModel = model; }

// Each of these three setters repages and rebuilds the current page's labels through
// RefreshCurrentPage.
void CPicLabelList::SetPicLabelGap(int gap)
{
    m_iGap = gap;
    RefreshCurrentPage();
}

void CPicLabelList::SetPictureSize(unsigned int width, unsigned int height)
{
    m_uiPicWidth = width;
    m_uiPicHeight = height;
    RefreshCurrentPage();
}

void CPicLabelList::SetPictureMargin(int left, int top, int right, int bottom)
{
    m_iLeft = left;
    m_iTop = top;
    m_iRight = right;
    m_iBottom = bottom;
    // From now on NewLabel builds labels with these margins instead of the default ones.
    m_bDefaultMargin = false;
    RefreshCurrentPage();
}

// Takes effect at the next DoPaging only.
void CPicLabelList::SetShowMode(ShowMode mode) { m_eShowMode = mode; }

// Used only for labels created afterwards by a NewLabel call that asks for a background, as the
// base PutPicture does.
void CPicLabelList::SetPicLabelBackground(const QPixmap& pixmap) { m_pixLabelBackground = pixmap; }

void CPicLabelList::SetPicLabelBroadColor(const QColor& color) { m_colorLabelBorder = color; }

QColor CPicLabelList::GetBoxSelColor() const { return m_colorBoxSel; }

void CPicLabelList::SetBoxSelColor(const QColor& color) { m_colorBoxSel = color; }

void CPicLabelList::RefreshCurrentPage()
{
    DoPaging();
    ShowPage(m_uiCurPage);
}

// Accepts 1 to m_uiPageCount. An out-of-range page leaves the labels as they are and returns
// false.
bool CPicLabelList::ShowPage(unsigned int page)
{
    if (page < 1 || page > m_uiPageCount) {
        return false;
    }
    ClearAllPics();
    m_uiCurPage = page;
    for (tagPicGroupInfo& record : m_listPages) {
        if (record.iPageNO == int(page)) {
            // One record per page; building it may run a slot that changes the records.
            PutPicture(&record);
            break;
        }
    }
    return true;
}

void CPicLabelList::OnShowPage(unsigned int uiPageNO) { ShowPage(uiPageNO); }

// Counts built labels, not pictures; in paged mode that is the current page only.
int CPicLabelList::GetPictureCount() const { return m_listLabels.size(); }

int CPicLabelList::GetSelectedPicCount() const
{
    int count = 0;
    for (CPicBaseLabel* label : m_listLabels) {
        count += label->IsSelected() ? 1 : 0;
    }
    return count;
}

// Returns an index, -1 when absent, not a bool.
int CPicLabelList::IsContain(unsigned int serial) { return IndexOfLsh(serial); }

int CPicLabelList::IsContain(const QString& path)
{
    for (int i = 0; i < m_listPics.size(); ++i) {
        if (m_listPics.at(i).strPath == path) {
            return i;
        }
    }
    return -1;
}

unsigned int CPicLabelList::GetFirstPicLsh() { return m_listPics.isEmpty() ? kNoPic : m_listPics.first().uiLsh; }

// Returns kNoPic for the last picture or an unknown serial.
unsigned int CPicLabelList::GetNextPicLsh(unsigned int serial)
{
    const int index = IndexOfLsh(serial);
    if (index < 0 || index + 1 >= m_listPics.size()) {
        return kNoPic;
    }
    return m_listPics.at(index + 1).uiLsh;
}

QString CPicLabelList::PathOf(unsigned int serial) const
{
    const int index = IndexOfLsh(serial);
    return index < 0 ? QString() : m_listPics.at(index).strPath;
}

QList<unsigned int> CPicLabelList::GetAllPicLsh() const
{
    QList<unsigned int> serials;
    for (const tagPicInfo& info : m_listPics) {
        serials << info.uiLsh;
    }
    return serials;
}

// Copies the label list. Returns false only for a null output pointer.
bool CPicLabelList::GetPicLabels(QList<CPicBaseLabel*>* labels)
{
    if (!labels) {
        return false;
    }
    *labels = m_listLabels;
    return true;
}

// Finds only built labels; returns null for a picture without one.
CPicBaseLabel* CPicLabelList::GetPicLabel(unsigned int serial) const
{
    for (CPicBaseLabel* label : m_listLabels) {
        if (label->GetPicLsh() == serial) {
            return label;
        }
    }
    return nullptr;
}

// Needs both the record and a built label; otherwise nothing changes.
void CPicLabelList::SetPicSelected(unsigned int serial, bool selected)
{
    if (IndexOfLsh(serial) < 0) {
        return;
    }
    CPicBaseLabel* label = GetPicLabel(serial);
    if (label) {
        SetPicSelect(m_listLabels.indexOf(label), selected);
    }
}

// Neither this method nor SelectAllPics emits SignalPicSelectChanged.
void CPicLabelList::SetNoSelectedPic()
{
    for (CPicBaseLabel* label : qAsConst(m_listLabels)) {
        label->SetSelected(false);
    }
    m_listSelected.clear();
}

void CPicLabelList::SelectAllPics()
{
    for (CPicBaseLabel* label : qAsConst(m_listLabels)) {
        label->SetSelected(true);
    }
    m_listSelected = m_listLabels;
}

// Selection is read from the labels themselves, in label order. A target model is cleared and
// given this list's model items for those serials, or null items when no model is set.
QList<unsigned int> CPicLabelList::GetSelectedPics(CPicDataModel* target)
{
    QList<unsigned int> serials;
    for (CPicBaseLabel* label : qAsConst(m_listLabels)) {
        if (label->IsSelected()) {
            serials << label->GetPicLsh();
        }
    }
    if (target) {
        target->ClearAll();
        for (unsigned int serial : serials) {
            target->AddItem(serial, m_pModel ? m_pModel->GetItem(serial) : nullptr);
        }
    }
    return serials;
}

// Keeps m_listSelected free of duplicates; an out-of-range index is ignored.
void CPicLabelList::SetPicSelect(int index, bool selected)
{
    if (index < 0 || index >= m_listLabels.size()) {
        return;
    }
    CPicBaseLabel* label = m_listLabels.at(index);
    label->SetSelected(selected);
    if (selected) {
        if (!m_listSelected.contains(label)) {
            m_listSelected.append(label);
        }
    } else {
        m_listSelected.removeAll(label);
    }
}

// Rebuilds m_listPages from scratch. A frame narrower than one picture plus two gaps gets no pages
// and emits no page info. Otherwise perRow is width / (picture width + gap), e.g. 400 / (90 + 10)
// = 4, and the row count rounds up.
void CPicLabelList::DoPaging()
{
    m_listPages.clear();
    if (m_uiPicCount == 0) {
        m_uiPageCount = 0;
        Q_EMIT SignalSetPageInfo(0, 0);
        return;
    }
    m_uiWidth = unsigned(qMax(0, width()));
    const unsigned int gap = unsigned(qMax(0, m_iGap));
    if (m_uiWidth < m_uiPicWidth + 2 * gap || m_uiPicWidth + gap == 0) {
        m_uiPageCount = 0;
        return;
    }
    const unsigned int perRow = m_uiWidth / (m_uiPicWidth + gap);
    const unsigned int rows = (m_uiPicCount + perRow - 1) / perRow;
    const QList<unsigned int> serials = GetAllPicLsh();

    tagPicGroupInfo record;
    record.iHorGap = m_iGap;
    record.iVerGap = m_iGap;
    record.iPerRow = int(perRow);

    // All-in-one mode: one page holds every serial, and the frame is grown to fit all rows.
    if (m_eShowMode == ShowAllInOne) {
        record.iPageNO = 1;
        record.iCount = int(m_uiPicCount);
        record.iRows = int(rows);
        record.listLsh = serials;
        m_listPages << record;
        m_uiPageCount = 1;
        m_uiCurPage = 1;
        // Last: growing pages again from the resize, to the same record.
        const int needed = int((m_uiPicHeight + gap) * rows);
        if (height() < needed) {
            setFixedHeight(needed);
        }
        return;
    }

    m_uiHeight = unsigned(qMax(0, height()));
    if (m_uiHeight < m_uiPicHeight + gap) {
        m_uiPageCount = 0;
        return;
    }
    const unsigned int rowsPerPage = m_uiHeight / (m_uiPicHeight + gap);
    // Walks the pictures row by row. room starts at height - gap and shrinks by picture height +
    // gap per row, and a row that no longer fits starts a new page. This admits exactly
    // rowsPerPage rows per page: height 300, picture height 90 and gap 10 fit 3 rows, and the
    // fourth leaves -10 and opens page 2.
    unsigned int page = 1;
    unsigned int rowOnPage = 1;
    unsigned int inRow = 0;
    long long room = (long long)m_uiHeight - gap;
    for (unsigned int k = 0; k < m_uiPicCount; ++k) {
        if (k % perRow == 0 && k != 0) {
            ++rowOnPage;
            inRow = 0;
            room -= m_uiPicHeight + gap;
            if (room < (long long)m_uiPicHeight) {
                ++page;
                room = (long long)m_uiHeight - gap;
                rowOnPage = 1;
            }
        }
        ++inRow;
    }
    // Full pages hold rowsPerPage * perRow serials, and the last page holds whatever the walk
    // ended with. For example, 14 pictures at 4 per row and 3 rows per page give pages of 12 and
    // 2.
    int next = 0;
    for (unsigned int p = 1; p <= page; ++p) {
        record.iPageNO = int(p);
        if (p < page) {
            record.iCount = int(rowsPerPage * perRow);
            record.iRows = int(rowsPerPage);
        } else {
            record.iCount = int((rowOnPage - 1) * perRow + inRow);
            record.iRows = int(rowOnPage);
        }
        record.listLsh = serials.mid(next, record.iCount);
        next += record.iCount;
        m_listPages << record;
    }
    m_uiPageCount = page;
    // Keeps the current page within 1 to the page count after the list shrinks or the frame
    // resizes.
    if (m_uiCurPage > m_uiPageCount) {
        m_uiCurPage = m_uiPageCount;
    }
    if (m_uiCurPage == 0) {
        m_uiCurPage = 1;
    }
    Q_EMIT SignalSetPageInfo(m_uiPageCount, m_uiCurPage);
}

void CPicLabelList::ClearAllPics()
{
    // A label may be delivering the very click that led here: hide it now,
    // delete it once the event is over.
    for (CPicBaseLabel* label : qAsConst(m_listLabels)) {
        label->hide();
        label->disconnect(this);
        label->deleteLater();
    }
    m_listLabels.clear();
    m_listSelected.clear();
    m_pPressedLabel = nullptr;
    // The next PageGrid makes a fresh grid.
    delete m_pGrid;
    m_pGrid = nullptr;
}

// Creates the grid on first use with no margins. Spacing is updated on every call.
QGridLayout* CPicLabelList::PageGrid(int spacing)
{
    if (!m_pGrid) {
        m_pGrid = new QGridLayout(this);
        m_pGrid->setContentsMargins(0, 0, 0, 0);
    }
    m_pGrid->setSpacing(spacing);
    return m_pGrid;
}

// After the last cell of a row, or the very last cell, an expanding spacer in the next column
// pushes the row to the left.
void CPicLabelList::PlaceCell(CPicBaseLabel* cell, int index, const tagPicGroupInfo& record)
{
    const int perRow = qMax(1, record.iPerRow);
    m_pGrid->addWidget(cell, index / perRow, index % perRow, Qt::AlignLeft | Qt::AlignTop);
    cell->show();
    if (index % perRow == perRow - 1 || index == record.iCount - 1) {
        m_pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), index / perRow,
                         index % perRow + 1);
    }
}

// An expanding spacer below the rows pushes them to the top; with 8 pictures at 4 per row it goes
// in row 3.
void CPicLabelList::FinishPageGrid(const tagPicGroupInfo& record)
{
    m_pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                     record.iCount / qMax(1, record.iPerRow) + 1, 0);
}

// A label's position in m_listLabels follows creation order, which is what ties label i to slot i
// of a page. The label's click and double-click are forwarded as this list's signals.
CPicLabel* CPicLabelList::NewLabel(bool withBackground)
{
    auto* label = m_bDefaultMargin ? new CPicLabel(this) : new CPicLabel(m_iLeft, m_iTop, m_iRight, m_iBottom, this);
    if (label->GetSelColor() != m_colorBoxSel) {
        label->SetSelColor(m_colorBoxSel);
    }
    if (withBackground && !m_pixLabelBackground.isNull()) {
        label->SetBackgroundPixmap(m_pixLabelBackground);
    }
    m_listLabels.append(label);
    connect(label, &CPicLabel::SignalDoubleClicked, this, &CPicLabelList::SignalLabelDbClicked);
    connect(label, &CPicLabel::SignalPicLabelClicked, this, &CPicLabelList::SignalLabelClicked);
    return label;
}

void CPicLabelList::PutPicture(tagPicGroupInfo* record)
{
    PageGrid(m_iGap);
    for (int i = 0; i < record->iCount; ++i) {
        CPicLabel* label = NewLabel(true);
        // A serial with no record still gets a label, hidden and not placed in the grid, so later
        // labels keep their slot index.
        const int index = IndexOfLsh(record->listLsh.value(i, kNoPic));
        if (index < 0) {
            label->hide();
            continue;
        }
        const tagPicInfo& info = m_listPics.at(index);
        // Sized and captioned first so the picture decodes at the size it is shown.
        label->setFixedSize(int(m_uiPicWidth), int(m_uiPicHeight));
        label->SetText(info.strText);
        label->PutPicture(info.uiLsh, info.strPath);
        // The caption, when there is one, stays the tool tip.
        label->SetTips(info.strText.isEmpty() ? info.strTips : info.strText);
        PlaceCell(label, i, *record);
    }
    FinishPageGrid(*record);
}

// Only an exact Ctrl modifier toggles the label under the cursor. Any other press clears the
// selection and selects that label. The press also starts a rubber band.
void CPicLabelList::mousePressEvent(QMouseEvent* event)
{
    m_bDragging = true;
    m_ptPress = event->pos();
    m_ptCurrent = event->pos();
    m_pPressedLabel = nullptr;
    const bool ctrl = event->modifiers() == Qt::ControlModifier;
    for (CPicBaseLabel* label : qAsConst(m_listLabels)) {
        if (label->geometry().contains(event->pos())) {
            if (ctrl) {
                label->SetSelected(!label->IsSelected());
            } else {
                SetNoSelectedPic();
                label->SetSelected(true);
            }
            m_pPressedLabel = label;
            break;
        }
    }
}

void CPicLabelList::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragging) {
        return;
    }
    const QRect band = QRect(m_ptPress, event->pos()).normalized();
    const bool ctrl = event->modifiers() == Qt::ControlModifier;
    for (CPicBaseLabel* label : qAsConst(m_listLabels)) {
        // The pressed label keeps the state the press gave it.
        if (label == m_pPressedLabel) {
            continue;
        }
        bool selected = band.intersects(label->geometry());
        // With Ctrl held, labels in m_listSelected are inverted: they stay selected outside the
        // band and are deselected inside it.
        if (ctrl && m_listSelected.contains(label)) {
            selected = !selected;
        }
        label->SetSelected(selected);
    }
    // The band's drawn corner is kept inside the frame.
    QPoint point = event->pos();
    if (point.x() < 0) {
        point.setX(0);
    } else if (point.x() > width()) {
        point.setX(width() - 2);
    }
    if (point.y() < 0) {
        point.setY(0);
    } else if (point.y() > height()) {
        point.setY(height() - 2);
    }
    m_ptCurrent = point;
    update();
}

// Signals only when the selected labels, in label order, differ from m_listSelected, which then
// takes them over.
void CPicLabelList::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_bDragging) {
        return;
    }
    QList<CPicBaseLabel*> selected;
    for (CPicBaseLabel* label : qAsConst(m_listLabels)) {
        if (label->IsSelected()) {
            selected << label;
        }
    }
    m_bDragging = false;
    if (selected != m_listSelected) {
        m_listSelected = selected;
        Q_EMIT SignalPicSelectChanged();
    }
    update();
}

void CPicLabelList::paintEvent(QPaintEvent* event)
{
    // The band is drawn only while a drag is in progress, and before the frame's own painting.
    if (m_bDragging) {
        QPainter painter(this);
        painter.setPen(QPen(QBrush(m_colorBoxSel), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(m_ptPress, m_ptCurrent).normalized());
    }
    QFrame::paintEvent(event);
}

void CPicLabelList::resizeEvent(QResizeEvent* event)
{
    // Repages only; labels are not rebuilt here.
    QWidget::resizeEvent(event);
    DoPaging();
}

}  // namespace Pellix
