/*
 * Keeps a grid of play windows: creates them on demand when a layout needs more, hands them to a
 * layout manager, and tracks which window is selected, framed and hovered. Each window's signals
 * either pass straight out as this object's signals or go through the selection and tool slots.
 * Those slots, together with the per-window play states and mouse modes, decide which windows show
 * their top and bottom bars. Windows only grow in number here; SetLayout must run before any
 * window exists.
 */
#include "CMultiPlayWndManger.h"

#include "CSinglePlayWnd.h"
#include "tressic/Tressic.h"

#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QWheelEvent>

// The report from the layout manager is queued, so listeners get the window count only after the
// current call has returned.
CMultiPlayWndManger::CMultiPlayWndManger(QWidget *parent) : QWidget(parent)
{
    m_grid = new QGridLayout(this);
    setLayout(m_grid);
    setWindowFlags(Qt::FramelessWindowHint);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_layout = std::make_unique<LayoutManager>(m_grid);
    connect(m_layout.get(), &LayoutManager::SigReportWndCount, this, &CMultiPlayWndManger::SigReportWndCount,
            Qt::QueuedConnection);
}

// The menu and the layout manager go first: the windows they point at are
// children, deleted by the base class afterwards.
CMultiPlayWndManger::~CMultiPlayWndManger()
{
    // The keys are copied before the map is cleared, so the map never holds pointers to actions
    // that have already been deleted.
    const QList<QAction *> actions = m_menuActions.keys();
    m_menuActions.clear();
    qDeleteAll(actions);
    m_menu.reset();
    m_layout.reset();
}

// --- layout -------------------------------------------------------------------------

void CMultiPlayWndManger::SetLayout(LAYOUT layout, int iwndIndex)
{
    // Without a layout manager, nothing is created or laid out.
    if (!m_layout)
        return;
    const int count = LayoutManager::GetWndCount(layout);
    // Windows are only added, never removed. Switching to a smaller layout keeps the extra
    // windows, and the layout hides them. The manager gets a new map only when windows were added.
    if (int(m_windows.size()) < count) {
        CreateWnds(count);
        m_layout->SetWndMap(m_windows);
    }
    m_layout->ApplyLayout(iwndIndex, layout);
    update();
}

// Indices run from 0 upward without gaps. Each window is shown, connected and stored before the
// next one is made.
void CMultiPlayWndManger::CreateWnds(int count)
{
    while (int(m_windows.size()) < count) {
        const int index = int(m_windows.size());
        auto *wnd = new CSinglePlayWnd(this, index);
        wnd->show();
        ConnectWnd(wnd);
        m_windows[index] = wnd;
    }
    // This re-applies the frame to the selection. If m_selected names no window yet, HighlightWnd
    // returns without changing anything.
    HighlightWnd(m_selected);
}

// Mouse events, sub tools and instant tools go through slots here; every other signal is relayed
// unchanged.
void CMultiPlayWndManger::ConnectWnd(CSinglePlayWnd *wnd)
{
    connect(wnd, &CSinglePlayWnd::SigMouseEvent, this, &CMultiPlayWndManger::SlotChangeSelWnd);
    connect(wnd, &CSinglePlayWnd::SigSubTool, this, &CMultiPlayWndManger::SlotSubFunction);
    connect(wnd, &CSinglePlayWnd::SigTalkTip, this, &CMultiPlayWndManger::SigTalkFunction);
    connect(wnd, &CSinglePlayWnd::SigInstantTool, this, &CMultiPlayWndManger::SlotInstantFunction);
    connect(wnd, &CSinglePlayWnd::SigClickedClose, this, &CMultiPlayWndManger::SigClosePlay);
    connect(wnd, &CSinglePlayWnd::SigSeekVolume, this, &CMultiPlayWndManger::SigSeekVolume);
    connect(wnd, &CSinglePlayWnd::SigReportVolumeStatus, this, &CMultiPlayWndManger::SigReportVolumeStatus);
    connect(wnd, &CSinglePlayWnd::SigVideoBtns, this, &CMultiPlayWndManger::SigVideoBtns);
    connect(wnd, &CSinglePlayWnd::SigVideoParam, this, &CMultiPlayWndManger::SigVideoParam);
    connect(wnd, &CSinglePlayWnd::SigMousePoint, this, &CMultiPlayWndManger::SigMousePoint);
    connect(wnd, &CSinglePlayWnd::SigPlayRegion, this, &CMultiPlayWndManger::SigPlayRegion);
    connect(wnd, &CSinglePlayWnd::SigFisheyeParam, this, &CMultiPlayWndManger::SigFisheyeParam);
    connect(wnd, &CSinglePlayWnd::SigSinglePlayAction, this, &CMultiPlayWndManger::SigSinglePlayAction);
}

LAYOUT CMultiPlayWndManger::GetLayoutType() const
{
    // A result of 0 means no layout manager; HighlightWnd reads 0 as "no layout yet".
    return m_layout ? m_layout->GetLayoutType() : 0;
}

LAYOUT CMultiPlayWndManger::GetPrevLayoutType() const
{
    return m_layout ? m_layout->GetPrevLayoutType() : 0;
}

int CMultiPlayWndManger::GetLayoutWndNum(LAYOUT layout) const
{
    // With no layout manager, one window is assumed.
    return m_layout ? LayoutManager::GetWndCount(layout) : 1;
}

int CMultiPlayWndManger::GetCurLayoutWndNum() const
{
    return GetLayoutWndNum(GetLayoutType());
}

CSinglePlayWnd *CMultiPlayWndManger::Wnd(int iwndIndex) const
{
    // Uses find, so looking up an unknown index returns nullptr and adds nothing to the map.
    const auto it = m_windows.find(iwndIndex);
    return it == m_windows.end() ? nullptr : it->second;
}

// --- selection -----------------------------------------------------------------------

int CMultiPlayWndManger::GetSelWndIndex() const
{
    // A value of -1 means nothing is selected, and it is reported as window 0.
    return m_selected == -1 ? 0 : m_selected;
}

void CMultiPlayWndManger::SetSelWndIndex(int iwndIndex)
{
    // Sets the selection without moving the frame or emitting any signal.
    m_selected = iwndIndex;
    m_bAwaitingIdle = false;
}

void CMultiPlayWndManger::SelectWnd(int iwndIndex, bool announce)
{
    m_selected = iwndIndex;
    m_bAwaitingIdle = false;
    HighlightWnd(iwndIndex);
    if (announce)
        emit SigChangeSelWnd(iwndIndex);
}

void CMultiPlayWndManger::SelectFirstWnd()
{
    // Goes through the left-press path, so SigChangeSelWnd is emitted only if the index actually
    // changes.
    SlotChangeSelWnd(0, MOUSE_LEFT_PRESS);
}

void CMultiPlayWndManger::SelectWndByIndex(int iwndIndex)
{
    SlotChangeSelWnd(iwndIndex, MOUSE_LEFT_PRESS);
}

int CMultiPlayWndManger::SelectNextWnd(bool announce)
{
    const int selected = GetSelWndIndex();
    if (!m_layout)
        return selected;
    const int count = GetCurLayoutWndNum();
    int next = -1;
    // Searches forward to the end of the current layout, then wraps from 0 up to the selection.
    // For example, with 4 windows and window 2 selected, it tries 3, then 0, then 1. If none of
    // them exist, the selection stays as it is.
    for (int i = selected + 1; i < count && next < 0; ++i)
        next = Wnd(i) ? i : -1;
    for (int i = 0; i < selected && next < 0; ++i)
        next = Wnd(i) ? i : -1;
    if (next < 0)
        return selected;
    SelectWnd(next, announce);
    return next;
}

bool CMultiPlayWndManger::IsIdleWnd(int iwndIndex) const
{
    // A window outside the current layout is hidden by it.
    const CSinglePlayWnd *wnd = Wnd(iwndIndex);
    // A missing or hidden window is never idle. A visible window with no recorded state counts as
    // idle.
    if (!wnd || wnd->isHidden())
        return false;
    const auto it = m_playStates.find(iwndIndex);
    return it == m_playStates.end() || it->second == kIdle;
}

int CMultiPlayWndManger::SelectNextIdleWnd(bool announce)
{
    const int selected = GetSelWndIndex();
    // The count covers all created windows, not just the current layout; hidden ones fail
    // IsIdleWnd. Starting at step 1 skips the selected window itself. For example, with count 4
    // and window 3 selected, it tests 0, 1 and 2.
    const int count = WndCount();
    if (!m_layout || count == 0)
        return selected;
    for (int step = 1; step < count; ++step) {
        const int i = (selected + step) % count;
        if (IsIdleWnd(i)) {
            SelectWnd(i, announce);
            return i;
        }
    }
    // No idle window was found, so SelectWndForStart will retry the search later.
    m_bAwaitingIdle = true;
    return selected;
}

int CMultiPlayWndManger::SelectWndForStart()
{
    // Searches again only after an earlier search failed and the selected window is now busy. The
    // new choice is not announced.
    if (m_bAwaitingIdle && !IsIdleWnd(GetSelWndIndex()))
        SelectNextIdleWnd(false);
    return GetSelWndIndex();
}

void CMultiPlayWndManger::HighlightWnd(int iwndIndex)
{
    CSinglePlayWnd *wnd = Wnd(iwndIndex);
    // If the target window is missing, the old frame stays where it is.
    if (!wnd)
        return;
    if (CSinglePlayWnd *old = Wnd(m_highlighted))
        old->SetSelected(false);
    // Before the first layout no frame is drawn.
    if (GetLayoutType() != 0)
        wnd->SetSelected(true);
    m_highlighted = iwndIndex;
}

// --- mouse --------------------------------------------------------------------------------

void CMultiPlayWndManger::SlotChangeSelWnd(int iwndIndex, SINGLEMOUSEEVENT type)
{
    switch (type) {
    case MOUSE_LEFT_PRESS:
        // A left press always moves the frame, but it emits a signal only for a real change to an
        // existing index.
        HighlightWnd(iwndIndex);
        m_bAwaitingIdle = false;
        if (iwndIndex != m_selected && iwndIndex != -1) {
            m_selected = iwndIndex;
            emit SigChangeSelWnd(iwndIndex);
        }
        break;
    case MOUSE_RIGHT_PRESS:
        // A right press emits first and then selects, even if the window was already selected.
        emit sigRightClick(iwndIndex);
        m_selected = iwndIndex;
        m_bAwaitingIdle = false;
        HighlightWnd(iwndIndex);
        break;
    case MOUSE_DOUBLE_CLICK:
        OnDoubleClick(iwndIndex);
        break;
    case MOUSE_ENTER:
        OnEnter(iwndIndex);
        break;
    case MOUSE_LEAVE:
        OnLeave(iwndIndex);
        break;
    case ZOOM_AT_MAX:
    case ZOOM_AT_MIN:
        // Zoom limits are reported as a sub-tool event with the event type as the code and checked
        // set to false.
        emit sigSubToolFunction(int(type), false, iwndIndex);
        break;
    default:
        break;
    }
}

void CMultiPlayWndManger::OnDoubleClick(int iwndIndex)
{
    m_selected = iwndIndex;
    m_bAwaitingIdle = false;
    // Reports whether the current layout differs from kFirstKind. Both bars of the clicked window
    // are then hidden.
    emit SigDoubleClick(GetLayoutType() != LayoutManager::kFirstKind);
    HighlightWnd(iwndIndex);
    if (CSinglePlayWnd *wnd = Wnd(iwndIndex)) {
        wnd->ShowBottomBar(false);
        wnd->ShowTopBar(false, 0);
    }
    update();
}

void CMultiPlayWndManger::OnEnter(int iwndIndex)
{
    // Hover is ignored while SetWndToolBarVisible(false) is in effect.
    if (m_hoverSuppressed)
        return;
    m_hovered = iwndIndex;
    emit sigMouseEnter(iwndIndex);
    if (!m_toolsEnabled)
        showAllPlayTool(false);
    else
        ShowWndToolBarTimed(iwndIndex, 0);
}

void CMultiPlayWndManger::OnLeave(int iwndIndex)
{
    if (!m_toolsEnabled) {
        showAllPlayTool(false);
        return;
    }
    // The bar stays while the menu it opened is on screen.
    if (m_menu && m_menu->isVisible())
        return;
    if (CSinglePlayWnd *wnd = Wnd(iwndIndex))
        wnd->ShowBottomBar(false);
}

void CMultiPlayWndManger::SlotSubFunction(int type, bool bChecked, int nWndIndex)
{
    // The button belongs to the window under the mouse.
    if (m_selected != m_hovered)
        SelectWnd(m_hovered, true);
    emit sigSubToolFunction(type, bChecked, nWndIndex);
    if (type == kInstantTool) {
        if (CSinglePlayWnd *wnd = Wnd(m_hovered))
            wnd->ShowBottomBar(true);
    }
}

void CMultiPlayWndManger::SlotInstantFunction(stInstantRequst &stRequst)
{
    emit sigInstantToolFunction(stRequst);
}

// --- bars ------------------------------------------------------------------------------------

void CMultiPlayWndManger::ShowWndToolBarTimed(int iwndIndex, qint64 ms)
{
    CSinglePlayWnd *wnd = Wnd(iwndIndex);
    // If no play state is recorded at all, only the top bar is hidden. Otherwise the top bar with
    // its timer shows only while playing, and the bottom bar shows while playing or connecting.
    if (wnd && m_playStates.empty()) {
        wnd->ShowTopBar(false, 0);
    } else if (wnd) {
        const auto it = m_playStates.find(iwndIndex);
        const int state = it == m_playStates.end() ? kIdle : it->second;
        wnd->ShowTopBar(state == kPlaying, state == kPlaying ? ms : 0);
        wnd->ShowBottomBar(state == kPlaying || state == kConnecting);
    }
    // The cursor, hover index and signal are updated even when the window is missing.
    SetGridHandCursor(iwndIndex);
    m_hovered = iwndIndex;
    emit sigMouseEnter(iwndIndex);
}

// Mapping the bars' windows and painting them takes this thread for about a
// millisecond and more (their exposure repaints the surface too) just when
// the first picture waits for it; the user sees no difference in bars that
// come with the picture.
void CMultiPlayWndManger::ShowStartedWndToolBarTimed(int iwndIndex, qint64 ms)
{
    CSinglePlayWnd *wnd = Wnd(iwndIndex);
    const auto it = m_playStates.find(iwndIndex);
    // Anything other than an existing window in the playing state uses the ordinary path.
    if (!wnd || it == m_playStates.end() || it->second != kPlaying) {
        ShowWndToolBarTimed(iwndIndex, ms);
        return;
    }
    wnd->ShowBarsWithPicture(ms);
    SetGridHandCursor(iwndIndex);
    m_hovered = iwndIndex;
    emit sigMouseEnter(iwndIndex);
}

void CMultiPlayWndManger::SetGridHandCursor(int iwndIndex)
{
    const auto it = m_mouseModes.find(iwndIndex);
    // Any nonzero mouse mode gives the open hand; a missing or zero mode gives the arrow.
    setCursor(it != m_mouseModes.end() && it->second != 0 ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void CMultiPlayWndManger::disabledTool(bool show)
{
    TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "disabledTool(%d)", int(show));
    // A value of true enables the tool bars; false also hides every bar at once.
    m_toolsEnabled = show;
    if (!show)
        showAllPlayTool(false);
}

void CMultiPlayWndManger::showAllPlayTool(bool show)
{
    TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "showAllPlayTool(%d)", int(show));
    for (const auto &wnd : m_windows) {
        wnd.second->ShowTopBar(show, 0);
        wnd.second->ShowBottomBar(show);
    }
}

void CMultiPlayWndManger::SetWndToolBarVisible(int iwndIndex, bool visible)
{
    // The suppress flag changes even when the window is missing or has no play state.
    m_hoverSuppressed = !visible;
    CSinglePlayWnd *wnd = Wnd(iwndIndex);
    if (!wnd || !m_playStates.count(iwndIndex))
        return;
    wnd->SetTopBarOnHover(visible);
    wnd->ShowBottomBar(visible);
    wnd->ShowTopBar(visible, 0);
}

// --- events --------------------------------------------------------------------------------------

void CMultiPlayWndManger::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}

void CMultiPlayWndManger::wheelEvent(QWheelEvent *event)
{
    // Ignoring the wheel event lets Qt pass it on to the parent widget.
    event->ignore();
}

// Leaving the grid does nothing here; each window reports its own leave.
void CMultiPlayWndManger::leaveEvent(QEvent *) {}
