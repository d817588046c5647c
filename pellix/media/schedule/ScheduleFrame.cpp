/*
 * Lays out the week editor. Each row has a day button, a fixed-size holder, a ScheduleDayScene and
 * its CGraphicsView, kept in three lists indexed by row. A holiday row can be added once after the
 * weekdays. SetData and GetData exchange a ScheduleWeek keyed by row. The frame tracks which day
 * is selected (m_iCurDay), forwards selection state, shows a time tip under the row being edited,
 * and copies one day onto another by re-adding its segments.
 */
#include "ScheduleFrame.h"

#include "CGraphicsView.h"
#include "ScheduleDayScene.h"

#include "pellix/foundation/CLineEdit.h"
#include "pellix/foundation/GuiText.h"

#include <QFormLayout>
#include <QGraphicsItem>
#include <QGridLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace Pellix {

namespace {

constexpr int kDayWidth = 576;
constexpr int kDayHeight = 14;
const char kSelectedDayBtn[] = "SelectedDayBtn";

}  // namespace

// Styling for the rows, then a read-only time tip that starts hidden.
ScheduleFrame::ScheduleFrame(QWidget* parent) : QFrame(parent)
{
    setMouseTracking(true);
    m_pFormLayout = new QFormLayout(this);
    m_pFormLayout->setHorizontalSpacing(0);
    m_pFormLayout->setVerticalSpacing(9);
    m_pFormLayout->setContentsMargins(8, 15, 10, 15);
    for (int row = 0; row < kWeekDays; ++row) {
        AddRow(row);
    }
    m_pTimeTip = new CLineEdit(this);
    m_pTimeTip->setReadOnly(true);
    m_pTimeTip->setFixedSize(80, 22);
    m_pTimeTip->hide();
}

ScheduleFrame::~ScheduleFrame()
{
    // The days outlive this part of the frame (Qt deletes children later).
    for (ScheduleDayScene* scene : m_listScenes) {
        // Each scene's connections to this frame are cut, so signals a scene emits while Qt
        // deletes it later never reach a destroyed frame.
        disconnect(scene, nullptr, this, nullptr);
    }
}

void ScheduleFrame::AddHolidayRow()
{
    // The holiday row is added only when exactly the weekday rows exist, so repeated calls add it
    // at most once.
    if (m_listScenes.size() == kWeekDays) {
        AddRow(kHolidayRow);
    }
}

void ScheduleFrame::AddRow(int row)
{
    auto* button = new QPushButton(this);
    m_listDayBtns.append(button);
    // QLocale numbers days from Monday = 1, so row 0 is Monday.
    button->setText(row == kHolidayRow ? tr("Holiday") : GetGuiLocale().dayName(row + 1, QLocale::ShortFormat));
    connect(button, &QPushButton::clicked, this, &ScheduleFrame::OnBtnClickedDay);
    button->setFixedSize(50, 34);
    auto* label = new QVBoxLayout;
    label->addItem(new QSpacerItem(10, 13, QSizePolicy::Minimum, QSizePolicy::Fixed));
    label->addWidget(button);
    m_pFormLayout->setLayout(row, QFormLayout::LabelRole, label);

    auto* outer = new QWidget(this);
    outer->setObjectName("pScheduleOuter");
    outer->setFixedSize(635, 44);
    m_pFormLayout->setWidget(row, QFormLayout::FieldRole, outer);
    auto* grid = new QGridLayout(outer);
    // The right and bottom margins are 635 - 9 - 576 = 50 and 44 - 26 - 14 = 4, so the grid cell
    // is exactly the day's size.
    grid->setContentsMargins(9, 26, 635 - 9 - kDayWidth, 44 - 26 - kDayHeight);

    auto* scene = new ScheduleDayScene(0, 0, kDayWidth, kDayHeight, outer);
    m_listScenes.append(scene);
    // The view is created without a parent; adding it to the grid reparents it to the holder.
    auto* view = new CGraphicsView(scene, nullptr);
    view->setFixedSize(kDayWidth, kDayHeight);
    m_listViews.append(view);
    grid->addWidget(view);

    connect(scene, &ScheduleDayScene::SignalScenceSelect, this, &ScheduleFrame::OnSceneSelectChaned);
    connect(scene, &ScheduleDayScene::SignalTimeItemChange, this, &ScheduleFrame::OnTimeItemChange);
    // Every scene receives the frame's delete and type signals; each scene decides whether it
    // acts.
    connect(this, &ScheduleFrame::SignalDeleteSelectItem, scene, &ScheduleDayScene::DeleteSelectItem);
    connect(scene, &ScheduleDayScene::SignalTimeItemDeleteSelect, this, &ScheduleFrame::OnTimeItemDeleteSelect);
    connect(this, &ScheduleFrame::SignalTypeChange, scene, &ScheduleDayScene::OnTypeChange);
}

void ScheduleFrame::SetData(ScheduleWeek mapData)
{
    // Before reloading, each row's modified flag is reset, the row is cleared, and the frame's
    // editable state is applied. A row missing from the map loads as empty.
    m_mapData = mapData;
    for (int row = 0; row < m_listScenes.size(); ++row) {
        ScheduleDayScene* scene = m_listScenes[row];
        scene->SetModified(false);
        scene->clear();
        scene->SetEditable(m_bEditable);
        const std::vector<ScheduleData> day = mapData.value(row);
        // Only the first m_iMaxItemNum segments are loaded. Segments whose start equals their end
        // are skipped, and AddTimeItem also drops segments that round to zero width or overlap.
        const int count = qMin(int(day.size()), m_iMaxItemNum);
        for (int i = 0; i < count; ++i) {
            if (day[i].GetStartTime() != day[i].GetEndTime()) {
                scene->AddTimeItem(day[i].GetStartTime(), day[i].GetEndTime(), day[i].GetType());
            }
        }
    }
}

ScheduleWeek ScheduleFrame::GetData() const
{
    ScheduleWeek week;
    for (int row = 0; row < m_listScenes.size(); ++row) {
        // Rows are stored by index, each in insertion order.
        week.insert(row, m_listScenes[row]->Segments());
    }
    return week;
}

void ScheduleFrame::ClearAll()
{
    for (ScheduleDayScene* scene : m_listScenes) {
        // Marked modified before clearing, so saving an empty week is enabled.
        scene->SetModified(true);
        scene->clear();
    }
    m_pTimeTip->hide();
}

void ScheduleFrame::DeselectAllDays()
{
    SelectDay(nullptr);
    m_pTimeTip->hide();
}

void ScheduleFrame::MarkButton(int row, bool bSelected)
{
    QFont font;
    font.setUnderline(bSelected);
    QAbstractButton* button = m_listDayBtns[row];
    // The object name is switched so style sheets matching it apply; unpolish and polish then
    // restyle the button immediately.
    button->setObjectName(bSelected ? kSelectedDayBtn : "");
    button->setFont(font);
    style()->unpolish(button);
    style()->polish(button);
}

// A null argument deselects every day. Only the matched day emits SignalScenceSelected.
void ScheduleFrame::SelectDay(ScheduleDayScene* pScene)
{
    for (int row = 0; row < m_listScenes.size(); ++row) {
        ScheduleDayScene* scene = m_listScenes[row];
        if (scene == pScene) {
            scene->SetDaySelected(true);
            emit SignalScenceSelected(true);
            m_iCurDay = row;
            MarkButton(row, true);
        } else if (scene->IsDaySelected()) {
            scene->SetDaySelected(false);
            MarkButton(row, false);
        }
    }
}

bool ScheduleFrame::IsModified() const
{
    for (ScheduleDayScene* scene : m_listScenes) {
        if (scene->IsModified()) {
            return true;
        }
    }
    return false;
}

void ScheduleFrame::SetMaxItemNum(int iNum)
{
    // The value is passed on only when it changes. Scenes ignore values outside their limit while
    // the frame still stores them.
    if (iNum != m_iMaxItemNum) {
        m_iMaxItemNum = iNum;
        for (ScheduleDayScene* scene : m_listScenes) {
            scene->SetMaxItemNum(iNum);
        }
    }
}

void ScheduleFrame::SetEditable(bool bEditable)
{
    if (bEditable != m_bEditable) {
        m_bEditable = bEditable;
        for (ScheduleDayScene* scene : m_listScenes) {
            scene->SetEditable(bEditable);
        }
    }
}

void ScheduleFrame::SetViewsCursor(const QCursor& cursor)
{
    for (CGraphicsView* view : m_listViews) {
        view->SetCursorShape(cursor);
    }
}

void ScheduleFrame::SetMoveStep(int iSeconds)
{
    m_iMoveStep = iSeconds;
    for (ScheduleDayScene* scene : m_listScenes) {
        scene->SetMoveStep(iSeconds);
    }
}

void ScheduleFrame::SetResizeStep(int iSeconds)
{
    m_iResizeStep = iSeconds;
    for (ScheduleDayScene* scene : m_listScenes) {
        scene->SetResizeStep(iSeconds);
    }
}

void ScheduleFrame::SetReadOnly(bool bReadOnly)
{
    for (CGraphicsView* view : m_listViews) {
        view->SetReadOnly(bReadOnly);
    }
}

void ScheduleFrame::OnCheckdDay(int iDay) { OnCopy(m_iCurDay, iDay); }

void ScheduleFrame::OnTimeItemDeleteSelect() { m_pTimeTip->hide(); }

void ScheduleFrame::OnTimeItemChange(QTime timeStart, QTime timeStop, QPoint ptMouse)
{
    // The scene comes from the signal's sender. A call not made from a scene yields an index of
    // -1, which qMax turns into row 0.
    auto* scene = qobject_cast<ScheduleDayScene*>(sender());
    SelectDay(scene);
    const QPoint p = mapFromGlobal(ptMouse);
    // The tip sits under the row being edited, not under the first one.
    const int row = qMax(0, m_listScenes.indexOf(scene));
    const int y = m_listViews[row]->parentWidget()->y();
    // The tip sits 10 px left of the pointer and 45 px below the top of the row's 44 px holder,
    // just under that row.
    m_pTimeTip->move(p.x() - 10, y + 45);
    m_pTimeTip->setText(timeStart.toString("hh:mm") + "-" + timeStop.toString("hh:mm"));
    m_pTimeTip->raise();
    m_pTimeTip->show();
    update();
}

void ScheduleFrame::OnCopy(int iForm, int iTo)
{
    // Day ids from ScheduleDaySelect start at 1, so id 1 (Monday) maps to row 0 and holiday id 8
    // maps to row 7. Out-of-range ids and copying a day onto itself do nothing.
    const int to = iTo - 1;
    if (iForm < 0 || iForm >= m_listScenes.size() || iForm == to || to < 0 || to >= m_listScenes.size()) {
        return;
    }
    ScheduleDayScene* target = m_listScenes[to];
    target->clear();
    // Segments are re-added through AddTimeItem, so their positions are recomputed from the times
    // and the target's own rules apply.
    for (const ScheduleData& segment : m_listScenes[iForm]->Segments()) {
        target->AddTimeItem(segment.GetStartTime(), segment.GetEndTime(), segment.GetType());
    }
    target->SetModified(true);
}

void ScheduleFrame::OnBtnClickedDay()
{
    for (int row = 0; row < m_listDayBtns.size(); ++row) {
        ScheduleDayScene* scene = m_listScenes[row];
        const bool bThis = sender() == m_listDayBtns[row];
        if (bThis) {
            m_iCurDay = row;
            // Every item in the clicked day becomes selected. The signal then reports whether that
            // day has any items.
            for (QGraphicsItem* item : scene->items()) {
                item->setSelected(true);
            }
        }
        scene->SetDaySelected(bThis);
        MarkButton(row, bThis);
        if (bThis) {
            emit SignalScenceSelected(!scene->items().isEmpty());
        }
    }
    m_pTimeTip->hide();
}

void ScheduleFrame::OnSceneSelectChaned(bool bSelected)
{
    emit SignalScenceSelected(bSelected);
    // The tip is hidden only when the selection becomes empty.
    if (!bSelected) {
        m_pTimeTip->hide();
    }
}

// Returns an empty string when the frame holds. Otherwise it returns the first broken rule:
// kWeekDays or one more rows with matching list sizes, at most one selected day, each day passing
// its own check, and a selected day equal to m_iCurDay.
QString ScheduleFrame::CheckInvariants() const
{
    const int rows = m_listScenes.size();
    if ((rows != kWeekDays && rows != kWeekDays + 1) || m_listDayBtns.size() != rows || m_listViews.size() != rows) {
        return QString("rows: %1 days, %2 buttons, %3 bars")
            .arg(rows)
            .arg(m_listDayBtns.size())
            .arg(m_listViews.size());
    }
    int selected = -1;
    for (int row = 0; row < rows; ++row) {
        if (m_listScenes[row]->IsDaySelected()) {
            if (selected >= 0) {
                return QString("days %1 and %2 both selected").arg(selected).arg(row);
            }
            selected = row;
        }
        const QString day = m_listScenes[row]->CheckInvariants();
        if (!day.isEmpty()) {
            return QString("day %1: %2").arg(row).arg(day);
        }
    }
    if (selected >= 0 && selected != m_iCurDay) {
        return QString("day %1 selected but the current day is %2").arg(selected).arg(m_iCurDay);
    }
    return QString();
}

}  // namespace Pellix
