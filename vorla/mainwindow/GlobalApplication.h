// The video program's application object: every non-repeated key press goes
// to the main window's global handler (instant-replay keys) before its usual
// receiver gets it.
#pragma once

#include <QApplication>

#include <functional>

class CMainWindow;

class GlobalApplication : public QApplication {
public:
    GlobalApplication(int &argc, char **argv);
    void SetMainWindow(CMainWindow *window);
    bool notify(QObject *receiver, QEvent *event) override;
    // Tests: where the forwarded presses go instead of the main window
    // (only while a main window is set).
    void SetKeyForwarderForTest(std::function<void(QEvent *)> forward) { m_forward = std::move(forward); }

private:
    CMainWindow *m_pMainWindow = nullptr;
    std::function<void(QEvent *)> m_forward;
};
