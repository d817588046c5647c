/*
 * Drives a paged fetch of POS orders over the caller's query and page records, which it holds by
 * reference. Start resets both records and builds the first request. Each OnAnswer parses one
 * answer into the page. It then either ends the run or moves the query past the last row held and
 * builds the next request. Answers with a stale key are dropped without being counted, and
 * m_maxPages bounds the number of pages taken.
 */
#include "CPosOrderSequence.h"

#include "CParamParse.h"
#include "CPublicConfig.h"

#include "tressic/Tressic.h"

int CPosOrderSequence::MaxPagesSetting()
{
    bool ok = false;
    const int pages =
        CPublicConfig::GetInstance()->ReadValue(QStringLiteral("Pos"), QStringLiteral("MaxPages")).trimmed().toInt(&ok);
    // Text that does not read as a positive integer falls back to the default: " 7 " gives 7 after
    // trimming, while "0", "-3" and "many" give 20.
    return ok && pages > 0 ? pages : kDefaultMaxPages;
}

// A bound that is not positive is replaced, which keeps CheckInvariants' m_maxPages > 0.
CPosOrderSequence::CPosOrderSequence(stTimeOrdersParam &query, stPosOrderPage &page, int maxPages)
    : m_query(query), m_page(page), m_maxPages(maxPages > 0 ? maxPages : kDefaultMaxPages)
{}

void CPosOrderSequence::SetMaxPages(int maxPages)
{
    m_maxPages = maxPages > 0 ? maxPages : kDefaultMaxPages;
}

QString CPosOrderSequence::Start(const QString &channelId, const QString &day, int type)
{
    // A fresh query: a sequence cut short must not leave its page position
    // in the next one.
    m_query = stTimeOrdersParam();
    m_query.channelId = channelId;
    m_query.startTime = day;
    m_query.endTime = day;
    m_query.type = type;
    m_page = stPosOrderPage();
    m_pagesTaken = 0;
    // The key is tested after the build, because the reset left it empty and the build is where it
    // gets set.
    const QString request = CParamParse::BuildTimeOrdersRequest(m_query);
    // Only the paged form carries a key; the plain form's answer is one list.
    m_running = !m_query.key.isEmpty();
    return request;
}

CPosOrderSequence::Step CPosOrderSequence::OnAnswer(const QString &response)
{
    Step step;
    // After End, or after a plain-form Start, an answer leaves the records untouched.
    if (!m_running)
        return step;
    bool stale = false;
    stTransResponseBase result;
    const bool parsed = CParamParse::ParsePagedTimeOrders(response, m_page, result, m_query.key, &stale);
    // Returns before m_pagesTaken counts the answer, so stale answers never use up the bound.
    if (stale) {
        TRESSIC_LOGF(TRESSIC_INFO, "Vorla", "stale POS page dropped");
        return step;
    }
    // Counted even when the parse failed; that case ends at once, so m_pagesTaken still stays
    // within m_maxPages.
    ++m_pagesTaken;
    TRESSIC_LOGF(TRESSIC_INFO, "Vorla", " POS SIZE = %d", static_cast<int>(m_page.rows.size()));
    if (IsLastPage(parsed)) {
        TRESSIC_LOGF(TRESSIC_INFO, "Vorla", " POS LAST SIZE = %d (pages %d)", static_cast<int>(m_page.rows.size()),
                     m_pagesTaken);
        End();
        step.outcome = Outcome::Ended;
        return step;
    }
    // Rows are not empty here, because IsLastPage ends the run on an empty page.
    const stPosOrderInfo &last = m_page.rows.back();
    m_query.pageOperateType = 1; // "next"
    m_query.pageNo += 1;
    // The cursor for "next" is the last row held, so each page continues after the rows already
    // collected.
    m_query.rowKey = last.rowKey;
    m_query.dateTime = last.dateTime;
    step.outcome = Outcome::Next;
    step.nextRequest = CParamParse::BuildTimeOrdersRequest(m_query);
    return step;
}

bool CPosOrderSequence::IsLastPage(bool parsed) const
{
    if (!parsed || m_page.lastPage || m_page.rows.empty())
        return true;
    // Example: with totalPage 3, the third answer arrives with pageNo 3 and ends the run even
    // though lastPage is false.
    if (m_page.totalPage > 0 && m_query.pageNo >= m_page.totalPage)
        return true;
    // With neither lastPage nor totalPage, a bound of 3 ends the run on the third answer.
    return m_pagesTaken >= m_maxPages;
}

void CPosOrderSequence::End()
{
    // Only the type survives the reset; the page rows are kept for display.
    const int type = m_query.type;
    m_query = stTimeOrdersParam();
    m_query.type = type;
    m_running = false;
}

bool CPosOrderSequence::CheckInvariants() const
{
    // pageNo starts at 1 and rises once per Next, so a running sequence asks for page m_pagesTaken
    // + 1.
    if (m_maxPages <= 0 || m_pagesTaken < 0 || m_pagesTaken > m_maxPages)
        return false;
    // A running sequence asks for the page after those taken, under its key.
    if (m_running)
        return m_query.pageNo == m_pagesTaken + 1 && !m_query.key.isEmpty();
    return true;
}
