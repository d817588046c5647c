#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CWidget.h"
#include "pellix/foundation/CWidgetSizeFactory.h"

namespace Pellix {

// Lifts itself out of its parent window into a full-screen window and back.
class PELLIX_EXPORT CFullScreenWidget : public CWidget, public CWidgetSizeFactory {
    Q_OBJECT
public:
    explicit CFullScreenWidget(QWidget* parent = nullptr);
    ~CFullScreenWidget() override;

    bool IsFullScreen() const;
    void SetFullScreen(bool full);
    void EnterFullScreen();
    void ExitFullScreen();

public Q_SLOTS:
    void OnChangeScreen();

Q_SIGNALS:
    void SignalScreenChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace Pellix
