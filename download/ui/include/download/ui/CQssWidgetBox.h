// Frameless tool window that closes on Escape (onCancel) or Return (onOK)
// and, when it filters itself, on losing activation; it reports each show
// and hide. Subclasses override onOK and onCancel, which only hide here.
#pragma once

#include "download/ui/CQssWidget.h"

class CQssWidgetBox : public CQssWidget {
    Q_OBJECT
public:
    CQssWidgetBox(QWidget *parent, bool bFilterSelf);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void signalVisiblityChanged(bool visible);

public slots:
    virtual void onOK();
    virtual void onCancel();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};
