// The grid with the real player: live channels of the simulated cloud play
// into the windows' surfaces through GetPlayHwnd, in every layout kind; and
// the right-click menus as the user sees them.
#include "CMultiPlayWndManger.h"
#include "CSinglePlayWnd.h"
#include "PlaywndTestEnv.h"

#include "CPublicConfig.h"
#include "halvane/Catalogue.h"
#include "halvane/Halvane.h"
#include "mavro/Mavro.h"
#include "stInitParam.h"
#include "suite/testing/SpinUntil.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

// Counts the live channels the fixture plays, one per window from 0 to 3; it is not the grid's
// state constant of the same name.
constexpr int kPlaying = 4;

// Feeds one channel's blocks to a port, as the engine's player wrapper does.
struct Feed {
    TESMAR_SESSION session = nullptr;
    int port = -1;
    DAVO_HWND window = 0;
    // Left empty for unencrypted channels, which then get no secret key.
    std::string key;

    // The header block sets the key if there is one, opens the stream on the port and starts play
    // into the window; every later block is input to that stream.
    static int OnData(int type, const char *data, int length, void *user)
    {
        auto *f = static_cast<Feed *>(user);
        if (type == TESMAR_DATA_HEADER) {
            if (!f->key.empty()) {
                char key[128] = {};
                // The buffer is zeroed and at most 127 characters are copied, so the key stays
                // null-terminated within the 128 bytes passed on.
                std::strncpy(key, f->key.c_str(), 127);
                Davo_SetSecretKey(f->port, 1, key, 128);
            }
            Davo_SetStreamOpenMode(f->port, 1);
            // 8388608 is 8 × 1024 × 1024, an 8 MiB stream buffer.
            Davo_OpenStream(f->port, data, length, 8388608);
            Davo_Play(f->port, f->window);
        } else {
            Davo_InputData(f->port, data, length);
        }
        return 1;
    }
};

// Samples every fifth pixel in both directions; a 100×50 image gives 20 × 10 = 200 samples, and
// the result is how many distinct colours they hold.
int DistinctColours(const QImage &image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

class GridVideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, Tesmar_InitLib("a", "b", "key"));
        ASSERT_EQ(0, Tesmar_SetAccessToken("token"));
        grid.resize(960, 540);
        grid.SetLayout(2);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        auto catalogue = halvane::Catalogue::Current();
        for (const auto &ch : catalogue->Channels()) {
            // Once four feeds exist the loop keeps walking the catalogue but skips every channel.
            if (!ch.online || ch.fisheye || int(feeds.size()) == kPlaying)
                continue;
            // The feed count before the push is the window index, so feed i plays into window i.
            const int i = int(feeds.size());
            auto f = std::make_unique<Feed>();
            f->window = DAVO_HWND(grid.GetPlayHwnd(i));
            ASSERT_NE(f->window, DAVO_HWND(0));
            f->key = ch.encrypted ? ch.validateCode : "";
            ASSERT_TRUE(Davo_GetPort(&f->port));
            ASSERT_EQ(0, Tesmar_AllocSessionEx(nullptr, nullptr, &f->session, nullptr));
            Tesmar_SetVideoLevel(ch.serial.c_str(), ch.channelNo, 0);
            // The callback is registered before play starts, so the first block, the header,
            // reaches OnData.
            Tesmar_SetDataCallBack(f->session, &Feed::OnData, f.get());
            ASSERT_EQ(0, Tesmar_StartRealPlayEx(f->session, 0, ch.serial.c_str(), ch.channelNo, f->key.c_str()));
            grid.SetWndChannelName(i, QString::fromStdString(ch.name), QString());
            // Marks the window as playing in the grid's state table, as a real start would.
            grid.SetWndStatusText(i, QString(), true, false, CMultiPlayWndManger::kPlaying);
            feeds.push_back(std::move(f));
        }
        // Fails set-up when the catalogue has fewer than four online non-fisheye channels.
        ASSERT_EQ(int(feeds.size()), kPlaying);
    }
    // Each feed's session is stopped, detached from its callback and freed before its player port
    // is stopped, closed and freed.
    void TearDown() override
    {
        for (auto &f : feeds) {
            Tesmar_StopRealPlayEx(f->session);
            Tesmar_SetDataCallBack(f->session, nullptr, nullptr);
            Tesmar_FreeSession(f->session);
            Davo_Stop(f->port);
            Davo_CloseStream(f->port);
            Davo_FreePort(f->port);
        }
    }
    // A blank or flat window gives few colours; more than 8 distinct samples counts as video.
    bool ShowsVideo(int index) { return DistinctColours(grid.Wnd(index)->grab().toImage()) > 8; }

    CMultiPlayWndManger grid;
    std::vector<std::unique_ptr<Feed>> feeds;
};

TEST_F(GridVideoTest, EveryLayoutShowsTheVideoOfItsPlayingWindows)
{
    for (int i = 0; i < kPlaying; ++i)
        ASSERT_TRUE(suite::SpinUntil([&] { return ShowsVideo(i); }, 15000)) << "never held: ShowsVideo(i)";
    grid.SelectWndByIndex(1);
    for (int kind = 1; kind <= 15; ++kind) {
        SCOPED_TRACE(kind);
        // Kind 1 shows only the selected window, index 1, which is why the check below looks at
        // that window alone.
        grid.SetLayout(kind, 1);
        QApplication::processEvents();
        // Windows hidden by a smaller layout keep their surfaces: back on
        // screen, they show video again.
        const int shown = kind == 1 ? 1 : kPlaying;
        for (int i = 0; i < shown; ++i) {
            const int index = kind == 1 ? 1 : i;
            ASSERT_TRUE(suite::SpinUntil([&] { return ShowsVideo(index); }, 15000)) << "never held: ShowsVideo(index)";
        }
        // The kind is zero-padded to two digits, so kind 7 gives grid_layout_07.png.
        SaveShot(grid.grab().toImage(), QStringLiteral("grid_layout_%1.png").arg(kind, 2, 10, QLatin1Char('0')));
    }
}

class MenuShotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loads the Chinese translation from the suite's binary directory, so the menu texts below
        // come out translated.
        ASSERT_TRUE(translator.load(QString::fromLocal8Bit(qgetenv("SUITE_BIN_DIR")) + QStringLiteral("/vorla_zh.qm")));
        QCoreApplication::installTranslator(&translator);
        CPublicConfig::GetInstance()->SetInitParam(stInitParam());
        grid.resize(640, 360);
        grid.SetLayout(2);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // Removes the translator so that later tests see untranslated texts again.
    void TearDown() override { QCoreApplication::removeTranslator(&translator); }

    QTranslator translator;
    CMultiPlayWndManger grid;
};

TEST_F(MenuShotTest, MenusShowTheirStyleIconsAndTranslatedTexts)
{
    const struct {
        const char *name;
        int mode;
        int state;
        bool instant;
    } cases[] = {{"menu_live", 0, 1, false}, {"menu_playback", 1, 3, false}, {"menu_instant", 0, 1, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        stPlayOperStatus status;
        status.iModel = c.mode;
        status.iPlayState = c.state;
        status.bInstantPlaying = c.instant;
        status.bCorridorSupported = true;
        grid.ShowRightMenu(status);
        QMenu *menu = grid.CurrentMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_TRUE(menu->styleSheet().contains(QStringLiteral("#3b3b3c")));
        // The grid's item list must match the menu one-to-one, in order: each action's text equals
        // its item's text and carries an icon.
        const auto items = grid.MenuItems();
        ASSERT_EQ(menu->actions().size(), int(items.size()));
        auto item = items.begin();
        for (QAction *action : menu->actions()) {
            EXPECT_EQ(action->text(), item->second);
            EXPECT_FALSE(action->icon().isNull()) << item->first;
            ++item;
        }
        const QImage shot = menu->grab().toImage();
        SaveShot(shot, QStringLiteral("%1.png").arg(QLatin1String(c.name)));
        // In every row the text starts close after its icon and ends well
        // inside the menu.
        const QColor ground(shot.pixel(shot.width() - 2, 2));
        for (QAction *action : menu->actions()) {
            const QRect row = menu->actionGeometry(action);
            // A column counts as inked when any pixel inside the row, away from its top and bottom
            // edges, differs in lightness from the background by more than 30.
            std::vector<bool> inked(size_t(shot.width()), false);
            for (int x = 0; x < shot.width(); ++x)
                for (int y = row.top() + 2; y < row.bottom() - 1; ++y)
                    if (qAbs(QColor(shot.pixel(x, y)).lightness() - ground.lightness()) > 30)
                        inked[size_t(x)] = true;
            int x = 0;
            while (x < shot.width() && !inked[size_t(x)])
                ++x;
            while (x < shot.width() && inked[size_t(x)])
                ++x; // the icon
            // The scan skips the left margin, then crosses the icon's inked run; the next run is
            // the text. An icon ending at 30 with text at 40 leaves a gap of 10, within the limit
            // of 14.
            const int iconEnd = x;
            while (x < shot.width() && !inked[size_t(x)])
                ++x;
            EXPECT_LE(x - iconEnd, 14) << action->text().toStdString();
            int last = shot.width() - 1;
            while (last > 0 && !inked[size_t(last)])
                --last;
            // The last inked column must lie more than 8 pixels inside the right edge, or the text
            // counts as clipped.
            EXPECT_LT(last, shot.width() - 8) << "clipped: " << action->text().toStdString();
        }
        // The hovered item stands out in the skin's hover colour.
        menu->setActiveAction(menu->actions().front());
        const QImage hovered = menu->grab().toImage();
        const QRect first = menu->actionGeometry(menu->actions().front());
        EXPECT_EQ(QColor(hovered.pixel(first.right() - 2, first.center().y())), QColor(0x4d, 0x4d, 0x4d));
        menu->hide();
    }
}

TEST_F(MenuShotTest, ChoiceArrivesAfterTheLoopTurnsAndNotFromAReplacedMenu)
{
    stPlayOperStatus status;
    status.iPlayState = 1;
    QSignalSpy chosen(&grid, &CMultiPlayWndManger::sigMenuAction);
    grid.ShowRightMenu(status);
    QAction *snap = grid.CurrentMenu()->actions().at(1);
    snap->trigger();
    // The choice is queued: triggering emits nothing until the event loop runs, and then action 1
    // arrives as 3.
    EXPECT_EQ(chosen.count(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 3);

    snap = grid.CurrentMenu()->actions().at(1);
    snap->trigger();
    grid.ShowRightMenu(status); // replaced before the choice is delivered
    QCoreApplication::processEvents();
    // The second choice is dropped because its menu was replaced before the loop turned.
    EXPECT_EQ(chosen.count(), 1);

    // In fisheye view no menu opens.
    QMenu *before = grid.CurrentMenu();
    status.bFishEye = true;
    grid.ShowRightMenu(status);
    // With fisheye set, ShowRightMenu opens nothing, so the current menu stays the earlier one.
    EXPECT_EQ(grid.CurrentMenu(), before);
}

} // namespace
