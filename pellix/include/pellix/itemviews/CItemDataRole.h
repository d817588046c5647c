#pragma once

#include <QMetaType>
#include <Qt>

namespace Pellix {

// Item-data roles shared by the toolkit's models, views and delegates.
// NoneRole doubles as "nothing hit"; the pixmap and button roles double as hit results.
enum CItemDataRole {
    ItemFlagsRole = 255,
    NoneRole = 356,
    DecorationOverrideRole = 358,
    DisplayOverrideRole = 359,
    CheckStateDataRole = 360,
    StandardItemFlagsRole = 361,
    PixmapTextRole = 362,
    ComboItemsRole = 366,
    ComboIndexRole = 367,
    ComboDataRole = 368,
    DateTimeRole = 369,
    DateRole = 370,
    RegExpRole = 376,
    MaxLengthRole = 377,
    SelectableRole = 378,
    HeaderCheckRole = 386,
    HeaderWidthRole = 388,
    HeaderFilterRole = 407,
    CellColorRole = 416,
    BoxColorRole = 417,
    BoxWidthRole = 418,
    BoxHeightRole = 419,
    BoxOffsetRole = 420,
    BoxTextRole = 421,
    PixmapAlignmentRole = 426,
    PixmapStateRole = 427,
    HeaderResizeWidthRole = 429,
    HeaderResizeFixedRole = 430,
    Pixmap1Role = 436,
    Pixmap2Role = 437,
    Pixmap3Role = 438,
    Pixmap4Role = 439,
    Pixmap5Role = 440,
    Pixmap1TipRole = 466,
    Pixmap2TipRole = 467,
    Pixmap3TipRole = 468,
    Pixmap4TipRole = 469,
    Pixmap5TipRole = 470,
    HandCursorRole = 476,
    ProgressRole = 516,
    ButtonRole = 526,
};

// A pixmap's tooltip role is its pixmap role plus this.
constexpr int kPixmapTipRoleOffset = 30;

// Header data role holding the number of checked rows at which the header counts as checked.
constexpr int kHeaderCheckedCountRole = Qt::UserRole + 1;

}  // namespace Pellix

Q_DECLARE_METATYPE(Pellix::CItemDataRole)
