// What the main and playback tool bars share: where their pop-ups stand, the
// ratio texts and the page-button lock.
#pragma once

#include <QPoint>
#include <QString>

#include <functional>

class CLayout;
class QObject;
class QTimer;
class QWidget;

namespace toolbar {

// The point the bars place their pop-ups from: the bar's point at its
// parent's position (the origin when it has no parent), on the screen as the
// X server has it (the bar's window may be embedded in the host's).
QPoint PopupAnchor(const QWidget *bar);
// Hides a shown layout pop-up; otherwise shows it above the bar's right end.
void ToggleLayoutPopup(CLayout *popup, const QWidget *bar);
// Shows the ratio pop-up centred above the ratio button, 80 x 128.
void ShowRatioPopup(QWidget *popup, const QWidget *bar, const QWidget *ratioButton);
// 1 stretch, 2 4:3, 3 16:9, 4 native; anything else is empty.
QString RatioText(int ratio);
// A single-shot timer owned by `owner`, so it never outlives the buttons it
// touches.
QTimer *MakeOwnedSingleShot(QObject *owner, int ms, std::function<void()> fired);
// Enables or disables the two page buttons, each when present.
void SetPageButtonsEnabled(QWidget *next, QWidget *prev, bool enable);

} // namespace toolbar
