// POS orders end to end: with POS marks on and the paged form, a change of
// the order type fetches the played day's orders page by page through the
// page simulator; an answer carrying another query's key ends nothing but
// itself.
#include "CE2eHarness.h"
#include "E2eCatalogue.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

const char kSerial[] = "E2EPOS001";
const char kChannelId[] = "E2EPOS001-1";

QString PageCommand(const QString &funcName, const QJsonObject &arguments)
{
    const QJsonObject command{{"funcName", funcName}, {"arguments", arguments}};
    return QStringLiteral("request ") + QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact));
}

// One channel recorded all day.
QByteArray Catalogue()
{
    const QJsonObject channel{
        {"channelCode", ""},
        {"channelId", kChannelId},
        {"channelName", "POS"},
        {"channelNo", 1},
        {"levels", QJsonArray{0}},
        {"presets", QJsonArray{}},
        {"recording",
         QJsonObject{{"dailySpans", QJsonArray{"00:00:00-23:59:59"}}, {"fileMinutes", 60}, {"keepDays", 30}}}};
    const QJsonObject device{
        {"deviceClass", 0}, {"deviceModel", "IPC"}, {"deviceSerial", kSerial}, {"deviceType", 1},
        {"isEncrypt", 0},   {"online", 1},          {"validateCode", ""},      {"channels", QJsonArray{channel}}};
    const QJsonObject level{{"height", 180}, {"streamType", 2}, {"videoLevel", 0}, {"width", 320}};
    const QJsonObject store{{"storeId", "SPOS"}, {"storeName", "POS店"}, {"devices", QJsonArray{device}}};
    return QJsonDocument(QJsonObject{{"qualityLevels", QJsonArray{level}}, {"stores", QJsonArray{store}}}).toJson();
}

class PosEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(e2e::StartOnCatalogue(m_run, "pos-catalogue.json", Catalogue()));
        // An order every 4 s, a third of them of the asked type: 7200 in a
        // day, three pages of 3000.
        m_run.Send("posinterval 4");
        const QJsonObject data{{"appKey", "e2e"}, {"quvexToken", "e2e"}, {"userName", "e2e"}, {"supportNewPos", 1}};
        m_run.Send(PageCommand("Init",
                               QJsonObject{{"layout", 4}, {"isSetPos", 1}, {"response", QJsonObject{{"data", data}}}}));
        m_run.Send(PageCommand("ChangeModel", QJsonObject{{"model", 1}}));
        const QString day = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
        const QJsonObject playback{{"deviceSerial", kSerial},        {"channelNo", 1},
                                   {"channelId", kChannelId},        {"channelName", "POS"},
                                   {"storeName", "POS店"},           {"storeId", "SPOS"},
                                   {"startTime", day + " 00:00:00"}, {"endTime", day + " 23:59:59"}};
        const int started = m_run.LineCount();
        m_run.Send(PageCommand("StartPlayback", QJsonObject{{"response", QJsonObject{{"data", playback}}}}));
        // The start and the window's selection each fetch the day's orders;
        // a later sequence would make the test's own one stale.
        ASSERT_TRUE(WaitAnswers(1, started)) << Answers(started);
        // Settled: every request answered, the last answer its sequence's
        // last page, and nothing new for a round (a loaded machine can pause
        // longer than a round between two pages).
        int answers = -1;
        for (int round = 0; round < kSettleRounds && !(answers == AnswerCount(started) && Settled(started)); ++round) {
            answers = AnswerCount(started);
            m_run.WaitFor([](const QJsonObject &) { return false; }, kSettleMs, m_run.LineCount());
        }
    }
    bool Settled(int from) const
    {
        const QList<QJsonObject> answers = m_run.PageLines("answer", "GetTimeOrders", from);
        return !answers.isEmpty() && answers.size() == m_run.PageLines("request", "GetTimeOrders", from).size() &&
               answers.back()["response"]["data"]["pages"]["lastPage"].toBool();
    }
    static constexpr int kSettleMs = 500;
    static constexpr int kSettleRounds = 60;
    int AnswerCount(int from) const { return m_run.PageLines("answer", "GetTimeOrders", from).size(); }
    void TearDown() override
    {
        if (m_run.VorlaRunning()) {
            EXPECT_EQ(m_run.Finish(), 0);
        }
    }
    // Until `count` answers of the orders have come since line `from`.
    bool WaitAnswers(int count, int from)
    {
        return bool(m_run.WaitFor(
            [this, count, from](const QJsonObject &) {
                return m_run.PageLines("answer", "GetTimeOrders", from).size() >= count;
            },
            CE2eHarness::kDefaultWaitMs, from));
    }
    std::string Answers(int from) const
    {
        const QList<QJsonObject> asked = m_run.PageLines("request", "GetTimeOrders", from);
        const QList<QJsonObject> answers = m_run.PageLines("answer", "GetTimeOrders", from);
        QJsonObject pages = answers.isEmpty() ? QJsonObject() : answers.front()["response"]["data"]["pages"].toObject();
        pages.remove("rows");
        QString first = asked.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(asked.front()).toJson());
        first += QString::fromUtf8(QJsonDocument(pages).toJson());
        return std::to_string(m_run.PageLines("answer", "GetTimeOrders", from).size()) + " answers; first request " +
               first.left(600).toStdString();
    }
    void ChangeOrderType()
    {
        m_run.Send(PageCommand("ChangeOrderType", QJsonObject{{"orderName", "全部"}, {"orderType", 1}}));
    }
    // The page numbers of the answers since line `from`.
    std::vector<int> AnsweredPages(int from) const
    {
        std::vector<int> pages;
        for (const QJsonObject &answer : m_run.PageLines("answer", "GetTimeOrders", from))
            pages.push_back(answer["response"]["data"]["pages"]["pageNo"].toInt());
        return pages;
    }

    CE2eHarness m_run;
};

} // namespace

// 3. Three pages, three requests, in order; a stale key ends at its answer.
TEST_F(PosEndToEnd, OrderTypeChangeFetchesThePagesAndDropsAStaleKey)
{
    int from = m_run.LineCount();
    ChangeOrderType();
    ASSERT_TRUE(WaitAnswers(3, from)) << Answers(from);
    EXPECT_EQ(3, m_run.PageLines("request", "GetTimeOrders", from).size());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), AnsweredPages(from)) << "each page follows the last row held";

    m_run.Send("stale GetTimeOrders");
    from = m_run.LineCount();
    ChangeOrderType();
    ASSERT_TRUE(WaitAnswers(1, from));
    m_run.Send("normal GetTimeOrders");
    from = m_run.LineCount();
    ChangeOrderType();
    ASSERT_TRUE(WaitAnswers(3, from)) << Answers(from);
    EXPECT_EQ(3, m_run.PageLines("request", "GetTimeOrders", from).size()) << "the stale answer asked for no next page";
}
