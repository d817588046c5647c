/*
 * Lays out titled groups of pictures over numbered pages inside a frame and shows one page at a
 * time. Groups live in parallel lists of numbers and titles, plus a map from number to picture
 * paths. Each change calls PagingByGroup, which turns these, the fold list and the shown-group
 * filter into m_listParts: the plan of which pictures of which group go where, on which page.
 * ShowGroupPage then drops the title bars and grids on screen and builds new ones from that plan,
 * driven by the page control's SignalShowPage. Selection queries and moves see only the grids of
 * the current page.
 */
#include "pellix/media/pictures/CPictureGroup.h"

#include "CTitleBar.h"
#include "pellix/itemviews/CPageInfo.h"
#include "pellix/media/pictures/CPicBaseLabel.h"
#include "pellix/media/pictures/CPicLabelList.h"

#include <QApplication>
#include <QDebug>
#include <QResizeEvent>

namespace Pellix {

namespace {

// Spacing of the grids: the one the group plans its rows with, so a grid
// holds all pictures of its part on its first page.
const int kGridGap = 3;

}  // namespace

// The page control is created here but placed and sized only in resizeEvent; its page requests
// come back through OnShowPage.
CPictureGroup::CPictureGroup(QWidget* parent) : QFrame(parent)
{
    m_pGroupBox = new QFrame(this);
    m_pGroupBox->setObjectName(QStringLiteral("m_pGroupBox"));
    m_pGroupBox->show();
    m_pPageInfo = new CPageInfo(this);
    connect(m_pPageInfo, &CPageInfo::SignalShowPage, this, &CPictureGroup::OnShowPage);
}

CPictureGroup::~CPictureGroup() = default;

void CPictureGroup::ReportAbsent(unsigned int group) const { qDebug() << "GroupLsh " << group << "is not existed."; }

// Each item is two pixels wider and taller than the picture, and PagingByGroup and the grids
// measure in these sizes. Call this before adding groups: it does not redo a plan already made.
void CPictureGroup::Init(unsigned int titleHeight, unsigned int picWidth, unsigned int picHeight, unsigned int indent)
{
    m_iTitleHeight = int(titleHeight);
    m_iItemWidth = int(picWidth) + 2;
    m_iItemHeight = int(picHeight) + 2;
    m_iIndent = int(indent);
}

unsigned int CPictureGroup::AddPicGroup(const QString& title, const QList<QString>& paths)
{
    // Numbers start at 1 and follow the last number in the list, not the highest ever given. With
    // groups 1, 2 and 3, deleting 3 lets the next group take 3 again, while deleting 2 gives 4.
    const unsigned int group = m_listGroups.isEmpty() ? 1 : m_listGroups.last() + 1;
    m_listTitles << title;
    m_listGroups << group;
    m_mapGroupPics.insert(group, paths);
    PagingByGroup();
    return group;
}

// insert replaces the group's paths rather than adding to them.
void CPictureGroup::AddPicList(unsigned int group, const QList<QString>& paths)
{
    if (!m_listGroups.contains(group)) {
        qDebug() << "The group is not existed.";
        return;
    }
    m_mapGroupPics.insert(group, paths);
    PagingByGroup();
}

bool CPictureGroup::ModifyPicGroup(unsigned int group, const QString& title, const QList<QString>& paths)
{
    const int index = m_listGroups.indexOf(group);
    if (index < 0) {
        ReportAbsent(group);
        return false;
    }
    // m_listTitles runs parallel to m_listGroups, so the same index names the group's title.
    m_listTitles[index] = title;
    m_mapGroupPics.insert(group, paths);
    PagingByGroup();
    return true;
}

bool CPictureGroup::DelPicGroup(unsigned int group)
{
    const int index = m_listGroups.indexOf(group);
    if (index < 0) {
        ReportAbsent(group);
        return false;
    }
    m_listGroups.removeAt(index);
    m_listTitles.removeAt(index);
    m_mapGroupPics.remove(group);
    // The number may be given again: a new group must not inherit these.
    m_listFolded.removeAll(group);
    m_mapDisabledRoles.remove(group);
    // A filter on a deleted number would give every group page 0 and draw nothing, so the filter
    // falls back to all groups.
    if (m_uiShownGroup == group) {
        m_uiShownGroup = 0;
    }
    PagingByGroup();
    return true;
}

void CPictureGroup::AddButtoninTitle(QList<tagTitleBtnInfo>* buttons)
{
    if (buttons) {
        m_listTitleBtns = *buttons;
    }
}

// Group 0 changes the template button of that role (only the first one with it), which every title
// bar built later copies. Any other number records a per-group exception that SetTitle applies on
// top of the template. Bars already on screen keep their state until ShowGroupPage builds them
// again, for example through UpdateCurrentPage.
void CPictureGroup::UpdateTitleBtn(int role, bool enable, unsigned int group)
{
    if (group == 0) {
        for (tagTitleBtnInfo& button : m_listTitleBtns) {
            if (button.iRole == role) {
                button.bEnabled = enable;
                break;
            }
        }
        return;
    }
    if (!m_listGroups.contains(group)) {
        return;
    }
    // Each disable appends the role and each enable removes one entry, so a role disabled twice
    // needs two enables.
    if (enable) {
        m_mapDisabledRoles[group].removeOne(role);
    } else {
        m_mapDisabledRoles[group].append(role);
    }
}

// 0 shows every group; any other number shows only that group, and unknown numbers are refused
// with nothing changed. Asking again for the group already shown returns true without repaging.
bool CPictureGroup::ShowCurGroup(unsigned int group)
{
    if (group != 0) {
        if (!m_listGroups.contains(group)) {
            return false;
        }
        if (group == m_uiShownGroup) {
            return true;
        }
    }
    m_uiShownGroup = group;
    return PagingByGroup();
}

bool CPictureGroup::ShowGroupPage(unsigned int page)
{
    // Pages run from 1 to m_uiPageCount; a page outside that range leaves the screen and
    // m_uiCurPage as they are.
    if (page == 0 || page > m_uiPageCount) {
        return false;
    }
    ClearAll();
    m_uiCurPage = page;
    for (int i = 0; i < m_listParts.size(); ++i) {
        tagGroupPicInfo& part = m_listParts[i];
        // Parts of shown groups come in nondecreasing page order, so the first part past the page
        // ends the search. Parts of hidden groups carry page 0 and are skipped by the next test.
        if (part.iPageNO > int(page)) {
            break;
        }
        if (part.iPageNO != int(page)) {
            continue;
        }
        if (part.bShowTitle) {
            const int index = m_listGroups.indexOf(part.uGroupLsh);
            // iX is the indent minus 3, so the title's x comes to 5 for any indent. For the first
            // part on a page, iY is the title height plus 10, so the title's y comes to 10.
            SetTitle(part.iX - m_iIndent + 8, part.iY - m_iTitleHeight, m_listTitles.value(index), part.uGroupLsh);
        }
        // Folded groups have no paths and get only their title.
        if (!part.listPaths.isEmpty()) {
            PutGroupPicture(&part);
        }
    }
    return true;
}

void CPictureGroup::OnShowPage(unsigned int uiPageNO) { ShowGroupPage(uiPageNO); }

void CPictureGroup::UpdateCurrentPage() { ShowGroupPage(m_uiCurPage); }

unsigned int CPictureGroup::GetPageNO() const { return m_uiCurPage; }

unsigned int CPictureGroup::GetPageCtrlHeiht() const { return m_pPageInfo ? unsigned(m_pPageInfo->height()) : 0; }

// Numbers of the groups whose title bars are on the current page, in the order they were placed;
// continuation parts carry no title and are not counted.
QList<unsigned int> CPictureGroup::GetShownTitleGroups() const
{
    QList<unsigned int> groups;
    for (CTitleBar* bar : m_listTitleBars) {
        groups << bar->GetGroupLsh();
    }
    return groups;
}

bool CPictureGroup::PagingByGroup()
{
    // Eight pixels of width and sixteen of height are kept out of the plan. m_iWidth is stored
    // before the size check, so title bars take the new width even when the plan fails.
    const int width = m_pGroupBox->width() - 8;
    const int height = m_pGroupBox->height() - 16;
    m_iWidth = width;
    m_iHeight = height;
    // If not even one item fits, the old plan, page count and current page stay as they were.
    if (width < m_iIndent + m_iItemWidth + 3 || height < m_iItemHeight) {
        return false;
    }
    // A row is the item height plus 5. perRow counts items of item width plus kGridGap after the
    // indent, and is at least 1. With Init(30, 96, 72, 8) and a box 880 wide: width 872, step 79,
    // perRow (872 - 8) / 101 = 8.
    const int step = m_iItemHeight + 5;
    const int perRow = qMax(1, (width - m_iIndent) / (m_iItemWidth + 3));
    int page = 1;
    int room = height;
    // Rows that fit in the room left, taking them from it.
    auto countRows = [&](int& left) {
        int rows = 0;
        while (left > 0 && room >= step) {
            room -= step;
            left = left > perRow ? left - perRow : 0;
            ++rows;
        }
        return rows;
    };

    QList<tagGroupPicInfo> parts;
    for (unsigned int group : qAsConst(m_listGroups)) {
        tagGroupPicInfo part;
        part.uGroupLsh = group;
        // Groups filtered out by ShowCurGroup keep a part with page 0, which ShowGroupPage never
        // draws.
        if (m_uiShownGroup != 0 && group != m_uiShownGroup) {
            part.iPageNO = 0;
            parts << part;
            continue;
        }
        // A group starts on a fresh page when its title and one row would not both fit in the room
        // left.
        if (room < m_iTitleHeight + step) {
            ++page;
            room = height;
        }
        room -= m_iTitleHeight + 5;
        part.iPageNO = page;
        part.iX = m_iIndent - 3;
        // iY is the height already used on this page plus 5, so the first group on a page gets the
        // title height plus 10.
        part.iY = height - room + 5;
        // A folded group takes only the room of its title.
        if (m_listFolded.contains(group)) {
            parts << part;
            continue;
        }
        const QStringList pictures = m_mapGroupPics.value(group);
        int left = pictures.size();
        const int rows = countRows(left);
        int placed = pictures.size() - left;
        part.listPaths = pictures.mid(0, placed);
        if (left == 0) {
            // A group that ends on this page takes its rows plus 5 pixels.
            part.iHeight = step * rows + 5;
            parts << part;
            continue;
        }
        // A group that runs over fills the rest of this page, then continues on new pages with 8
        // pixels of top margin and no title. In the example the 20-picture group gets height 2 *
        // 79 + 14 = 172 here, and a second part on the next page with its last 4 pictures and
        // height 84.
        part.iHeight = step * rows + room;
        parts << part;
        while (left > 0) {
            ++page;
            room = height - 8;
            tagGroupPicInfo next;
            next.bShowTitle = false;
            next.uGroupLsh = group;
            next.iPageNO = page;
            next.iX = m_iIndent - 3;
            next.iY = 8;
            const int before = left;
            const int more = countRows(left);
            if (more == 0) {
                // A page holds no row: the group could never be placed.
                return false;
            }
            next.iHeight = step * more + 5;
            // Each continuation takes the next slice of the same path list, so a group's parts
            // together hold its pictures once and in order.
            next.listPaths = pictures.mid(placed, before - left);
            placed += before - left;
            parts << next;
        }
    }

    m_listParts = parts;
    // page is the last page used, and at least 1 even with no groups. The current page is kept if
    // still valid, otherwise moved to the last page: being on page 3 when a fold leaves two pages
    // lands on page 2.
    m_uiPageCount = unsigned(page);
    if (m_uiCurPage > m_uiPageCount || m_uiCurPage == 0) {
        m_uiCurPage = m_uiPageCount;
    }
    // No widgets are built here; ShowGroupPage builds them from m_listParts.
    m_pPageInfo->SetPageInfo(m_uiPageCount);
    m_pPageInfo->ShowSelectedPage(m_uiCurPage);
    if (m_listGroups.isEmpty()) {
        m_pPageInfo->HideAllPage();
    }
    return true;
}

// Builds one grid per drawn part. A group's parts lie on successive pages, so a page holds at most
// one grid per group, which m_mapGrids, keyed by group number, relies on.
void CPictureGroup::PutGroupPicture(tagGroupPicInfo* part)
{
    auto* grid = new CPicLabelList(unsigned(m_iItemWidth), unsigned(m_iItemHeight), m_pGroupBox);
    grid->SetPicLabelGap(kGridGap);
    // Double clicks reach listeners only after control returns to the event loop. Single clicks
    // are passed on at once and then clear other selections through OnLabelClicked, in the order
    // connected.
    connect(grid, &CPicLabelList::SignalLabelDbClicked, this, &CPictureGroup::SignalPicDbClicked, Qt::QueuedConnection);
    connect(grid, &CPicLabelList::SignalLabelClicked, this, &CPictureGroup::SignalPicClicked);
    connect(grid, &CPicLabelList::SignalLabelClicked, this, &CPictureGroup::OnLabelClicked);
    // The grid starts at the part's place and spans the box width less the indent.
    grid->setGeometry(part->iX, part->iY, m_pGroupBox->width() - m_iIndent, part->iHeight);
    // listLsh keeps the numbers AddPics returned for these paths.
    part->listLsh = grid->AddPics(part->listPaths);
    grid->ShowPage(1);
    grid->show();
    m_mapGrids.insert(part->uGroupLsh, grid);
}

void CPictureGroup::ClearAll()
{
    // A title bar or grid may be delivering the very click that led here:
    // hide and detach it now, delete it once the event is over.
    for (CTitleBar* bar : qAsConst(m_listTitleBars)) {
        bar->hide();
        bar->disconnect(this);
        bar->deleteLater();
    }
    for (CPicLabelList* grid : qAsConst(m_mapGrids)) {
        grid->hide();
        grid->disconnect(this);
        grid->deleteLater();
    }
    // Clearing the lists keeps lookups such as GetPicListbyLsh and GetSelectedPics to the widgets
    // of the page built next.
    m_listTitleBars.clear();
    m_mapGrids.clear();
}

void CPictureGroup::SetTitle(int x, int y, const QString& title, unsigned int group)
{
    auto* bar = new CTitleBar(title, group, m_pGroupBox);
    // Every bar copies the template buttons with their enabled state, then turns off the roles
    // disabled for its group, so a per-group disable wins over a template enable.
    for (const tagTitleBtnInfo& button : qAsConst(m_listTitleBtns)) {
        bar->AddButton(button.iRole, button.strText, button.strTips, button.icon);
        bar->SetBtnEnabled(button.iRole, button.bEnabled);
    }
    for (int role : m_mapDisabledRoles.value(group)) {
        bar->SetBtnEnabled(role, false);
    }
    bar->SetExpandState(!m_listFolded.contains(group));
    connect(bar, &CTitleBar::SignalBtnClicked, this, &CPictureGroup::SignalTitleBtnClicked);
    connect(bar, &CTitleBar::SignalDbClicked, this, &CPictureGroup::OnTitleBarDbClicked);
    connect(bar, &CTitleBar::SignalEnter, this, &CPictureGroup::SignalEnterTitleBar);
    connect(bar, &CTitleBar::SignalLeave, this, &CPictureGroup::SignalLeaveTitleBar);
    connect(bar, &CTitleBar::SignalExpandBtnClicked, this, &CPictureGroup::OnExpandBtnClicked);
    connect(bar, &CTitleBar::SignalShowExInfo, this, &CPictureGroup::OnShowTitleExInfo);
    connect(bar, &CTitleBar::SignalHideExInfo, this, &CPictureGroup::OnHideTitleExInfo);
    // The bar is as wide as the plan width stored by PagingByGroup.
    bar->setGeometry(x, y, m_iWidth, m_iTitleHeight);
    bar->show();
    m_listTitleBars << bar;
}

bool CPictureGroup::GetSelectedPics(QList<CPicBaseLabel*>* labels)
{
    // Selected labels of the grids on the current page are appended; whatever the caller's list
    // already held is kept.
    if (!labels) {
        return false;
    }
    for (CPicLabelList* grid : qAsConst(m_mapGrids)) {
        QList<CPicBaseLabel*> gridLabels;
        grid->GetPicLabels(&gridLabels);
        for (CPicBaseLabel* label : qAsConst(gridLabels)) {
            if (label->IsSelected()) {
                labels->append(label);
            }
        }
    }
    return true;
}

// Gives, for each group with a grid on this page, its selected pictures as positions in the
// group's whole list. Each label's number is shifted by the count of pictures the group placed on
// earlier pages. With the 20-picture group split 16 and 4, a label numbered k on its second page
// gives 16 + k.
bool CPictureGroup::GetSelectedPics(QMap<unsigned int, QList<unsigned int>>* positions)
{
    if (!positions) {
        return false;
    }
    for (auto it = m_mapGrids.cbegin(); it != m_mapGrids.cend(); ++it) {
        unsigned int offset = 0;
        // The group's parts come in page order, so summing stops at the part on the current page;
        // hidden parts hold no paths and add nothing.
        for (const tagGroupPicInfo& part : qAsConst(m_listParts)) {
            if (part.uGroupLsh != it.key()) {
                continue;
            }
            if (part.iPageNO == int(m_uiCurPage)) {
                break;
            }
            offset += unsigned(part.listPaths.size());
        }
        QList<CPicBaseLabel*> gridLabels;
        it.value()->GetPicLabels(&gridLabels);
        QList<unsigned int> selected;
        for (CPicBaseLabel* label : qAsConst(gridLabels)) {
            if (label->IsSelected()) {
                selected << offset + label->GetPicLsh();
            }
        }
        // insert replaces any earlier entry for the group; other keys in the caller's map stay.
        positions->insert(it.key(), selected);
    }
    return true;
}

// Only a group with a grid on the current page is found. A folded group, or one drawn on another
// page, gives false even though it exists.
bool CPictureGroup::GetPicListbyLsh(unsigned int group, CPicLabelList** list)
{
    if (!m_listGroups.contains(group)) {
        qDebug() << "The group is not existed.";
        return false;
    }
    CPicLabelList* grid = m_mapGrids.value(group);
    if (!grid || !list) {
        return false;
    }
    *list = grid;
    return true;
}

void CPictureGroup::ExpandAllPicList()
{
    // Repages only if something was folded.
    if (!m_listFolded.isEmpty()) {
        m_listFolded.clear();
        PagingByGroup();
    }
}

void CPictureGroup::FoldAllPicList()
{
    m_listFolded = m_listGroups;
    PagingByGroup();
}

void CPictureGroup::OnLabelClicked()
{
    // Only Ctrl alone keeps other selections. With no modifier or any other mix, every grid on the
    // page loses its selection.
    if (QApplication::keyboardModifiers() != Qt::ControlModifier) {
        for (CPicLabelList* grid : qAsConst(m_mapGrids)) {
            grid->SetNoSelectedPic();
        }
    }
}

void CPictureGroup::OnTitleBarDbClicked(unsigned int uGroupLsh)
{
    // The signal goes out before the group's grid selects all its pictures, which happens only if
    // that grid is on this page and not folded.
    Q_EMIT SignalTitleBarDbClicked(uGroupLsh);
    if (CPicLabelList* grid = m_mapGrids.value(uGroupLsh)) {
        grid->SelectAllPics();
    }
}

void CPictureGroup::OnExpandBtnClicked()
{
    // The group comes from the bar that sent the click; the next ShowGroupPage drops that bar
    // through deleteLater.
    auto* bar = qobject_cast<CTitleBar*>(sender());
    if (!bar) {
        return;
    }
    const unsigned int group = bar->GetGroupLsh();
    if (m_listFolded.contains(group)) {
        m_listFolded.removeOne(group);
    } else {
        m_listFolded.append(group);
    }
    PagingByGroup();
}

void CPictureGroup::OnShowTitleExInfo()
{
    if (auto* bar = qobject_cast<CTitleBar*>(sender())) {
        Q_EMIT SignalShowTitleExInfo(bar->GetGroupLsh(), mapToGlobal(bar->pos()), true);
    }
}

void CPictureGroup::OnHideTitleExInfo()
{
    if (auto* bar = qobject_cast<CTitleBar*>(sender())) {
        Q_EMIT SignalShowTitleExInfo(bar->GetGroupLsh(), bar->pos(), false);
    }
}

void CPictureGroup::OnMoveToNext()
{
    // m_mapGrids is ordered by group number, so this walks the current page's grids in group
    // order. The first selected label found moves on to the next label, or to the first label of
    // the next non-empty grid. On the very last label nothing changes, and any other selected
    // labels stay as they are.
    const QList<CPicLabelList*> grids = m_mapGrids.values();
    for (int g = 0; g < grids.size(); ++g) {
        QList<CPicBaseLabel*> labels;
        grids.at(g)->GetPicLabels(&labels);
        for (int i = 0; i < labels.size(); ++i) {
            if (!labels.at(i)->IsSelected()) {
                continue;
            }
            if (i + 1 < labels.size()) {
                labels.at(i)->SetSelected(false);
                labels.at(i + 1)->SetSelected(true);
                return;
            }
            for (int n = g + 1; n < grids.size(); ++n) {
                QList<CPicBaseLabel*> next;
                grids.at(n)->GetPicLabels(&next);
                if (!next.isEmpty()) {
                    labels.at(i)->SetSelected(false);
                    next.first()->SetSelected(true);
                    return;
                }
            }
            return;
        }
    }
}

void CPictureGroup::resizeEvent(QResizeEvent* event)
{
    const int w = event->size().width();
    const int h = event->size().height();
    // The page control's current height is kept free below the box, and the control is placed 30
    // pixels above the bottom.
    m_pGroupBox->setGeometry(0, 0, w, h - int(GetPageCtrlHeiht()));
    m_pPageInfo->setGeometry(0, h - 30, w, m_pPageInfo->height());
    PagingByGroup();
}

}  // namespace Pellix
