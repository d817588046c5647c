#pragma once

// Readers of the window-layout XML shared by the layout manager and the
// layout editor. Layout files are outside input: the grid they describe is
// bounded to CWidgetLayoutMgr::MAX_WND_NUM rows and columns.

#include "pellix/media/layouts/CGenericDS.h"
#include "pellix/media/layouts/CLayoutElementConfig.h"

#include <QVector>

namespace Pellix {

class CLayoutElementConfigMap;

namespace LayoutXml {

// A decimal integer, 0 when the text is not one.
int ReadInt(const QString& text);

// Stretch factors split at commas, empty parts kept (as 0); parts beyond the
// grid bound are dropped with a warning.
QVector<int> SplitStretch(const QString& text);

// Whether a cell lies inside the bounded grid (the readers skip it otherwise).
bool CellInBounds(const struLayoutElementData& cell);

// A new layout from an "ElementConfig" element; its type read from "Type".
CLayoutElementConfig* ReadElementConfig(CGenericDS config);

// Every "ElementConfig" child of the file's root into the table (a later
// layout of the same type replaces an earlier one). False when the file
// cannot be read or parsed.
bool LoadFile(const QString& path, CLayoutElementConfigMap& table);

}  // namespace LayoutXml
}  // namespace Pellix
