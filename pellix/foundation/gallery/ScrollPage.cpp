// Gallery page: slim scroll bars and the touch-scrollable area.
#include "GalleryPage.h"

#include "pellix/foundation/CHorScrollBar.h"
#include "pellix/foundation/CScrollArea.h"
#include "pellix/foundation/CVerScrollBar.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Builds a page with a scroll area over a 30 by 12 grid of labels and, below it, one vertical and
// one horizontal bar shown on their own.
QWidget* MakeScrollPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addWidget(new QLabel(QStringLiteral("CScrollArea with CVerScrollBar and CHorScrollBar "
                                                "(drag with one finger to scroll, flick to jump on)"),
                                 page));
    auto* area = new Pellix::CScrollArea(page);
    // content has no parent here; area->setWidget below is what attaches it.
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    for (int row = 0; row < 30; ++row) {
        for (int col = 0; col < 12; ++col) {
            auto* cell = new QLabel(QStringLiteral("Camera %1-%2").arg(row + 1).arg(col + 1), content);
            // Alternating colours by (row + col) % 2: odd sums, such as row 0 col 1, get #e3ebf5,
            // even ones #f7f9fc.
            cell->setStyleSheet(QStringLiteral("background: %1; padding: 6px;")
                                    .arg((row + col) % 2 ? QStringLiteral("#e3ebf5") : QStringLiteral("#f7f9fc")));
            grid->addWidget(cell, row, col);
        }
    }
    area->setWidget(content);
    // 360 px minimum height keeps part of the 30 rows visible so there is something to scroll.
    area->setMinimumHeight(360);
    column->addWidget(area);

    // No parent; column->addLayout below adopts it.
    auto* bars = new QGridLayout;
    auto* vertical = new Pellix::CVerScrollBar(page);
    vertical->setRange(0, 100);
    vertical->setValue(30);
    vertical->setFixedHeight(120);
    auto* horizontal = new Pellix::CHorScrollBar(page);
    horizontal->setRange(0, 100);
    horizontal->setValue(60);
    bars->addWidget(new QLabel(QStringLiteral("Stand-alone bars:"), page), 0, 0);
    bars->addWidget(vertical, 0, 1);
    bars->addWidget(horizontal, 0, 2);
    column->addLayout(bars);
    column->addStretch();
    return page;
}

// Registers the builder under "Scrolling" with the number 25.
const GalleryPageRegistrar registrar("Scrolling", 25, &MakeScrollPage);

}  // namespace
