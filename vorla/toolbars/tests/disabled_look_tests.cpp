// Every tool-bar button that the program disables looks disabled: its picture
// is dimmer than its enabled one, in each skin package the program ships, so a
// click that would do nothing is never offered as if it worked.
#include "CMainToolBar.h"
#include "CPublicConfig.h"
#include "CplaybackToolBar.h"
#include "ToolbarsTestEnv.h"

#include "brantel/BrantelResource.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <set>

namespace {

// Which of the two tool bars a row's button belongs to.
enum class Bar { kMain, kPlayback };

struct LookCase {
    Bar bar;
    // The button's object name, found with findChild under the bar.
    const char *button;
    // The checked state set before both pictures, so the enabled and disabled pictures differ only
    // in enablement.
    bool checked;
};

// The buttons that the bars' setters and page locks disable, each in every
// checked state it can be in while disabled.
const LookCase kCases[] = {
    {Bar::kMain, "tBtn_RecordAll", false},
    {Bar::kMain, "tBtn_RecordAll", true},
    {Bar::kMain, "tBtn_SnapAll", false},
    {Bar::kMain, "tBtn_Fec", false},
    {Bar::kMain, "tBtn_Fec", true},
    {Bar::kMain, "tBtn_PrevPage", false},
    {Bar::kMain, "tBtn_NextPage", false},
    {Bar::kPlayback, "tBtn_Synchronous", false},
    {Bar::kPlayback, "tBtn_Synchronous", true},
    {Bar::kPlayback, "tBtn_BackForwad", false},
    {Bar::kPlayback, "tBtn_BackForwad", true},
    {Bar::kPlayback, "tBtn_FastForwad", false},
    {Bar::kPlayback, "tBtn_PlayPause", false},
    {Bar::kPlayback, "tBtn_PlayPause", true},
    {Bar::kPlayback, "tBtn_Stop", false},
    {Bar::kPlayback, "tBtn_Snap", false},
    {Bar::kPlayback, "tBtn_SlowPlay", false},
    {Bar::kPlayback, "tBtn_FastPlay", false},
    {Bar::kPlayback, "tBtn_PreDay", false},
    {Bar::kPlayback, "tBtn_ShowDate", false},
    {Bar::kPlayback, "tBtn_NextDay", false},
    {Bar::kPlayback, "tBtn_PrevPage", false},
    {Bar::kPlayback, "tBtn_NextPage", false},
    {Bar::kPlayback, "tBtn_CloseAll", false},
};

const char *BarName(Bar bar)
{
    return bar == Bar::kMain ? "main" : "playback";
}

// The light a button sends out: each pixel's grey weighted by its coverage.
qint64 Light(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    qint64 light = 0;
    for (int y = 0; y < argb.height(); ++y) {
        // Each pixel adds grey times alpha: an opaque pixel of grey 200 adds 200 * 255 = 51000, a
        // fully transparent one adds nothing; qint64 holds the sum for any button size.
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            light += qGray(line[x]) * qAlpha(line[x]);
    }
    return light;
}

// The skin packages beside the program, as the program's start-up finds them.
QStringList SkinPackages()
{
    const QDir dir(qEnvironmentVariable("SUITE_BIN_DIR") + QStringLiteral("/rcc"));
    QStringList packages;
    // Sorted by name, so the packages are tried in a stable order and a failure names the same
    // package each run.
    for (const QString &name : dir.entryList({QStringLiteral("guiresource*.rcc")}, QDir::Files, QDir::Name))
        packages << dir.filePath(name);
    return packages;
}

class DisabledLookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A default init parameter, and the ability setting written before either bar is
        // constructed; TearDown writes it back to 0.
        stInitParam param;
        CPublicConfig::GetInstance()->SetInitParam(param);
        CPublicConfig::GetInstance()->WriteConfigFile(QStringLiteral("Ability"), QStringLiteral("backforward"),
                                                      QStringLiteral("1"));
        // Kept so TearDown can restore the sheet that main installed, since the test switches
        // packages.
        skinSheet = qApp->styleSheet();
        // Both bars are children of the play area, so they go with the frame; together they fill
        // the bottom 80 px of its 700.
        mainBar = new CMainToolBar(&host);
        mainBar->setGeometry(0, 620, 1400, 40);
        playbackBar = new CplaybackToolBar(&host, true);
        playbackBar->setGeometry(0, 660, 1400, 40);
        ASSERT_TRUE(frame.Show());
    }
    void TearDown() override
    {
        qApp->setStyleSheet(skinSheet);
        CPublicConfig::GetInstance()->WriteConfigFile(QStringLiteral("Ability"), QStringLiteral("backforward"),
                                                      QStringLiteral("0"));
    }

    // The cast gives both branches of the conditional one type.
    QWidget *Owner(Bar bar) const { return bar == Bar::kMain ? static_cast<QWidget *>(mainBar) : playbackBar; }
    QToolButton *Button(Bar bar, const char *name) const
    {
        return Owner(bar)->findChild<QToolButton *>(QLatin1String(name));
    }
    static QImage Grab(QToolButton *button, bool enabled)
    {
        button->setEnabled(enabled);
        // Lets posted events from the state change run before the picture is taken.
        QCoreApplication::processEvents();
        return button->grab().toImage();
    }

    // Declared before host, so frame is built first and host can bind to its play area.
    BarWindow frame{QRect(60, 40, 1400, 700)};
    QWidget &host = *frame.area;
    QString skinSheet;
    CMainToolBar *mainBar = nullptr;
    CplaybackToolBar *playbackBar = nullptr;
};

TEST_F(DisabledLookTest, EveryDisabledButtonIsDimmerThanWhenEnabled)
{
    const QStringList packages = SkinPackages();
    // Without a package the loop below would check nothing and pass.
    ASSERT_FALSE(packages.isEmpty()) << "no skin package under " << qPrintable(qEnvironmentVariable("SUITE_BIN_DIR"));
    // As after the first status of a playback: the step-back button then
    // carries its own style sheet, which outranks the bar's.
    playbackBar->SetFrameStepMode(false);
    // Puts the step-back button into the state whose own style sheet outranks the bar's, so that
    // sheet is covered too.
    playbackBar->SetPlayTime(QDateTime(QDate(2024, 5, 15), QTime(8, 30, 5)).toSecsSinceEpoch());
    for (const QString &package : packages) {
        QString sheet;
        ASSERT_TRUE(Brantel::InitResource(package, sheet, false)) << qPrintable(package);
        // Every row is checked under each package's sheet in turn.
        qApp->setStyleSheet(sheet);
        for (const LookCase &row : kCases) {
            SCOPED_TRACE(QStringLiteral("%1: %2 bar, %3%4")
                             .arg(QFileInfo(package).fileName(), QLatin1String(BarName(row.bar)),
                                  QLatin1String(row.button), row.checked ? QStringLiteral(" checked") : QString())
                             .toStdString());
            QToolButton *button = Button(row.bar, row.button);
            ASSERT_NE(button, nullptr);
            button->setChecked(row.checked);
            const QImage enabled = Grab(button, true);
            const QImage disabled = Grab(button, false);
            ASSERT_FALSE(enabled.isNull());
            // Equal sizes make the inequality below a pixel comparison.
            ASSERT_EQ(disabled.size(), enabled.size());
            // Pictures that merely differ are not enough; the next check demands that the disabled
            // one gives out less light.
            EXPECT_TRUE(disabled != enabled) << "the disabled button looks as the enabled one";
            EXPECT_LT(Light(disabled), Light(enabled)) << "the disabled button is not dimmed";
            // Re-enabled so the next row and the next package start from an enabled button.
            button->setEnabled(true);
        }
    }
}

// The table holds every button that the bars' own calls disable.
TEST_F(DisabledLookTest, TheTableHoldsEveryButtonTheBarsDisable)
{
    // Each call is one the bars make themselves to disable buttons, so the disabled set below is
    // what real use can produce.
    mainBar->SetToolMode(CMainToolBar::kModePool);
    playbackBar->SetPageFrameVisible(true);
    QCoreApplication::processEvents();
    mainBar->SetPlayButtonsEnabled(false);
    // Clicking next page triggers the page lock that disables the page buttons.
    QTest::mouseClick(Button(Bar::kMain, "tBtn_NextPage"), Qt::LeftButton);
    playbackBar->SetFrameStepMode(true);
    playbackBar->UpdatePlayButtons(false);
    playbackBar->SetControlsEnabled(false);
    playbackBar->SetDayButtonsEnabled(false);
    QTest::mouseClick(Button(Bar::kPlayback, "tBtn_NextPage"), Qt::LeftButton);
    // The page locks run from the bars' queued click handlers.
    QCoreApplication::processEvents();

    std::set<std::string> listed;
    for (const LookCase &row : kCases)
        listed.insert(std::string(BarName(row.bar)) + " " + row.button);
    std::set<std::string> disabled;
    for (Bar bar : {Bar::kMain, Bar::kPlayback}) {
        for (QToolButton *button : Owner(bar)->findChildren<QToolButton *>())
            if (!button->isEnabled())
                disabled.insert(std::string(BarName(bar)) + " " + button->objectName().toStdString());
    }
    // Fails both on a button the bars disable that the table lacks and on a listed button that
    // none of these calls disables, keeping the table and the bars in step.
    EXPECT_EQ(disabled, listed);
    // Pictures of both bars with everything disabled, kept for a person to look at.
    SaveShot(mainBar->grab().toImage(), QStringLiteral("main_toolbar_disabled.png"));
    SaveShot(playbackBar->grab().toImage(), QStringLiteral("playback_toolbar_disabled.png"));
}

} // namespace
