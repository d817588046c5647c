// What the embedded program's play windows show on the screen now, read
// from the X server: the player draws each window's pictures into a native
// window of its own with no window below it, which shows one colour (black,
// with at most a text or the loading animation) until the first picture.
// GUI thread of a Qt program on X; elsewhere no window is found.
#pragma once

#include <QImage>
#include <QRect>
#include <QtGlobal>

#include <vector>

namespace shownpictures {

// The mapped windows below `window` without a mapped window below them, at
// least 64 by 64 pixels (the play windows, not the bars), where the X server
// has them on the screen.
std::vector<QRect> LeafWindows(quintptr window);
// A picture, not a surface of one colour: no colour covers half of it and it
// has at least 32 colours.
bool ShowsPicture(const QImage &image);
// How many of the leaf windows below `window` show a picture; *windows (when
// not null) is set to how many leaf windows there are.
int CountShown(quintptr window, int *windows);

} // namespace shownpictures
