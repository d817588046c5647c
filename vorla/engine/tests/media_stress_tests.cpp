// Random sound, talk, recording and capture requests against a playing
// window, with restarts of the play between them: nothing deadlocks, and at
// the end no recording is left running. Meant to run under the sanitizers too.
#include "SingleWindowFixture.h"
#include "suite/testing/TestSeed.h"

#include <QElapsedTimer>

#include <cstdio>
#include <random>

namespace {

using MediaStressTest = PlayWindowFixture;

TEST_F(MediaStressTest, RandomRequestsWhilePlaying)
{
    ASSERT_TRUE(Play());
    const unsigned seed = suite::TestSeed();
    SCOPED_TRACE(suite::SeedNote(seed));
    std::mt19937 random(seed);
    int requests = 0;
    for (int i = 0; i < 600; ++i) {
        switch (random() % 12) {
        case 0:
        case 1:
            m_oper->StartRecord();
            break;
        case 2:
            m_oper->StopRecord();
            break;
        case 3:
            m_oper->StartCapture(ENUM_CAPTURE_TYPE(random() % 3 == 0 ? CAPTURE_TO_FILE : CAPTURE_WEB_DATA), 0);
            break;
        case 4:
            m_oper->StartVoiceTalk(TAG_TALK_MODE(random() % 3));
            break;
        case 5:
            m_oper->StopVoiceTalk();
            break;
        case 6:
            m_oper->SetVolume(int(random() % 140) - 20);
            break;
        case 7:
            random() % 2 ? m_oper->OpenSound() : m_oper->CloseSound();
            break;
        case 8: {
            stCmd cmd;
            cmd.iKind = int(random() % 2);
            cmd.iSoundOn = int(random() % 3);
            m_oper->OpCmd(cmd);
            break;
        }
        case 9:
            // The SDK's stop message, as a broken stream sends it.
            CNetStreamLogic::Tesmar_MsgHandlerCB("s", 4, 0, "", Engine());
            break;
        case 10:
            if (random() % 4 == 0)
                m_oper->StartPreView(Camera(), false);
            break;
        default:
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            break;
        }
        ++requests;
        QCoreApplication::processEvents();
    }
    m_oper->StopRecord();
    m_oper->StopPreView();
    QElapsedTimer drain;
    drain.start();
    ASSERT_TRUE(Drain(120000));
    std::printf("%d requests, queue drained in %lld ms\n", requests, static_cast<long long>(drain.elapsed()));
    EXPECT_FALSE(Engine()->IsRecording());
    EXPECT_FALSE(Engine()->IsRecordFileOpen());
    EXPECT_EQ(600, requests);
}

} // namespace
