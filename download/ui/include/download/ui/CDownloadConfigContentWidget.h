// The rows of the settings dialog, one under the other.
// Thread contract: GUI thread only.
#pragma once

#include "download/ui/CLayoutWidget.h"

#include <QVBoxLayout>

class CDownloadConfigContentWidget : public CLayoutWidget<QVBoxLayout> {
    Q_OBJECT
public:
    explicit CDownloadConfigContentWidget(QWidget *parent = nullptr);

    void AddWidget(QWidget *widget);
};
