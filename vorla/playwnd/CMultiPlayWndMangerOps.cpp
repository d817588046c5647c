// The grid's per-window operations, through which the main window changes
// one window or all of them as play results arrive, and the right-click menu.
#include "CMultiPlayWndManger.h"

#include "CSinglePlayWnd.h"
#include "PlayMenuItems.h"

#include <QCursor>
#include <QMenu>

namespace {

// The font size stands on the menu too: the menu measures its items' width
// with its own font, and a larger one set on the items alone is clipped.
// The icon sits in the toolkit's icon column with the text just after it;
// the hovered item takes the skin's hover colour.
const char *const kMenuStyle =
    "QMenu{background-color:#3b3b3c;font-size:18px;}"
    "QMenu::item{font-size:18px;color:#9c9d9d;padding-left:6px;padding-right:16px;height:32px;min-width:128px;}"
    "QMenu::icon{padding-left:10px;}"
    "QMenu::item:selected{background-color:#4d4d4d;color:#ffffff;}"
    "QMenu::item:pressed{background-color:rgb(0,255,255);}"
    "QMenu::item:disabled{color:rgb(118, 118, 118);}";
// The one ratio kind that goes to a single window with its own width and height; every other kind
// reaches all windows with -1 for both.
constexpr int kCustomRatio = 4;
// Values GetWndRecordType answers with when the source table holds nothing for a window.
constexpr int kNoRecordSource = 0;
constexpr int kLocalRecord = 1;

} // namespace

// Any negative index, not only -1, means the selected window here.
CSinglePlayWnd *CMultiPlayWndManger::WndOrSelected(int iwndIndex) const
{
    return Wnd(iwndIndex < 0 ? m_selected : iwndIndex);
}

HWND CMultiPlayWndManger::GetPlayHwnd(int iwndIndex)
{
    CSinglePlayWnd *wnd = Wnd(iwndIndex);
    return wnd ? wnd->GetVideoHwnd() : 0;
}

HWND CMultiPlayWndManger::GetFishPlayHwnd(int iwndIndex)
{
    CSinglePlayWnd *wnd = Wnd(iwndIndex);
    return wnd ? wnd->GetFishHwnd() : 0;
}

// Hands back a copy, so a caller's changes never reach the table; windows absent from it count as
// idle.
std::map<int, int> CMultiPlayWndManger::GetWndStateMap() const
{
    return m_playStates;
}

// The last bool is ignored. For one window the state is written even when Wnd finds no window for
// the index.
void CMultiPlayWndManger::SetWndStatusText(int iwndIndex, const QString &text, bool playing, bool, int state)
{
    if (iwndIndex != -1) {
        if (CSinglePlayWnd *wnd = Wnd(iwndIndex))
            wnd->SetShowText(text, playing);
        m_playStates[iwndIndex] = state;
        return;
    }
    // Every playing window takes the text; the others leave the table.
    std::map<int, int> kept;
    for (const auto &entry : m_playStates) {
        if (entry.second != kPlaying)
            continue;
        if (CSinglePlayWnd *wnd = Wnd(entry.first))
            wnd->SetShowText(text, playing);
        kept[entry.first] = state;
    }
    m_playStates.swap(kept);
}

void CMultiPlayWndManger::ShowWndWaiting(bool show, int iwndIndex)
{
    if (CSinglePlayWnd *wnd = Wnd(iwndIndex))
        wnd->ShowWaiting(show);
}

// When withoutCode is set, 0 goes to the window in place of the code.
void CMultiPlayWndManger::ShowWndErrorTip(int iwndIndex, bool show, int code, bool withoutCode)
{
    const int shown = withoutCode ? 0 : code;
    if (iwndIndex != -1) {
        if (CSinglePlayWnd *wnd = Wnd(iwndIndex))
            wnd->ShowErrorPanel(show, shown);
        return;
    }
    // With -1 only windows that have an entry in the play-state table get the panel; windows never
    // started are left alone.
    for (const auto &entry : m_playStates) {
        if (CSinglePlayWnd *wnd = Wnd(entry.first))
            wnd->ShowErrorPanel(show, shown);
    }
}

void CMultiPlayWndManger::SetWndChannelName(int iwndIndex, const QString &name, const QString &status)
{
    if (CSinglePlayWnd *wnd = Wnd(iwndIndex))
        wnd->SetTitle(name, status);
}

void CMultiPlayWndManger::SetWndUpdatesEnabled(int iwndIndex, bool enable, int state)
{
    // For one window the state is stored only if the window exists. With -1 every created window
    // gets the state, including windows outside the current layout.
    if (iwndIndex != -1) {
        if (CSinglePlayWnd *wnd = Wnd(iwndIndex)) {
            wnd->SetVideoUpdatesEnabled(enable);
            m_playStates[iwndIndex] = state;
        }
        return;
    }
    for (const auto &wnd : m_windows) {
        wnd.second->SetVideoUpdatesEnabled(enable);
        m_playStates[wnd.first] = state;
    }
}

void CMultiPlayWndManger::EnableWndUpdates(bool enable, int iwndIndex)
{
    if (iwndIndex != -1) {
        if (CSinglePlayWnd *wnd = Wnd(iwndIndex))
            wnd->SetVideoUpdatesEnabled(enable);
        return;
    }
    for (const auto &wnd : m_windows)
        wnd.second->SetVideoUpdatesEnabled(enable);
}

void CMultiPlayWndManger::EnableIdleWndUpdates()
{
    // Only windows in the table that are not playing are re-enabled; windows with no entry keep
    // whatever setting they have.
    for (const auto &entry : m_playStates) {
        CSinglePlayWnd *wnd = Wnd(entry.first);
        if (wnd && entry.second != kPlaying)
            wnd->SetVideoUpdatesEnabled(true);
    }
}

void CMultiPlayWndManger::SetWndMouseMode(int iwndIndex, int mode, bool flag)
{
    // The grid's own cursor follows the mode: modes 1 and 2 take the open hand, any other mode the
    // arrow.
    setCursor(mode == 1 || mode == 2 ? Qt::OpenHandCursor : Qt::ArrowCursor);
    if (CSinglePlayWnd *wnd = Wnd(iwndIndex))
        wnd->SetMouseMode(mode, flag);
    // The mode is recorded even when no window exists for the index. GetWndMouseMode reads the
    // window rather than this table.
    m_mouseModes[iwndIndex] = mode;
}

int CMultiPlayWndManger::GetWndMouseMode(int iwndIndex) const
{
    CSinglePlayWnd *wnd = Wnd(iwndIndex);
    return wnd ? wnd->GetMouseMode() : 0;
}

void CMultiPlayWndManger::StopWnd(int iwndIndex)
{
    CSinglePlayWnd *wnd = Wnd(iwndIndex);
    if (!wnd)
        return;
    // The mode goes to 0 before ClearWnd, which drops both table entries so IsIdleWnd can take the
    // window as free again.
    wnd->SetMouseMode(0, false);
    ClearWnd(iwndIndex);
}

// The stop a live start makes of its own window: the mouse mode goes as in
// StopWnd; the connecting text and waiting the start shows stay, and so
// does its starting state, or the next start would take the window as free.
void CMultiPlayWndManger::StopWndForLiveStart(int iwndIndex)
{
    CSinglePlayWnd *wnd = Wnd(iwndIndex);
    if (!wnd)
        return;
    wnd->SetMouseMode(0, false);
    wnd->ClearForLiveStart();
    m_playStates[iwndIndex] = kConnecting;
    m_mouseModes.erase(iwndIndex);
}

void CMultiPlayWndManger::ClearWnd(int iwndIndex)
{
    // -1 clears every created window and empties both tables; the record sources set by
    // SetWndRecordType are kept.
    if (iwndIndex == -1) {
        for (const auto &wnd : m_windows)
            wnd.second->ClearWnd();
        m_playStates.clear();
        m_mouseModes.clear();
        return;
    }
    if (CSinglePlayWnd *wnd = Wnd(iwndIndex))
        wnd->ClearWnd();
    m_playStates.erase(iwndIndex);
    m_mouseModes.erase(iwndIndex);
}

void CMultiPlayWndManger::SetSubToolMode(int mode, int iwndIndex)
{
    if (iwndIndex != -1) {
        if (CSinglePlayWnd *wnd = Wnd(iwndIndex))
            wnd->SetToolMode(mode);
        return;
    }
    for (const auto &wnd : m_windows)
        wnd.second->SetToolMode(mode);
}

void CMultiPlayWndManger::HandleInstantPlayMsg(int iwndIndex, int code, const stInstantPlayInfo &position, int value)
{
    if (CSinglePlayWnd *wnd = Wnd(iwndIndex))
        wnd->HandleInstantState(code, position, value);
}

void CMultiPlayWndManger::SetWndSoundState(int iwndIndex, bool on, int volume)
{
    if (CSinglePlayWnd *wnd = Wnd(iwndIndex))
        wnd->SetVolumeState(on, volume);
}

void CMultiPlayWndManger::SetWndRecordState(int iwndIndex, bool start, bool all)
{
    // Without all, iwndIndex alone is used and the table is neither read nor changed.
    if (!all) {
        if (CSinglePlayWnd *wnd = Wnd(iwndIndex))
            wnd->SetRecordState(start);
        return;
    }
    // Starting reaches the playing windows, stopping every window with a state.
    for (const auto &entry : m_playStates) {
        CSinglePlayWnd *wnd = Wnd(entry.first);
        if (wnd && (!start || entry.second == kPlaying))
            wnd->SetRecordState(start);
    }
}

void CMultiPlayWndManger::SetWndRecordType(int iwndIndex, int source)
{
    m_recordSources[iwndIndex] = source;
}

// Example: with no sources set at all, every index answers kLocalRecord; once any one is set, say
// {2:3}, index 2 answers 3 and index 5 answers kNoRecordSource.
int CMultiPlayWndManger::GetWndRecordType(int iwndIndex) const
{
    if (m_recordSources.empty())
        return kLocalRecord;
    const auto it = m_recordSources.find(iwndIndex);
    return it == m_recordSources.end() ? kNoRecordSource : it->second;
}

void CMultiPlayWndManger::SetSelWndHandCursor(bool hand)
{
    if (CSinglePlayWnd *wnd = Wnd(m_selected))
        wnd->SetHandCursor(hand);
}

void CMultiPlayWndManger::SetSelWndFisheye(bool on)
{
    if (CSinglePlayWnd *wnd = Wnd(m_selected))
        wnd->SetFisheyeMode(on);
}

// For any kind other than kCustomRatio, iwndIndex, width and height are ignored.
void CMultiPlayWndManger::SetWndRatio(int kind, int iwndIndex, int width, int height)
{
    if (kind == kCustomRatio) {
        if (CSinglePlayWnd *wnd = Wnd(iwndIndex))
            wnd->SetDisplayRatio(kind, width, height);
        return;
    }
    for (const auto &wnd : m_windows)
        wnd.second->SetDisplayRatio(kind, -1, -1);
}

void CMultiPlayWndManger::SetWndRatioByIndex(int iwndIndex, int width, int height, int kind)
{
    if (CSinglePlayWnd *wnd = Wnd(iwndIndex))
        wnd->SetDisplayRatio(kind, width, height);
}

// Levels are keyed and ordered by level number, so the pop-up lists them in ascending order; a
// repeated level keeps the last name given.
void CMultiPlayWndManger::SetWndQualityList(const stDevDetailInfo &detail, int iwndIndex)
{
    std::map<int, QString> levels;
    for (const stVideoQualityInfo &quality : detail.videoQualityInfos)
        levels[quality.iVideoLevel] = quality.strVideoQualityName;
    ShowWndQualityMenu(levels, detail.iVideoLevel, iwndIndex);
}

// The window's quality pop-up lists the levels; the device's current level
// shows on the quality button through SetWndQualityText.
void CMultiPlayWndManger::ShowWndQualityMenu(const std::map<int, QString> &levels, int, int iwndIndex)
{
    // The list is set before the pop-up opens, so the pop-up shows the new levels.
    if (CSinglePlayWnd *wnd = WndOrSelected(iwndIndex))
        wnd->SetQualityList(levels);
    ShowWndQualityPopup(iwndIndex);
}

void CMultiPlayWndManger::ShowWndQualityPopup(int iwndIndex)
{
    if (CSinglePlayWnd *wnd = WndOrSelected(iwndIndex))
        wnd->ShowQualityPopup();
}

void CMultiPlayWndManger::SetWndQualityText(int level, int iwndIndex)
{
    if (CSinglePlayWnd *wnd = Wnd(iwndIndex))
        wnd->SetQualityText(level);
}

void CMultiPlayWndManger::SetWndVideoParam(stVideoParam param, int iwndIndex)
{
    if (CSinglePlayWnd *wnd = WndOrSelected(iwndIndex))
        wnd->ShowVideoParam(param);
}

// The strip and the talk button's checked state both follow show, so they cannot disagree after
// this call.
void CMultiPlayWndManger::ShowWndTalkTip(int iwndIndex, bool show)
{
    CSinglePlayWnd *wnd = Wnd(iwndIndex);
    if (!wnd)
        return;
    wnd->ShowTalkStrip(show);
    wnd->SetTalkChecked(show);
}

void CMultiPlayWndManger::SetWndTalkTipStatus(int iwndIndex, int mode, int state)
{
    if (CSinglePlayWnd *wnd = Wnd(iwndIndex))
        wnd->SetTalkState(mode, state);
}

bool CMultiPlayWndManger::IsWndTalkTipShown(int iwndIndex) const
{
    CSinglePlayWnd *wnd = Wnd(iwndIndex);
    return wnd && wnd->IsTalkStripShown();
}

bool CMultiPlayWndManger::WndShowsPicture(int iwndIndex) const
{
    CSinglePlayWnd *wnd = Wnd(iwndIndex);
    return wnd && wnd->ShowsPicture();
}

bool CMultiPlayWndManger::IsSelWndTalkTipShown() const
{
    // The selected window's index as GetSelWndIndex reports it, not the hovered one.
    return IsWndTalkTipShown(GetSelWndIndex());
}

// --- right-click menu -------------------------------------------------------------------

void CMultiPlayWndManger::ShowRightMenu(const stPlayOperStatus &status)
{
    // When the status does not allow a menu, the previous items and any open menu stay as they
    // are.
    if (!PlayMenuItems::IsMenuAllowed(status))
        return;
    BuildMenuItems(status);
    PopupRightMenu();
}

void CMultiPlayWndManger::BuildMenuItems(const stPlayOperStatus &status)
{
    // The items depend on the mouse mode of the hovered window, not the selected one;
    // GetWndMouseMode gives 0 when Wnd finds no window for m_hovered.
    m_menuItems = PlayMenuItems::Build(status, GetWndMouseMode(m_hovered));
}

// A choice already queued from the old menu must still find its action
// alive and unknown, so the old actions go on a later turn of the loop.
void CMultiPlayWndManger::ClearMenu()
{
    // The keys are copied before the map is cleared, so SlotMenuAction stops finding these actions
    // at once while the objects themselves still exist.
    const QList<QAction *> actions = m_menuActions.keys();
    m_menuActions.clear();
    for (QAction *action : actions)
        action->deleteLater();
    // Resetting the pointer deletes the menu; the actions were created without a parent, so they
    // are not deleted with it.
    m_menu.reset();
}

void CMultiPlayWndManger::PopupRightMenu()
{
    // The old menu and actions go first, so m_menuActions holds only this menu's actions.
    ClearMenu();
    m_menu = std::make_unique<QMenu>();
    // The menu lists items in ascending order of their type number, the key order of m_menuItems.
    for (const auto &item : m_menuItems) {
        auto *action = new QAction(item.second, nullptr);
        m_menuActions.insert(action, item.first);
        m_menu->addAction(action);
        // Queued: the choice reaches the main window after the menu closed.
        connect(action, &QAction::triggered, this, &CMultiPlayWndManger::SlotMenuAction, Qt::QueuedConnection);
    }
    // Icons and style are applied after all actions exist, because SetMenuIcons walks
    // m_menuActions.
    SetMenuIcons();
    SetMenuStyle();
    // Opens at the current cursor position in global coordinates, not at the position of the click
    // that caused it.
    m_menu->popup(QCursor::pos());
    m_menu->show();
}

void CMultiPlayWndManger::SetMenuIcons()
{
    for (auto it = m_menuActions.begin(); it != m_menuActions.end(); ++it) {
        const QString path = PlayMenuItems::IconPath(it.value());
        // An item with an empty icon path shows no icon.
        if (!path.isEmpty())
            it.key()->setIcon(QIcon(path));
    }
}

void CMultiPlayWndManger::SetMenuStyle()
{
    m_menu->setStyleSheet(QString::fromLatin1(kMenuStyle));
}

void CMultiPlayWndManger::SlotMenuAction(bool)
{
    // A choice from a menu already replaced finds no entry.
    const auto it = m_menuActions.constFind(qobject_cast<QAction *>(sender()));
    if (it != m_menuActions.constEnd())
        emit sigMenuAction(it.value());
}

void CMultiPlayWndManger::SlotQualityAction(bool)
{
    // Matches only actions registered in m_qualityActions; any other sender is ignored in the same
    // way.
    const auto it = m_qualityActions.constFind(qobject_cast<QAction *>(sender()));
    if (it != m_qualityActions.constEnd())
        emit SigQualityAction(it.value());
}
