// The dialog the program builds its settings and download-range dialogs on:
// title bar, one content widget, confirm and cancel.
#pragma once

#include "brantel/CBaseDialogWithBottom.h"

namespace Brantel {

class CDialogWithBottom : public CBaseDialogWithBottom {
    Q_OBJECT
public:
    explicit CDialogWithBottom(QWidget *parent = nullptr);
};

} // namespace Brantel
