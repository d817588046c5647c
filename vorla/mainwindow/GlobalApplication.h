// The video program's application object: every non-repeated key press goes
// to the main window's global handler (instant-replay keys) before its usual
// receiver gets it.
#pragma once

#include <QApplication>

class CMainWindow;

class GlobalApplication : public QApplication {
public:
    GlobalApplication(int &argc, char **argv);
    void SetMainWindow(CMainWindow *window) { m_pMainWindow = window; }
    bool notify(QObject *receiver, QEvent *event) override;

private:
    CMainWindow *m_pMainWindow = nullptr;
};
