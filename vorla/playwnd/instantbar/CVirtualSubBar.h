// What a play window needs of whichever bar runs along its bottom edge: the
// sub tool bar while it plays, the instant-replay bar during a replay.
#pragma once

class CVirtualSubBar {
public:
    CVirtualSubBar() = default;
    virtual ~CVirtualSubBar() = default;

    virtual void ShowBar() = 0;
    virtual void HideBar() = 0;
};
