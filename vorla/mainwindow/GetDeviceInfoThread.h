// Reads one window's device capabilities off the GUI thread and hands them
// back once by a queued signal. The read goes through the engine's read for
// other threads (the window's operator held under the manager's lock), and the
// main window waits for every running one before it goes.
#pragma once

#include "stDevDetailInfo.h"

#include <QThread>

#include <functional>

class CMainWindow;

class GetDeviceInfoThread : public QThread {
    Q_OBJECT
public:
    using Reader = std::function<void(int, stDevDetailInfo *)>;

    explicit GetDeviceInfoThread(QObject *parent = nullptr);
    void SetParam(int index, CMainWindow *owner);
    // Tests: replaces the owner's read for every thread made afterwards
    // (null restores it).
    static void SetReaderForTest(Reader reader);

signals:
    void sigSendDeviceInfo(int index, stDevDetailInfo detail);

protected:
    void run() override;

private:
    int m_iWndIndex = 0;
    CMainWindow *m_pOwner = nullptr;
    Reader m_reader;
};
