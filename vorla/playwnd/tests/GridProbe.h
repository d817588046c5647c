// What the grid tests read of a play window.
#pragma once

#include "CInstantToolBar.h"
#include "CPlayWidget.h"
#include "CSinglePlayWnd.h"
#include "CSubToolBar.h"

#include <QLabel>

namespace probe {

// A window counts as framed exactly when it reports itself selected.
inline bool IsFramed(CSinglePlayWnd *w)
{
    return w->IsSelected();
}
inline bool TopBarShown(CSinglePlayWnd *w)
{
    return !w->TopBar()->isHidden();
}
// The bottom bar counts as shown when either the sub toolbar or the instant bar is visible, so it
// reads as hidden only when both are.
inline bool BottomBarShown(CSinglePlayWnd *w)
{
    return !w->SubToolBar()->isHidden() || !w->InstantBar()->isHidden();
}
inline void HideBottomBar(CSinglePlayWnd *w)
{
    w->ShowBottomBar(false);
}
inline QString ShowText(CSinglePlayWnd *w)
{
    return w->VideoSurface()->ShowText();
}
inline bool IsWaiting(CSinglePlayWnd *w)
{
    return !w->WaitingLabel()->isHidden();
}
inline QString Title(CSinglePlayWnd *w)
{
    return w->TitleLabel()->text();
}
inline bool ErrorShown(CSinglePlayWnd *w)
{
    // The error panel is found by its object name among the video surface's children; if no such
    // child exists, the error counts as not shown.
    QWidget *panel = w->VideoSurface()->findChild<QWidget *>(QStringLiteral("playWidget"));
    return panel && !panel->isHidden();
}
inline int RatioKind(CSinglePlayWnd *w)
{
    return w->RatioKind();
}
inline bool IsRecording(CSinglePlayWnd *w)
{
    return w->IsRecording();
}
inline std::map<int, QString> QualityLevels(CSinglePlayWnd *w)
{
    return w->SubToolBar()->QualityList();
}

} // namespace probe
