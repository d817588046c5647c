/*
 * Builds the layout pop-up: fifteen form buttons map to layout kinds 1 to 15, and a click emits
 * that kind, records a usage event and hides the pop-up. The playback flag, set before showing,
 * changes the height, hides two buttons and selects which event id a kind reports. Deactivation of
 * the window also hides it.
 */
#include "CLayout.h"

#include "CPickMgr.h"
#include "ui_CLayout.h"

#include <QEvent>

namespace {

constexpr int kKinds = 15;
// Usage events of kinds 1 to 15 in live view.
constexpr int kPreviewPicks[kKinds] = {26, 27, 32, 33, 34, 28, 36, 35, 37, 38, 39, 29, 40, 96, 31};
// Playback reports its own ids for the three kinds it offers.
struct PlaybackPick {
    int kind;
    int id;
};
// Looked up first in playback; a kind missing here falls back to the live-view table, so kind 5 in
// playback gives kPreviewPicks[4], 34.
constexpr PlaybackPick kPlaybackPicks[] = {{1, 79}, {2, 80}, {6, 81}};

} // namespace

CLayout::CLayout() : QWidget(nullptr), ui(new Ui::Layout)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    ui->setupUi(this);
    InitButtons();
}

CLayout::~CLayout() = default;

void CLayout::InitButtons()
{
    const std::pair<QToolButton *, int> kinds[] = {
        {ui->toolButton_1X1, 1},   {ui->toolButton_2X2, 2},  {ui->toolButton_1_5, 3},     {ui->toolButton_3_4, 4},
        {ui->toolButton_1_7, 5},   {ui->toolButton_3X3, 6},  {ui->toolButton_2_8, 7},     {ui->toolButton_1_9, 8},
        {ui->toolButton_1_12, 9},  {ui->toolButton_4_9, 10}, {ui->toolButton_1_1_12, 11}, {ui->toolButton_4X4, 12},
        {ui->toolButton_1_16, 13}, {ui->toolButton_4_6, 14}, {ui->toolButton_5X5, 15},
    };
    for (const auto &kind : kinds)
        m_buttons[kind.first] = kind.second;
    // Every tool button of the form is connected, but only those in m_buttons yield a kind; a
    // click on any other just hides the pop-up.
    for (QToolButton *button : findChildren<QToolButton *>())
        connect(button, &QToolButton::clicked, this, &CLayout::SlotSetLayout);
}

void CLayout::SetPlaybackMode(bool playback)
{
    m_bPlayback = playback;
}

void CLayout::ShowPopup(bool show)
{
    setFixedHeight(m_bPlayback ? kPlaybackHeight : kPreviewHeight);
    ui->toolButton_4X4->setVisible(!m_bPlayback);
    ui->toolButton_4_6->setVisible(!m_bPlayback);
    setVisible(show);
}

void CLayout::SetPopupGeometry(int x, int y, int width, int height)
{
    if (width < 0 && height < 0) {
        move(x, y);
        return;
    }
    // Example: (10, 20, -1, 300) places the pop-up at (10, 20), keeps the current width and sets
    // the height to 300.
    setGeometry(x, y, width < 0 ? this->width() : width, height < 0 ? this->height() : height);
}

void CLayout::SlotSetLayout()
{
    const auto found = m_buttons.find(sender());
    if (found != m_buttons.end()) {
        const int kind = found->second;
        emit SigSetLayout(kind);
        if (const int id = PickId(kind))
            CPickMgr::GetInstance()->AddPick(id);
    }
    hide();
}

int CLayout::PickId(int kind) const
{
    // Kinds outside 1 to 15 give 0, which SlotSetLayout treats as no event; in live view kind 3
    // reads index 2, giving 32.
    if (kind < 1 || kind > kKinds)
        return 0;
    if (m_bPlayback)
        for (const PlaybackPick &pick : kPlaybackPicks)
            if (pick.kind == kind)
                return pick.id;
    return kPreviewPicks[kind - 1];
}

bool CLayout::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        hide();
    return QWidget::event(event);
}
