#include "CSystemProcessControl.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <chrono>

CSystemProcessControl::CSystemProcessControl(uint32_t graceMs) : m_graceMs(graceMs) {}

CSystemProcessControl::~CSystemProcessControl()
{
    // The futures' destructors wait; results posted meanwhile are dropped
    // with their receiver.
    m_pending.clear();
}

win32::ProcessPresence CSystemProcessControl::Query(const QString &path)
{
    return win32::QueryProcessByExePath(path.toStdString());
}

void CSystemProcessControl::EndAsync(const QString &path, QObject *context,
                                     std::function<void(const win32::EndResult &)> done)
{
    DropFinished();
    // The result goes through the application object, which outlives every
    // window; whether the receiver still lives is asked on the GUI thread.
    QPointer<QObject> receiver(context);
    auto post = [receiver, done = std::move(done)](const win32::EndResult &result) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, done, result] {
                if (receiver)
                    done(result);
            },
            Qt::QueuedConnection);
    };
    m_pending.push_back(std::async(std::launch::async, [program = path.toStdString(), grace = m_graceMs, post] {
        post(win32::EndProcessesByExePath(program, grace));
    }));
}

bool CSystemProcessControl::StartDetached(const QString &path)
{
    const std::string program = path.toStdString();
    // Started in its own folder, where a program looks for the files it ships with.
    return win32::StartProcess(program, {program}, QFileInfo(path).absolutePath().toStdString()) > 0;
}

void CSystemProcessControl::DropFinished()
{
    m_pending.remove_if(
        [](std::future<void> &f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
}
