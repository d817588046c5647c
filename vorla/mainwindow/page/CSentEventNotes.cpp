/*
 * Caches, per event text and under a mutex, a masked log excerpt and, for business requests, the
 * callback name and URL read from it.
 */
#include "CSentEventNotes.h"

#include "CTransRequestTracker.h"
#include "PageText.h"

CSentEventNotes::Note CSentEventNotes::Of(const QString &event)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_kept.constFind(event);
        if (it != m_kept.constEnd())
            return it.value();
    }
    // The note is built outside the lock, so two threads may build the same text's note, and the
    // later insert wins.
    Note note;
    note.shown = page::LogText(event);
    // Only business requests are awaited; the test spares a parse of every
    // other event.
    if (event.contains(QLatin1String("FireTransFunction")))
        note.request = CTransRequestTracker::ReadRequestText(event, &note.callBack, &note.url);
    std::lock_guard<std::mutex> lock(m_mutex);
    // At the bound the whole cache is emptied, not one entry, so it never holds more than 128
    // notes.
    if (m_kept.size() >= kMaxKept)
        m_kept.clear();
    m_kept.insert(event, note);
    return note;
}

int CSentEventNotes::KeptCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kept.size();
}
