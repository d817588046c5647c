/*
 * Queues values for the shared Vorla.ini through a deferred profile writer keyed by file path,
 * group and key, so Read can answer from a value still waiting before it reaches the file. Finish
 * waits up to a bound and logs each entry it could not write, and the destructor runs Finish with
 * kQuitWriteWait before stopping the writer.
 */
#include "download/engine/CDlIniWriter.h"

#include "download/engine/CDLConfigOper.h"
#include "DlLog.h"

#include <string>
#include <vector>

CDlIniWriter::~CDlIniWriter()
{
    // Finish comes before Stop so queued values get a bounded chance to reach the file first.
    Finish(kQuitWriteWait);
    m_writer.Stop();
}

win32::DeferredProfileWriter::Key CDlIniWriter::KeyOf(const QString &group, const QString &key)
{
    return {CDLConfigOper::GetIniPath().toStdString(), group.toStdString(), key.toStdString()};
}

void CDlIniWriter::Write(const QString &group, const QString &key, const QString &value)
{
    // Group and key are captured by value so the refusal log does not depend on the caller's
    // strings.
    m_writer.Write(KeyOf(group, key), value.toStdString(), [group, key](const win32::ProfileRefusal &refusal) {
        DL_LOG(TRESSIC_WARN, "write [%s] %s failed: %s\n", group.toUtf8().constData(), key.toUtf8().constData(),
               refusal.Text().c_str());
    });
}

QString CDlIniWriter::Read(const QString &group, const QString &key, const QString &defaultValue) const
{
    std::string pending;
    if (m_writer.Pending(KeyOf(group, key), &pending))
        return QString::fromStdString(pending);
    return CDLConfigOper::ReadIni(group, key, defaultValue);
}

bool CDlIniWriter::Finish(std::chrono::milliseconds bound)
{
    const std::vector<win32::DeferredProfileWriter::GivenUp> givenUp = m_writer.Finish(bound);
    for (const auto &left : givenUp)
        DL_LOG(TRESSIC_WARN, "[%s] %s of \"Vorla.ini\" not written within %lld ms: %s\n", left.key.group.c_str(),
               left.key.key.c_str(), static_cast<long long>(bound.count()),
               left.underWay ? "its write ends on its own" : "given up");
    // True only when every queued value was handled within the bound.
    return givenUp.empty();
}
