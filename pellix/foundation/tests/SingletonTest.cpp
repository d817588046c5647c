/*
 * Checks that CUiSingleton builds exactly one object when eight threads ask for it at once, that
 * CWidgetMaximizeManager reaches the same instance through either Instance and starts in normal
 * mode, and that the GuiText codec and locale start at the system values and can be replaced. A
 * last check runs a child that starts and quits an event loop, expecting the GUI-bound icon font
 * loader to be gone before the application object is.
 */
#include "pellix/foundation/CWidgetMaximizeManager.h"
#include "pellix/foundation/GuiText.h"

#include <gtest/gtest.h>

#include <QTextCodec>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Counts constructor runs across all threads.
std::atomic<int> g_constructed{0};

class CountedSingleton : public Pellix::CUiSingleton<CountedSingleton> {
    friend class Pellix::CUiSingleton<CountedSingleton>;
    CountedSingleton()
    {
        ++g_constructed;
        // Yielding mid-construction widens the window in which another thread could enter Instance
        // at the same time.
        std::this_thread::yield();
    }
};

TEST(UiSingleton, ConcurrentFirstCallsShareOneObject)
{
    std::atomic<bool> go{false};
    std::vector<CountedSingleton*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            // Spins until every thread has been started, so the Instance calls overlap.
            while (!go) {}
            seen[i] = &CountedSingleton::Instance();
        });
    }
    go = true;
    for (auto& t : threads) {
        t.join();
    }
    // Only one construction may happen, and every thread must get the same address.
    EXPECT_EQ(g_constructed.load(), 1);
    for (auto* p : seen) {
        EXPECT_EQ(p, seen.front());
    }
}

TEST(UiSingleton, MaximizeModeIsProcessWide)
{
    auto& manager = Pellix::CUiSingleton<Pellix::CWidgetMaximizeManager>::Instance();
    EXPECT_EQ(&manager, &Pellix::CWidgetMaximizeManager::Instance());
    EXPECT_EQ(manager.GetWidgetMaximizeMode(), Pellix::WidgetMaximizeNormal);
}

TEST(GuiText, DefaultsAndReplacement)
{
    EXPECT_EQ(Pellix::GetGuiTextCodec(), QTextCodec::codecForLocale());
    EXPECT_EQ(Pellix::GetGuiLocale(), QLocale::system());

    Pellix::InitGuiTextCodec(nullptr);
    EXPECT_EQ(Pellix::GetGuiTextCodec(), nullptr);
    // Restores the locale codec so that later code sees the default again.
    Pellix::InitGuiTextCodec(QTextCodec::codecForLocale());

    // The replacement locale must be the one read back; the system locale is restored afterwards.
    Pellix::InitGuiLocale(QLocale(QLocale::Chinese, QLocale::China));
    EXPECT_EQ(Pellix::GetGuiLocale().language(), QLocale::Chinese);
    Pellix::InitGuiLocale(QLocale::system());
}

}  // namespace

#include "pellix/foundation/CIconFontLoader.h"

#include "TestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace {

// GUI-bound singletons go when the application is about to quit, while fonts
// and styles can still be released.
int ReleaseAtQuit(const QStringList&)
{
    QPointer<Pellix::CIconFontLoader> loader = &Pellix::CIconFontLoader::Instance();
    // A zero-delay single shot quits as soon as the event loop starts, so exec returns at once.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    QApplication::exec();
    // The application object still exists here; the loader must already be gone.
    return loader.isNull() ? 0 : 1;
}
// Registers ReleaseAtQuit as the child entry named release_at_quit.
PELLIX_TEST_CHILD(release_at_quit, ReleaseAtQuit);

// The child quits its own application, so the check runs there and passes only on exit code 0.
TEST(UiSingleton, GuiBoundSingletonReleasedAtQuit) { EXPECT_EQ(PellixTest::RunChild("release_at_quit", {}), 0); }

}  // namespace
