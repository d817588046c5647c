#pragma once

#include "pellix/PellixExport.h"

#include <QFont>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

namespace Pellix {

// The toolkit's tool-tip service: one small frameless label near a screen
// position, re-used while shown, hidden after a delay, on leave, on expiry or
// when any window is activated or deactivated.
class PELLIX_EXPORT CToolTip {
public:
    CToolTip() = delete;

    // `pos` is global; `rect` is in `w`'s coordinates: while the mouse stays
    // inside it the tip stays.
    static void ShowText(const QPoint& pos, const QString& text, QWidget* w = nullptr);
    static void ShowText(const QPoint& pos, const QString& text, QWidget* w, const QRect& rect);
    static void HideText();
    static void HideTipImmediately();
    static bool IsVisible();
    static QString Text();
    static QPalette Palette();
    static void SetPalette(const QPalette& palette);
    static QFont Font();
    static void SetFont(const QFont& font);

    // How long a tip showing `text` stays before it expires, in milliseconds.
    static int ExpireInterval(const QString& text);
};

}  // namespace Pellix
