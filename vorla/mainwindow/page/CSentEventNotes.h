// What the request sender works out from an event text before it goes to the
// page: the masked excerpt it logs and, for a business request
// ("FireTransFunction"), the callback name and URL the answer tracker needs.
// In a burst the same few texts go out again and again (the window count,
// the selected window, its presets): each is worked out once and kept, up to
// a bound. Any thread (the record search sends from its worker).
#pragma once

#include <QHash>
#include <QString>

#include <mutex>
#include <string>

class CSentEventNotes {
public:
    struct Note {
        std::string shown; // page::LogText of the event
        bool request = false;
        QString callBack; // of a request
        QString url;
    };

    Note Of(const QString &event);
    int KeptCount();

private:
    // Texts are shared, not copied; the bound only limits the bookkeeping
    // when every text is new (statistics with their own time).
    static constexpr int kMaxKept = 128;

    std::mutex m_mutex;
    QHash<QString, Note> m_kept;
};
