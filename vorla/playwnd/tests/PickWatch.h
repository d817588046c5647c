// Collects the usage picks that the collector sends to the page.
#pragma once

#include "CPickMgr.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QWaitCondition>

// The ids of the picks that reach the page, in order.
class PickWatch {
public:
    PickWatch()
    {
        // Picks that earlier tests left unsent are not this test's.
        CPickMgr::DestroyInstance();
        QObject::connect(
            CPickMgr::GetInstance(), &CPickMgr::sendPick, CPickMgr::GetInstance(),
            [this](const QString &text) {
                QMutexLocker lock(&m_mutex);
                m_texts << text;
                m_more.wakeAll();
            },
            Qt::DirectConnection);
        CPickMgr::GetInstance()->start();
    }
    ~PickWatch() { CPickMgr::DestroyInstance(); }
    // Waits for `count` picks and returns their ids.
    QList<int> Ids(int count)
    {
        QMutexLocker lock(&m_mutex);
        while (m_texts.size() < count)
            if (!m_more.wait(&m_mutex, 10000))
                break;
        QList<int> ids;
        for (const QString &text : m_texts) {
            const int at = text.indexOf(QLatin1String("9_4_"));
            ids << (at < 0 ? -1 : text.mid(at + 4, 4).toInt());
        }
        return ids;
    }

private:
    QMutex m_mutex;
    QWaitCondition m_more;
    QStringList m_texts;
};
