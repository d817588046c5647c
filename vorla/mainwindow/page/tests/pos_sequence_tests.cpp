/*
 * Tests CPosOrderSequence by building paged answers as JSON and feeding them to OnAnswer. At each
 * step they check the outcome, the rows held, the invariants and the body of the next request.
 * Answer builds an answer of a given shape, and BodyOf extracts the request body. A table of cases
 * covers ending on lastPage, on totalPage, on the bound, on a broken page and on an empty page, as
 * well as a stale key. Further tests cover a restart mid-run, the plain form and the page bound
 * setting.
 */
#include "AppDirFixture.h"
#include "CPosOrderSequence.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using Outcome = CPosOrderSequence::Outcome;

// The key an answer carries: the running query's, another request's, or none; the cases show that
// a missing key is taken as current.
enum class Key { Current, Other, Missing };

// The shape of one answer; the defaults give two rows under the current key, neither the last page
// nor a counted total.
struct PageShape {
    Key key = Key::Current;
    int rows = 2;
    bool lastPage = false;
    int totalPage = 0;
    // A broken answer is truncated JSON that cannot be parsed.
    bool broken = false;
};

// The step's outcome and the total number of rows held after it.
struct Expect {
    Outcome outcome;
    size_t rowsHeld;
};

// firstRow numbers the rows so each page continues the last: two rows from 0 are r0 and r1, and
// the next page starts at r2.
QString Answer(const PageShape &shape, const QString &currentKey, int firstRow)
{
    if (shape.broken)
        return QStringLiteral("{\"code\": 0, \"data\": [");
    QJsonArray rows;
    for (int i = 0; i < shape.rows; ++i) {
        const int n = firstRow + i;
        // The dateTime rises with the row number, so the next request's cursor can be matched
        // against the last row held.
        rows.append(QJsonObject{{"rowKey", QStringLiteral("r%1").arg(n)},
                                {"dateTime", QString::number(1700000000000LL + n)},
                                {"tradeNo", QStringLiteral("t%1").arg(n)}});
    }
    QJsonObject pages{{"lastPage", shape.lastPage}, {"totalPage", shape.totalPage}, {"rows", rows}};
    QJsonObject data{{"pages", pages}};
    if (shape.key == Key::Current)
        data.insert("key", currentKey);
    else if (shape.key == Key::Other)
        data.insert("key", QStringLiteral("an-earlier-request"));
    const QJsonObject top{{"code", 0}, {"success", true}, {"data", data}};
    return QString::fromUtf8(QJsonDocument(top).toJson(QJsonDocument::Compact));
}

// Follows arguments.request.body; any missing level gives an empty object, so a check on it fails
// rather than crashes.
QJsonObject BodyOf(const QString &request)
{
    return QJsonDocument::fromJson(request.toUtf8())
        .object()
        .value("arguments")
        .toObject()
        .value("request")
        .toObject()
        .value("body")
        .toObject();
}

class PosSequence : public AppDirFixture {};

TEST_F(PosSequence, PagingCases)
{
    struct Case {
        const char *name;
        int maxPages;
        std::vector<PageShape> answers;
        std::vector<Expect> expect;
    } cases[] = {
        {"three pages, the third the last",
         20,
         {{Key::Current, 2}, {Key::Current, 2}, {Key::Current, 1, true}},
         {{Outcome::Next, 2}, {Outcome::Next, 4}, {Outcome::Ended, 5}}},
        {"a stale key is dropped and the sequence goes on",
         20,
         {{Key::Current, 2}, {Key::Other, 3}, {Key::Current, 2, true}},
         {{Outcome::Next, 2}, {Outcome::Dropped, 2}, {Outcome::Ended, 4}}},
        {"a key-less page counts as the current one",
         20,
         {{Key::Missing, 2}, {Key::Current, 1, true}},
         {{Outcome::Next, 2}, {Outcome::Ended, 3}}},
        {"no lastPage: stops at totalPage",
         20,
         {{Key::Current, 2, false, 3}, {Key::Current, 2, false, 3}, {Key::Current, 2, false, 3}},
         {{Outcome::Next, 2}, {Outcome::Next, 4}, {Outcome::Ended, 6}}},
        {"no lastPage and no totalPage: stops at the bound",
         3,
         {{Key::Current, 1}, {Key::Current, 1}, {Key::Current, 1}},
         {{Outcome::Next, 1}, {Outcome::Next, 2}, {Outcome::Ended, 3}}},
        {"an unparsable page ends with what was collected",
         20,
         {{Key::Current, 2}, {Key::Current, 0, false, 0, true}},
         {{Outcome::Next, 2}, {Outcome::Ended, 2}}},
        {"an empty page ends", 20, {{Key::Current, 0}}, {{Outcome::Ended, 0}}},
    };
    // Example: "no lastPage: stops at totalPage" takes pages 1 and 2 as Next with 2 and 4 rows;
    // the third answer has pageNo 3, which reaches totalPage 3, so it ends with 6 rows.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        stTimeOrdersParam query;
        query.type = 9; // from an earlier sequence: replaced by Start
        query.pageNo = 4;
        stPosOrderPage page;
        CPosOrderSequence sequence(query, page, c.maxPages);
        const QString first = sequence.Start("ch1", "2024-05-01", 3);
        // pageNo must return to 1 even though the query held 4 beforehand.
        EXPECT_EQ(BodyOf(first).value("pageNo").toInt(), 1);
        EXPECT_EQ(BodyOf(first).value("pageOperateType").toString(), "default");
        ASSERT_TRUE(sequence.Running());
        int nextRow = 0;
        int expectedPageNo = 1;
        for (size_t i = 0; i < c.answers.size(); ++i) {
            SCOPED_TRACE(i);
            // query.key is read from the same record the sequence writes, so a Current shape
            // carries the running key.
            const auto step = sequence.OnAnswer(Answer(c.answers[i], query.key, nextRow));
            // Only answers that added rows advance nextRow, so the row numbers of the next page
            // follow the last row held.
            if (step.outcome != Outcome::Dropped && !c.answers[i].broken)
                nextRow += c.answers[i].rows;
            EXPECT_EQ(step.outcome, c.expect[i].outcome);
            EXPECT_EQ(sequence.Rows().size(), c.expect[i].rowsHeld);
            EXPECT_TRUE(sequence.CheckInvariants());
            if (step.outcome == Outcome::Next) {
                // Each Next moves the expected page on by one, starting from page 1 of the first
                // request.
                ++expectedPageNo;
                const QJsonObject body = BodyOf(step.nextRequest);
                EXPECT_EQ(body.value("pageNo").toInt(), expectedPageNo);
                EXPECT_EQ(body.value("pageOperateType").toString(), "next");
                EXPECT_EQ(body.value("rowKey").toString(), sequence.Rows().back().rowKey);
                EXPECT_EQ(body.value("dateTime").toString(), sequence.Rows().back().dateTime);
                EXPECT_EQ(body.value("key").toString(), query.key);
                EXPECT_EQ(body.value("channelId").toString(), "ch1");
                EXPECT_EQ(body.value("type").toInt(), 3);
            } else {
                EXPECT_TRUE(step.nextRequest.isEmpty());
            }
        }
        // Ended: the query is back to its defaults, its type kept, and a
        // late answer changes nothing.
        EXPECT_FALSE(sequence.Running());
        EXPECT_EQ(query.type, 3);
        EXPECT_EQ(query.pageNo, 1);
        EXPECT_EQ(query.pageOperateType, 0);
        EXPECT_TRUE(query.channelId.isEmpty());
        EXPECT_TRUE(query.rowKey.isEmpty());
        EXPECT_TRUE(query.key.isEmpty());
        const size_t held = sequence.Rows().size();
        // A late answer after the end is dropped and adds no rows.
        EXPECT_EQ(sequence.OnAnswer(Answer({Key::Missing, 5}, QString(), 100)).outcome, Outcome::Dropped);
        EXPECT_EQ(sequence.Rows().size(), held);
    }
}

TEST_F(PosSequence, ANewStartReplacesTheRunningOne)
{
    stTimeOrdersParam query;
    stPosOrderPage page;
    CPosOrderSequence sequence(query, page);
    sequence.Start("ch1", "2024-05-01", 1);
    const QString oldKey = query.key;
    // One page is taken first, so the old run is mid-sequence when the new Start arrives.
    ASSERT_EQ(sequence.OnAnswer(Answer({Key::Current, 2}, oldKey, 0)).outcome, Outcome::Next);

    sequence.Start("ch2", "2024-05-02", 2);
    // The new run gets a different key, which is what lets the old run's answers be recognised as
    // stale.
    EXPECT_NE(query.key, oldKey);
    EXPECT_EQ(query.pageNo, 1);
    EXPECT_TRUE(query.rowKey.isEmpty());
    EXPECT_TRUE(sequence.Rows().empty());
    // The old sequence's next page is stale now.
    EXPECT_EQ(sequence.OnAnswer(Answer({Key::Current, 2}, oldKey, 2)).outcome, Outcome::Dropped);
    EXPECT_TRUE(sequence.Rows().empty());
    EXPECT_TRUE(sequence.CheckInvariants());
}

TEST_F(PosSequence, PlainFormStartsNoPaging)
{
    SetSwitches(true, true, false);
    stTimeOrdersParam query;
    stPosOrderPage page;
    CPosOrderSequence sequence(query, page);
    // Here Start builds the plain form, which carries no key, so no paging runs and any answer is
    // dropped.
    const QString request = sequence.Start("ch1", "2024-05-01", 1);
    EXPECT_TRUE(request.contains("GET"));
    EXPECT_FALSE(sequence.Running());
    EXPECT_EQ(sequence.OnAnswer(Answer({Key::Missing, 2}, QString(), 0)).outcome, Outcome::Dropped);
}

TEST_F(PosSequence, PageBoundSetting)
{
    struct Case {
        const char *text;
        int pages;
    } cases[] = {{"", 20}, {"5", 5}, {" 7 ", 7}, {"0", 20}, {"-3", 20}, {"many", 20}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        CPublicConfig::GetInstance()->WriteValue("Pos", "MaxPages", c.text);
        EXPECT_EQ(CPosOrderSequence::MaxPagesSetting(), c.pages);
    }
    // Clears the setting so that later tests read the default bound.
    CPublicConfig::GetInstance()->WriteValue("Pos", "MaxPages", "");
}

} // namespace
