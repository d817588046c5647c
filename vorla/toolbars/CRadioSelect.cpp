/*
 * Builds the ratio pop-up: four form buttons, found by object name, get a ratio number and the
 * tool bars' text for it. A click emits the ratio, records the matching usage event and hides the
 * pop-up; losing activation hides it too.
 */
#include "CRadioSelect.h"

#include "CPickMgr.h"
#include "ToolBarPopups.h"
#include "ui_CRadioSelect.h"

#include <QEvent>

namespace {

struct RatioButton {
    const char *object;
    int ratio; // its text is the bars' RatioText, shown untranslated
    int pick;
};
// Top to bottom; the ratio numbers run stretch 1, 4:3 2, 16:9 3, native 4.
constexpr RatioButton kRatios[] = {
    {"tbtn_4_3", 2, 83},
    {"tbtn_16_9", 3, 84},
    {"tbtn_Or", 4, 85},
    {"tbtn_Fill", 1, 86},
};

// Linear search of the table, so ratio 3 gives 84; a ratio not in it gives 0.
int PickOf(int ratio)
{
    for (const RatioButton &button : kRatios)
        if (button.ratio == ratio)
            return button.pick;
    return 0;
}

} // namespace

CRadioSelect::CRadioSelect(QWidget *parent) : QWidget(parent), ui(new Ui::CRadioSelect)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    ui->setupUi(this);
    InitButtons();
}

CRadioSelect::~CRadioSelect() = default;

void CRadioSelect::InitButtons()
{
    for (QToolButton *button : findChildren<QToolButton *>())
        connect(button, &QToolButton::clicked, this, &CRadioSelect::SlotChangeChannelRatioBtns, Qt::QueuedConnection);
    for (const RatioButton &ratio : kRatios) {
        auto *button = findChild<QToolButton *>(QLatin1String(ratio.object));
        m_buttons[button] = ratio.ratio;
        button->setText(toolbar::RatioText(ratio.ratio));
    }
}

void CRadioSelect::SlotChangeChannelRatioBtns()
{
    const auto found = m_buttons.find(sender());
    if (found != m_buttons.end()) {
        emit sigChangeChannelRatioBtns(found->second);
        CPickMgr::GetInstance()->AddPick(PickOf(found->second));
    }
    // Runs for every connected button, including any not in m_buttons.
    hide();
}

bool CRadioSelect::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        hide();
    return QWidget::event(event);
}

void CRadioSelect::showEvent(QShowEvent *event)
{
    // Set before the base handler runs, as the calendar pop-up also does.
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}
