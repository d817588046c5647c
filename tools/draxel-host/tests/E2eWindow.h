// The end-to-end fixture: the host started under its own X server with the
// program embedded, the start-up report answered, and the page's commands as
// the page sends them.
#pragma once

#include "CE2eHarness.h"
#include "PageCipher.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace e2e {

inline QString Compact(const QJsonObject &obj)
{
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
}

inline QString PageCommand(const QString &funcName, const QJsonObject &arguments = QJsonObject())
{
    QJsonObject command{{"funcName", funcName}};
    if (!arguments.isEmpty())
        command.insert("arguments", arguments);
    return QStringLiteral("request ") + Compact(command);
}

// Pictures the tests keep for a look after the run.
inline QString ArtifactDir()
{
    const QString dir = qEnvironmentVariable("SUITE_BIN_DIR") + QStringLiteral("/../artifacts/draxel_host");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

inline CE2eHarness::Match PageAnswer(const QString &callBack)
{
    return [callBack](const QJsonObject &line) {
        return line["page"].toString() == "answer" && line["callBack"].toString() == callBack;
    };
}

} // namespace e2e

class EmbeddedWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_run.IsValid()) << m_run.Why().toStdString();
        BeforeStart();
        ASSERT_TRUE(m_run.Start());
        m_run.Send("init"); // no parameters, then the show-window command
        const auto version = m_run.WaitForEvent("FireOcxVersion");
        ASSERT_TRUE(version) << "no FireOcxVersion; host's errors:\n" << m_run.HostStderr().toStdString();
        m_publicKey = (*version)["event"]["arguments"]["pubkey"].toString();
    }
    void TearDown() override
    {
        if (m_run.VorlaRunning()) {
            EXPECT_EQ(m_run.Finish(), 0);
        } else if (m_run.HostRunning()) {
            // A test that ended the program itself: the host still ends
            // on its own, so that its X server leaves nothing behind.
            m_run.Finish();
        }
    }
    // Settings and environment of a fixture, before the host starts.
    virtual void BeforeStart() {}

    // "Init" as the page sends it, secrets encrypted with the program's key;
    // `top` and `data` add members (switches, configuration items).
    void SendInit(const QString &token, int layout, const QJsonObject &top = QJsonObject(),
                  const QJsonObject &data = QJsonObject())
    {
        PageCipher cipher(m_publicKey.toStdString());
        QJsonObject inner{{"isEncrypt", 1},
                          {"appKey", cipher.Encrypt("e2e-app-key")},
                          {"quvexToken", cipher.Encrypt(token.toStdString())},
                          {"userName", "e2e"}};
        for (auto it = data.begin(); it != data.end(); ++it)
            inner.insert(it.key(), it.value());
        QJsonObject arguments{
            {"layout", layout}, {"playBackAlarmOverlyingEnable", 1}, {"response", QJsonObject{{"data", inner}}}};
        for (auto it = top.begin(); it != top.end(); ++it)
            arguments.insert(it.key(), it.value());
        m_run.Send(e2e::PageCommand("Init", arguments));
    }

    // The grid also reports its count by itself when the layout changes, so
    // a report of an earlier command may still be on its way: the answer is
    // the last report once they have stopped coming.
    int WndCount()
    {
        const int from = m_run.LineCount();
        m_run.Send(e2e::PageCommand("GetLayout"));
        if (!m_run.WaitForEvent("FireWndCount", CE2eHarness::kDefaultWaitMs, from))
            return -1;
        m_run.WaitFor([](const QJsonObject &) { return false; }, kReportsSettleMs, m_run.LineCount());
        int count = -1;
        for (int i = from; i < m_run.LineCount(); ++i)
            if (CE2eHarness::EventName(m_run.Lines()[i]) == "FireWndCount")
                count = m_run.Lines()[i]["event"]["arguments"]["wndNum"].toInt();
        return count;
    }
    static constexpr int kReportsSettleMs = 500;

    CE2eHarness m_run;
    QString m_publicKey;
};
