#pragma once

class QScrollBar;

namespace Pellix {

// The one place where item views get their scroll bars: the toolkit's own
// horizontal and vertical bars, created without parent for a scroll area to take.
QScrollBar* NewItemViewHorScrollBar();
QScrollBar* NewItemViewVerScrollBar();

}  // namespace Pellix
