#include "download/engine/CDlIniWriter.h"

#include "download/engine/CDLConfigOper.h"
#include "DlLog.h"

CDlIniWriter::~CDlIniWriter()
{
    Finish(kQuitWriteWait);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_changed.notify_all();
    if (m_writer.joinable())
        m_writer.join();
}

void CDlIniWriter::Write(const QString &group, const QString &key, const QString &value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bStop)
        return;
    m_pending[Key(group, key)] = {value, ++m_serial};
    if (!m_writer.joinable())
        m_writer = std::thread([this] { run(); });
    m_changed.notify_all();
}

QString CDlIniWriter::Read(const QString &group, const QString &key, const QString &defaultValue) const
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_pending.find(Key(group, key));
        if (it != m_pending.end())
            return it->second.value;
    }
    return CDLConfigOper::ReadIni(group, key, defaultValue);
}

bool CDlIniWriter::Finish(std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_changed.wait_for(lock, bound, [this] { return m_pending.empty(); }))
        return true;
    for (const auto &entry : m_pending)
        DL_LOG(TRESSIC_WARN, "[%s] %s of \"Vorla.ini\" not written within %lld ms: %s\n",
               entry.first.first.toUtf8().constData(), entry.first.second.toUtf8().constData(),
               static_cast<long long>(bound.count()),
               m_bWriting && entry.first == m_underWay ? "its write ends on its own" : "given up");
    m_pending.clear();
    return false;
}

void CDlIniWriter::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_bStop || !m_pending.empty(); });
        if (m_pending.empty())
            return;
        const Key key = m_pending.begin()->first;
        const uint64_t serial = m_pending.begin()->second.serial;
        const QString value = m_pending.begin()->second.value;
        m_underWay = key;
        m_bWriting = true;
        lock.unlock();
        CDLConfigOper::WriteIni(key.first, key.second, value);
        lock.lock();
        m_bWriting = false;
        // A value set meanwhile is the next one to write.
        const auto it = m_pending.find(key);
        if (it != m_pending.end() && it->second.serial == serial)
            m_pending.erase(it);
        m_changed.notify_all();
    }
}
