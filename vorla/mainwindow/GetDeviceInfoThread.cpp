/*
 * Fetches one window's device detail on a worker thread and emits it once. It uses a test reader
 * when one is set, otherwise the owner's read.
 */
#include "GetDeviceInfoThread.h"

#include "CMainWindow.h"

namespace {
GetDeviceInfoThread::Reader &TestReader()
{
    // Each thread copies this at construction, so SetReaderForTest only reaches threads made after
    // it.
    static GetDeviceInfoThread::Reader reader;
    return reader;
}
} // namespace

GetDeviceInfoThread::GetDeviceInfoThread(QObject *parent) : QThread(parent), m_reader(TestReader()) {}

void GetDeviceInfoThread::SetParam(int index, CMainWindow *owner)
{
    m_iWndIndex = index;
    m_pOwner = owner;
}

void GetDeviceInfoThread::SetReaderForTest(Reader reader)
{
    TestReader() = std::move(reader);
}

void GetDeviceInfoThread::run()
{
    stDevDetailInfo detail;
    if (m_reader)
        m_reader(m_iWndIndex, &detail);
    else if (m_pOwner)
        m_pOwner->GetDevDetailInfo(m_iWndIndex, &detail);
    // With neither a reader nor an owner, a default-constructed detail is emitted.
    emit sigSendDeviceInfo(m_iWndIndex, detail);
}
