/*
 * Tool box that announces each inserted page's index by signal after base handling.
 */
#include "pellix/dialogs/CToolBox.h"

namespace Pellix {

CToolBox::CToolBox(QWidget* parent) : QToolBox(parent) {}

CToolBox::~CToolBox() = default;

void CToolBox::itemInserted(int index)
{
    QToolBox::itemInserted(index);
    emit SingnalItemInserted(index);
}

}  // namespace Pellix
