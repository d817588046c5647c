/*
 * Builds the copy-to-days pop-up and keeps its boxes consistent. The boxes join a non-exclusive
 * button group with ids 1 to 7 for the weekdays and 8 for the holiday. SetCurrentDay locks the
 * source day checked and clears the others. The All box and the day boxes drive each other, with
 * one side disconnected during each update so the two handlers do not fight. OK emits
 * SignalCheckedDay once per checked id other than the current one, then hides.
 */
#include "ScheduleDaySelect.h"

#include "pellix/foundation/CCheckBox.h"
#include "pellix/foundation/CPushButton.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QMouseEvent>

namespace Pellix {

namespace {

constexpr int kHolidayId = 8;

struct DayBox {
    const char* name;
    const char* text;
    int row;
    int column;
    int id;
};

// In the order the boxes join the group.
const DayBox kDayBoxes[] = {
    {"pMonChkBox", QT_TRANSLATE_NOOP("ScheduleDaySelect", "Monday"), 1, 0, 1},
    {"pFriChkBox", QT_TRANSLATE_NOOP("ScheduleDaySelect", "Friday"), 1, 1, 5},
    {"pTueChkBox", QT_TRANSLATE_NOOP("ScheduleDaySelect", "Tuesday"), 2, 0, 2},
    {"pSatChkBox", QT_TRANSLATE_NOOP("ScheduleDaySelect", "Saturday"), 2, 1, 6},
    {"pWedChkBox", QT_TRANSLATE_NOOP("ScheduleDaySelect", "Wednesday"), 3, 0, 3},
    {"pSunChkBox", QT_TRANSLATE_NOOP("ScheduleDaySelect", "Sunday"), 3, 1, 7},
    {"pThuChkBox", QT_TRANSLATE_NOOP("ScheduleDaySelect", "Thursday"), 4, 0, 4},
    {"pHolidayChkBox", QT_TRANSLATE_NOOP("ScheduleDaySelect", "Holiday"), 4, 1, kHolidayId},
};

}  // namespace

ScheduleDaySelect::ScheduleDaySelect(QWidget* parent, bool bHoliday) : QFrame(parent)
{
    setWindowFlags(Qt::Popup);
    BuildForm(bHoliday);
    connect(m_pOkBtn, &QAbstractButton::clicked, this, &ScheduleDaySelect::OnClickOkBtn);
    // Only boxes in the group are connected, so a hidden holiday box never triggers
    // OnStateChanged.
    for (QAbstractButton* box : m_pGroup->buttons()) {
        connect(static_cast<QCheckBox*>(box), &QCheckBox::stateChanged, this, &ScheduleDaySelect::OnStateChanged);
    }
    connect(m_pAllChkBox, &QCheckBox::stateChanged, this, &ScheduleDaySelect::OnAllChkStateChanged);
}

ScheduleDaySelect::~ScheduleDaySelect() = default;

void ScheduleDaySelect::BuildForm(bool bHoliday)
{
    if (objectName().isEmpty()) {
        setObjectName("ScheduleDaySelect");
    }
    resize(254, 159);
    setWindowTitle(tr("Form"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    m_pAllChkBox = new CCheckBox(tr("All"), this);
    m_pAllChkBox->setObjectName("pAllChkBox");
    grid->addWidget(m_pAllChkBox, 0, 0);
    m_pGroup = new QButtonGroup(this);
    m_pGroup->setObjectName("buttonGroup");
    m_pGroup->setExclusive(false);
    for (const DayBox& day : kDayBoxes) {
        auto* box = new CCheckBox(tr(day.text), this);
        box->setObjectName(day.name);
        // Id 7 is the Sunday box.
        if (day.id == 7) {
            box->setMinimumSize(92, 0);
        }
        grid->addWidget(box, day.row, day.column);
        // Without a holiday row, the box still takes its grid cell but is hidden and kept out of
        // the group, so no loop over the group sees it.
        if (day.id == kHolidayId && !bHoliday) {
            box->hide();
            continue;
        }
        m_pGroup->addButton(box, day.id);
    }
    m_pOkBtn = new CPushButton(tr("OK"), this);
    m_pOkBtn->setObjectName("pOkBtn");
    m_pOkBtn->setMaximumSize(80, 16777215);
    grid->addWidget(m_pOkBtn, 5, 0);
    auto* cancel = new CPushButton(tr("Cancel"), this);
    cancel->setObjectName("pCancelBtn");
    cancel->setMaximumSize(80, 16777215);
    grid->addWidget(cancel, 5, 1);
    connect(cancel, &QAbstractButton::clicked, this, &QWidget::hide);
}

void ScheduleDaySelect::SetCurrentDay(int iDay)
{
    // Repeating the same day keeps the user's ticks; a different day resets every box to unchecked
    // except the new current one.
    if (iDay == m_iCurDay) {
        return;
    }
    m_iCurDay = iDay;
    for (QAbstractButton* box : m_pGroup->buttons()) {
        const bool bCurrent = m_pGroup->id(box) == iDay;
        box->setChecked(bCurrent);
        // The current day is checked and disabled, so it cannot be unticked or copied onto itself.
        box->setEnabled(!bCurrent);
    }
}

void ScheduleDaySelect::OnClickOkBtn()
{
    for (QAbstractButton* box : m_pGroup->buttons()) {
        const int id = m_pGroup->id(box);
        if (id != m_iCurDay && box->isChecked()) {
            emit SignalCheckedDay(id);
        }
    }
    hide();
}

void ScheduleDaySelect::OnStateChanged(int)
{
    bool bAll = true;
    for (QAbstractButton* box : m_pGroup->buttons()) {
        // The current day's box is checked, so All turns on once every other box in the group is
        // ticked.
        bAll = bAll && box->isChecked();
    }
    // Disconnected so that setting All here does not run OnAllChkStateChanged and rewrite the day
    // boxes.
    disconnect(m_pAllChkBox, &QCheckBox::stateChanged, this, &ScheduleDaySelect::OnAllChkStateChanged);
    m_pAllChkBox->setCheckState(bAll ? Qt::Checked : Qt::Unchecked);
    connect(m_pAllChkBox, &QCheckBox::stateChanged, this, &ScheduleDaySelect::OnAllChkStateChanged);
}

void ScheduleDaySelect::OnAllChkStateChanged(int iState)
{
    for (QAbstractButton* box : m_pGroup->buttons()) {
        // The current day is skipped, so it stays checked and disabled whatever All says.
        if (m_pGroup->id(box) == m_iCurDay) {
            continue;
        }
        auto* check = static_cast<QCheckBox*>(box);
        // Without disconnecting, each box change would run OnStateChanged, which sees the boxes
        // not yet set and unchecks All in the middle of this loop.
        disconnect(check, &QCheckBox::stateChanged, this, &ScheduleDaySelect::OnStateChanged);
        check->setChecked(iState == Qt::Checked);
        connect(check, &QCheckBox::stateChanged, this, &ScheduleDaySelect::OnStateChanged);
    }
}

void ScheduleDaySelect::mousePressEvent(QMouseEvent* event)
{
    // A pop-up's geometry is in global coordinates, so this tests whether the press landed on the
    // pop-up itself.
    if (geometry().contains(event->globalPos())) {
        return;
    }
    // Qt::WA_NoMouseReplay keeps the press that closes the pop-up from being delivered again to
    // the widget underneath.
    setAttribute(Qt::WA_NoMouseReplay);
    hide();
}

}  // namespace Pellix
