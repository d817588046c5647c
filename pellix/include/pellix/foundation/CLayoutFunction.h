#pragma once

#include "pellix/PellixExport.h"

class QLayout;
class QLayoutItem;
class QWidget;

namespace Pellix {

// Finding, taking and clearing items of any layout.
class PELLIX_EXPORT CLayoutFunction {
public:
    static int IndexOfItem(const QLayout* layout, QLayoutItem* item);
    static QLayoutItem* TakeItem(QLayout* layout, const QWidget* widget);
    static void RemoveAllItem(QLayout* layout);
};

}  // namespace Pellix
