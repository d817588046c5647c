/*
 * Pop-up panel of tool buttons, one per split type, grouped under a standard and a wide caption in
 * a six-column grid; a click emits SignalClickedBtn with the button's type. The two tables give
 * each button's object name, type and grid cell; the constructor creates buttons in table order
 * and LayoutBtn walks the same tables in the same order, so m_listBtns positions and table rows
 * must stay aligned. m_mapBtnTypes ties each button back to its type for texts, filtering and
 * clicks, and the layout manager supplies each type's window count.
 */
#include "pellix/media/layouts/CSelectCutNum.h"

#include "pellix/foundation/CLabel.h"
#include "pellix/foundation/CToolButton.h"
#include "pellix/media/layouts/CWidgetLayoutMgr.h"

#include <QCursor>
#include <QEvent>
#include <QGridLayout>

namespace Pellix {

// Namespace-scope definitions give the in-class constants storage, needed where they are bound to
// a reference.
const int CSelectCutNum::m_iBtnWidth;
const int CSelectCutNum::m_iBtnHeight;
const int CSelectCutNum::m_iBtnIconWidth;
const int CSelectCutNum::m_iBtnIconHeight;

namespace {

struct ButtonPlace {
    const char* name;
    int type;
    int row;
    int column;
};

// Registration order: the order of GetSupportSplitType.
const ButtonPlace kStandardButtons[] = {
    {"m_pBtn1_1", 1, 1, 0},   {"m_pBtn2_4", 2, 1, 1},   {"m_pBtn3_6", 3, 1, 2},   {"m_pBtn3_9", 4, 1, 4},
    {"m_pBtn4_8", 5, 1, 3},   {"m_pBtn4_13", 7, 1, 5},  {"m_pBtn4_16", 8, 2, 0},  {"m_pBtn5_25", 15, 2, 1},
    {"m_pBtn7_32", 16, 2, 2}, {"m_pBtn6_36", 18, 2, 3}, {"m_pBtn8_64", 17, 2, 4},
};
// Wide-group buttons sit on grid rows 4 and 5, below the wide caption on row 3.
const ButtonPlace kWideButtons[] = {
    {"m_pBtn4x3_4", 100, 4, 0},  {"m_pBtn4x3_6", 101, 4, 1},  {"m_pBtn4x3_9", 102, 4, 3},
    {"m_pBtn4x3_12", 103, 4, 4}, {"m_pBtn8x6_7", 104, 4, 2},  {"m_pBtn8x6_16", 105, 4, 5},
    {"m_pBtn8x6_24", 106, 5, 0}, {"m_pBtn8x6_36", 107, 5, 1}, {"m_pBtn8x6_48", 108, 5, 2},
};

// Both captions and the optional frame span all six columns; rows 0 to 2 hold the standard group,
// 3 to 5 the wide group and 6 the frame.
const int kGridColumns = 6;
const int kCaptionHeight = 30;
const int kMargin = 3;

}  // namespace

CSelectCutNum::CSelectCutNum(CWidgetLayoutMgr* manager, CFrame* frame, QWidget* parent)
    : CFrame(parent), m_pLayoutMgr(manager)
{
    m_pStanderdLabel = new CLabel(tr("Standard Screen Layout:"), this);
    m_pStanderdLabel->setObjectName(QStringLiteral("m_pStanderdLabel"));
    for (const ButtonPlace& place : kStandardButtons) {
        AddButton(place.name, place.type);
    }
    m_pWideLabel = new CLabel(tr("Wide Screen Layout:"), this);
    m_pWideLabel->setObjectName(QStringLiteral("m_pWideLabel"));
    for (const ButtonPlace& place : kWideButtons) {
        AddButton(place.name, place.type);
    }
    m_pGridLayout = new QGridLayout(this);
    // As a pop-up, the panel closes when the user presses outside it.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // LayoutBtn needs the buttons and the grid created above.
    LayoutBtn(frame);
    SetBtnIcon();
    for (CToolButton* button : qAsConst(m_listBtns)) {
        connect(button, &CToolButton::clicked, this, &CSelectCutNum::OnBtnClicked);
    }
}

CSelectCutNum::~CSelectCutNum() = default;

CToolButton* CSelectCutNum::AddButton(const char* name, int type)
{
    auto* button = new CToolButton(this);
    button->setObjectName(QLatin1String(name));
    // The numeric type is cast to SplitType unchanged.
    m_mapBtnTypes.insert(button, struSplitTypeData::SplitType(type));
    m_listBtns.append(button);
    return button;
}

void CSelectCutNum::LayoutBtn(CFrame* frame)
{
    m_pGridLayout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_pGridLayout->setHorizontalSpacing(0);
    m_pGridLayout->setVerticalSpacing(0);
    m_pGridLayout->addWidget(m_pStanderdLabel, 0, 0, 1, kGridColumns);
    int index = 0;
    for (const ButtonPlace& place : kStandardButtons) {
        // index keeps running through the wide table, reaching the buttons created after the
        // standard ones.
        m_pGridLayout->addWidget(m_listBtns.at(index++), place.row, place.column);
    }
    m_pGridLayout->addWidget(m_pWideLabel, 3, 0, 1, kGridColumns);
    for (const ButtonPlace& place : kWideButtons) {
        m_pGridLayout->addWidget(m_listBtns.at(index++), place.row, place.column);
    }
    if (frame != nullptr) {
        // The extra frame goes on row 6 under both groups; a null frame adds nothing.
        m_pGridLayout->addWidget(frame, 6, 0, 1, kGridColumns);
    }
}

void CSelectCutNum::SetBtnIcon()
{
    for (CLabel* caption : {m_pStanderdLabel, m_pWideLabel}) {
        // Captions are fixed at 30 pixels high but free in width.
        caption->setMinimumSize(0, kCaptionHeight);
        caption->setMaximumSize(QWIDGETSIZE_MAX, kCaptionHeight);
    }
    for (CToolButton* button : qAsConst(m_listBtns)) {
        button->setIconSize(QSize(m_iBtnIconWidth, m_iBtnIconHeight));
        button->setFixedSize(m_iBtnWidth, m_iBtnHeight);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}

void CSelectCutNum::SetBtnText()
{
    for (CToolButton* button : qAsConst(m_listBtns)) {
        // Without a manager every button reads 0.
        const int count = m_pLayoutMgr != nullptr ? m_pLayoutMgr->GetWndCountByType(m_mapBtnTypes.value(button)) : 0;
        button->setText(QString::number(count));
    }
}

void CSelectCutNum::SetMaxWndNum(int most)
{
    for (CToolButton* button : qAsConst(m_listBtns)) {
        const int count = m_pLayoutMgr != nullptr ? m_pLayoutMgr->GetWndCountByType(m_mapBtnTypes.value(button)) : 0;
        // Hidden rather than removed, so GetSupportSplitType still lists them; e.g. most 16 hides
        // each type whose count is above 16, and without a manager every count is 0.
        button->setVisible(count <= most);
    }
}

void CSelectCutNum::GetSupportSplitType(QVector<struSplitTypeData::SplitType>& out)
{
    // Cleared, then filled in button creation order, hidden buttons included.
    out.clear();
    for (CToolButton* button : qAsConst(m_listBtns)) {
        out.append(m_mapBtnTypes.value(button));
    }
}

// The geometry of a top-level pop-up is in screen coordinates, matching QCursor::pos().
bool CSelectCutNum::IsMouseIn() { return geometry().contains(QCursor::pos()); }

void CSelectCutNum::UpdateBtnText() { SetBtnText(); }

void CSelectCutNum::OnBtnClicked()
{
    // The sender is looked up in the map, so a click from anything not made by AddButton emits
    // nothing.
    auto* button = qobject_cast<CToolButton*>(sender());
    if (button != nullptr && m_mapBtnTypes.contains(button)) {
        emit SignalClickedBtn(m_mapBtnTypes.value(button));
    }
}

bool CSelectCutNum::event(QEvent* event)
{
    // Outside presses close the panel as Qt closes any pop-up window; the
    // activation change carries no pointer position.
    if (event->type() == QEvent::ActivationChange) {
        // Activation changes are consumed here and never reach the base handler.
        return true;
    }
    return CFrame::event(event);
}

// Does nothing with the show event and does not call the base handler.
void CSelectCutNum::showEvent(QShowEvent* event) { Q_UNUSED(event); }

}  // namespace Pellix
