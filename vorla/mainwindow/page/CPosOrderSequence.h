// The POS orders of one channel's day, fetched through the page page by
// page: the first request, then the next page (after the last row held) for
// as long as the service has more, up to a bound, so that a service that
// never says "last page" cannot grow the collection without end.
//
// It works on the window's request and paging records, so what the window
// shows and what the sequence asks for are one state. An answer with
// another request's key is dropped without touching the collection; an
// answer that does not read ends the sequence with what was collected.
// GUI thread.
#pragma once

#include "MainWindowRecords.h"

#include <QString>

#include <vector>

class CPosOrderSequence {
public:
    static constexpr int kDefaultMaxPages = 20;

    // [Pos] MaxPages of the settings, kDefaultMaxPages when absent or not a
    // positive number.
    static int MaxPagesSetting();

    CPosOrderSequence(stTimeOrdersParam &query, stPosOrderPage &page, int maxPages = kDefaultMaxPages);

    void SetMaxPages(int maxPages);
    int MaxPages() const { return m_maxPages; }

    // Starts the orders of a channel's day ("yyyy-MM-dd") of the given order
    // type, replacing any sequence still running; returns the request text.
    QString Start(const QString &channelId, const QString &day, int type);

    enum class Outcome {
        Dropped, // stale, or no sequence runs: nothing changed
        Next,    // rows appended; the next page is asked for
        Ended,   // rows appended (if any); the query is back to its defaults
    };
    struct Step {
        Outcome outcome = Outcome::Dropped;
        QString nextRequest; // with Next
    };
    // One answer of the paged form.
    Step OnAnswer(const QString &response);

    bool Running() const { return m_running; }
    int PagesTaken() const { return m_pagesTaken; }
    // Every row held, in the order received: what the time line shows.
    const std::vector<stPosOrderInfo> &Rows() const { return m_page.rows; }

    bool CheckInvariants() const;

private:
    bool IsLastPage(bool parsed) const;
    void End();

    stTimeOrdersParam &m_query;
    stPosOrderPage &m_page;
    int m_maxPages;
    int m_pagesTaken = 0;
    bool m_running = false;
};
