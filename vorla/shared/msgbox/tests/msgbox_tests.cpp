// The saved-file notice: slide geometry, pager, hiding, opening files.
#include "CProgramLauncher.h"
#include "CPublicConfig.h"
#include "MsgBoxPop.h"
#include "NoticeSlide.h"

#include "brantel/testing/TextContrast.h"

#include "fontmap/FontMap.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/TestAppFolder.h"
#include "win32/Screen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Each case pairs a scale and a HORZRES with the rectangle worked out by hand, so a changed factor
// or branch shows up as a single failing row.
TEST(NoticeSlideTest, EndGeometryByScaleAndScreenWidth)
{
    const struct {
        double scale;
        int horzRes;
        int width, height; // screen
        QRect end;
    } cases[] = {
        // 1920 px at 120 DPI: the single-precision 0.99, fixed size.
        {1.25, 1920, 1920, 1080,
         QRect(int((1920 - 310) * double(0.99f)), int((1080 - 95 - 45) * double(0.99f)), 300, 95)},
        {1.0, 1920, 1920, 1080, QRect(1610, 940, 300, 95)},
        {1.0, 2560, 2560, 1440, QRect(int(2250 * 0.73), int(1300 * 0.73), int(300 * 0.73), int(95 * 0.73))},
        {1.25, 2560, 2560, 1440, QRect(int(2250 * double(0.678f)), int(1300 * double(0.678f)), 300, 95)},
        {1.5, 1920, 1920, 1080,
         QRect(int(1610 * double(0.41f)), int(940 * double(0.41f)), int(300 * double(0.41f)), int(95 * double(0.41f)))},
        {1.75, 3840, 3840, 2160, QRect(int(3530 * double(0.406f)), int(2020 * double(0.406f)), 300, 95)},
        {2.0, 3840, 3840, 2160, QRect(int(3530 * 0.4), int(2020 * 0.4), 120, 38)},
        {2.0, 1920, 1920, 1080,
         QRect(int(1610 * double(0.4f)), int(940 * double(0.4f)), int(300 * double(0.4f)), int(95 * double(0.4f)))},
        {3.0, 1920, 1920, 1080, QRect(1610, 940, 300, 95)},
    };
    for (const auto &c : cases) {
        // Labels any failure with its scale and HORZRES, since the table's rows are otherwise
        // indistinguishable in the output.
        SCOPED_TRACE(testing::Message() << c.scale << " at " << c.horzRes);
        // Every row uses the notice's unpaged height of 95.
        EXPECT_EQ(notice::SlideEndGeometry(c.scale, c.horzRes, c.width, c.height, 95), c.end);
    }
    // The first row's numbers worked out: 1610 × 0.99 = 1593.9, which truncates to 1593, and 940 ×
    // 0.99 = 930.6, which truncates to 930.
    EXPECT_EQ(notice::SlideEndGeometry(1.25, 1920, 1920, 1080, 95), QRect(1593, 930, 300, 95));
}

// Writes each call as one line of text instead of starting anything, and reports success, so tests
// can compare the exact program, arguments and folder.
class RecordingLauncher : public CProgramLauncher {
public:
    bool Start(const QString &program, const QStringList &args, const QString &dir) override
    {
        calls << QStringLiteral("start %1 [%2] in %3").arg(program, args.join(QLatin1Char('|')), dir);
        return true;
    }
    bool OpenLocal(const QString &path) override
    {
        calls << QStringLiteral("open %1").arg(path);
        return true;
    }
    QStringList calls;
};

// Each test gets a fresh singleton: SetUp creates it through GetInstance and TearDown releases it,
// so no list, index or timer carries over.
class MsgBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(appDir.IsValid());
        notice = MsgBoxPop::GetInstance();
        // Every open or start goes to the recorder; the notice keeps its own default for a null
        // launcher.
        notice->SetLauncher(&launcher);
        // The space in the folder name checks that paths pass through to the launcher unquoted.
        folder = appDir.Path() + QStringLiteral("/snap shots");
        QDir().mkpath(folder);
        // A real PNG on disk, so loading a picture-kind file yields a non-null pixmap.
        QImage picture(160, 90, QImage::Format_RGB32);
        picture.fill(QColor(40, 90, 160));
        QPainter(&picture).fillRect(20, 20, 60, 40, QColor(240, 200, 40));
        picture.save(folder + QStringLiteral("/cam1.png"));
    }
    void TearDown() override { MsgBoxPop::ReleaseInstance(); }

    // Finds widgets by their object names, so renaming one in the form makes these lookups return
    // null.
    template <typename T> T *Child(const char *name) { return notice->findChild<T *>(QLatin1String(name)); }
    QString State() { return Child<QLabel>("m_showStateLab")->text(); }
    QString Name() { return Child<QTextBrowser>("m_fileNameLab")->toPlainText(); }
    // The name's lines as drawn, wrapped ones included.
    QStringList NameLines()
    {
        QStringList lines;
        QTextDocument *document = Child<QTextBrowser>("m_fileNameLab")->document();
        document->size(); // lays it out
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            // Walks the layout lines of each block rather than the blocks, so a line the browser
            // wrapped on its own counts separately.
            for (int i = 0; i < block.layout()->lineCount(); ++i) {
                const QTextLine line = block.layout()->lineAt(i);
                lines << block.text().mid(line.textStart(), line.textLength());
            }
        }
        return lines;
    }
    // isHidden reflects the explicit hide() in SetPagingVisible; isVisible would also be false
    // whenever the whole notice is closed.
    bool PagerShown() { return !Child<QLabel>("m_showStateLab")->isHidden(); }

    // Close, picture, both lines of the name and the open buttons lie inside
    // the notice, and none covers the name.
    void ExpectRowsFit()
    {
        const QRect inside = notice->rect();
        auto box = [&](const char *child) {
            QWidget *w = Child<QWidget>(child);
            // Maps each child into the notice's coordinates, so it can be compared with
            // notice->rect().
            return QRect(w->mapTo(notice, QPoint(0, 0)), w->size());
        };
        const QRect close = box("m_closeBtn"), text = box("m_fileNameLab"), open = box("m_openFileBtn"),
                    openFolder = box("m_openFilePatnBtn"), picture = box("m_showPicLab");
        for (const QRect &r : {close, text, open, openFolder, picture})
            EXPECT_TRUE(inside.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        // 24 and 40 are the close row and name box heights the notice's layout is sized around.
        EXPECT_EQ(close.height(), 24);
        EXPECT_EQ(text.height(), 40);
        for (const QRect &r : {close, open, openFolder})
            EXPECT_FALSE(text.intersects(r))
                << text.y() << "+" << text.height() << " vs " << r.y() << "+" << r.height();
        EXPECT_FALSE(close.intersects(picture));
        auto *browser = Child<QTextBrowser>("m_fileNameLab");
        // At least two line spacings tall means both lines of the name were laid out.
        EXPECT_GE(browser->document()->size().height(), 2 * QFontMetricsF(browser->font()).lineSpacing());
        // Fitting inside the viewport means neither line is cut off, since the browser's scroll
        // bars are turned off.
        EXPECT_LE(browser->document()->size().height(), browser->viewport()->height());
        const QFontMetrics metrics(Child<QToolButton>("m_openFilePatnBtn")->font());
        // The folder button must be wide enough for its whole label, measured in its own font.
        EXPECT_GE(openFolder.width(), metrics.horizontalAdvance(QStringLiteral("打开文件夹")));
    }

    // A long name made of many "_" parts, used by the layout, contrast and slide tests.
    const QString kLongName =
        QStringLiteral("Store_Frontdoor_20261214163045_channel_01_%1.mp4").arg(QString(40, QLatin1Char('x')));

    suite::TestAppFolder<CPublicConfig> appDir;
    QString folder;
    RecordingLauncher launcher;
    MsgBoxPop *notice = nullptr;
};

TEST_F(MsgBoxTest, OneFileThenASecondWhileVisibleAddsThePager)
{
    EXPECT_EQ(MsgBoxPop::GetInstance(), notice);
    // An empty folder makes ShowNotice return at once, so nothing is listed and the notice stays
    // hidden.
    notice->ShowNotice(MsgBoxPop::kPicture, QString(), QStringLiteral("x.png"));
    EXPECT_FALSE(notice->isVisible());

    notice->ShowNotice(MsgBoxPop::kPicture, folder, QStringLiteral("cam1.png"));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(PagerShown());
    // One file: the pager stays hidden and the notice is sized 300 × 95.
    EXPECT_EQ(notice->size(), QSize(300, 95));
    EXPECT_EQ(Name(), QStringLiteral("cam1.png"));
    EXPECT_FALSE(Child<QLabel>("m_showPicLab")->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(notice->HideTimer()->isActive());
    EXPECT_EQ(notice->HideTimer()->interval(), MsgBoxPop::kShowMs);

    notice->ShowNotice(MsgBoxPop::kRecording, folder, QStringLiteral("cam1_20240515.mp4"));
    EXPECT_TRUE(PagerShown());
    EXPECT_EQ(State(), QStringLiteral("1/2"));
    // A second file while visible adds to the list without restarting it, shows the pager and
    // grows the notice to 122 high.
    EXPECT_EQ(notice->size(), QSize(300, 122));
    const int cx = win32::GetSystemMetrics(win32::SM_CXSCREEN);
    const int cy = win32::GetSystemMetrics(win32::SM_CYSCREEN);
    // Checked right after the call, before the running slide takes another step: SetPagingVisible
    // places the notice 10 px from the right edge and 45 above the bottom.
    EXPECT_EQ(notice->pos(), QPoint(cx - 300 - 10, cy - 122 - 45));
    // Adding a file leaves the index at 1, so the first file is still the one shown.
    EXPECT_EQ(Name(), QStringLiteral("cam1.png"));
}

TEST_F(MsgBoxTest, PagingStopsAtTheEndsAndANewShowingStartsANewList)
{
    // Kind 2 (kRecording) for .mp4 names and 1 (kPicture) otherwise; all three arrive during one
    // showing.
    for (const char *name : {"a.mp4", "cam1.png", "c.mp4"})
        notice->ShowNotice(QLatin1String(name).endsWith(QLatin1String(".mp4")) ? 2 : 1, folder, QLatin1String(name));
    auto *previous = Child<QToolButton>("m_shwoLastBtn");
    auto *next = Child<QToolButton>("m_showNextBtn");
    EXPECT_EQ(State(), QStringLiteral("1/3"));
    // At index 1, previous takes it to 0 and ShowCurrentFile clamps it back to 1 without
    // redrawing, so the state text is unchanged.
    QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_EQ(State(), QStringLiteral("1/3"));
    EXPECT_EQ(Name(), QStringLiteral("a.mp4"));
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(State(), QStringLiteral("3/3"));
    EXPECT_EQ(Name(), QStringLiteral("c.mp4"));
    // The same at the other end: 4 is clamped back to 3.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(State(), QStringLiteral("3/3"));
    EXPECT_EQ(notice->CurrentIndex(), 3);
    QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_EQ(State(), QStringLiteral("2/3"));
    EXPECT_EQ(Name(), QStringLiteral("cam1.png"));
    // A picture-kind file loads from folder plus name, which is the PNG made in SetUp.
    EXPECT_FALSE(Child<QLabel>("m_showPicLab")->pixmap(Qt::ReturnByValue).isNull());
    notice->grab(); // lays the pager out for the picture
    const QImage shot = notice->grab().toImage();
    // Saved into the screenshots folder that main creates.
    shot.save(QDir::currentPath() + QStringLiteral("/screenshots/msgbox_pager.png"));

    // The close button runs MsgShowTimeout: the slide and the timer stop and the notice shrinks to
    // 0 wide at its waiting place.
    QTest::mouseClick(Child<QToolButton>("m_closeBtn"), Qt::LeftButton);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(notice->HideTimer()->isActive());
    EXPECT_EQ(notice->width(), 0);
    notice->ShowNotice(MsgBoxPop::kPicture, folder, QStringLiteral("cam1.png"));
    // The notice was hidden, so this showing clears the old list and starts again at index 1.
    EXPECT_EQ(notice->Files().size(), 1);
    EXPECT_FALSE(PagerShown());
    EXPECT_EQ(notice->CurrentIndex(), 1);
}

// A name breaks only after its "_" parts (a snapshot's time stays whole); a
// longer one is elided in its middle, the whole name in the tip.
TEST_F(MsgBoxTest, LongNamesAreElidedInTheTwoLineArea)
{
    // The first name fits in two lines broken after its "_" parts; the second, with 120 x's,
    // cannot fit and must be elided.
    const struct {
        QString name;
        bool whole;
    } cases[] = {
        {QStringLiteral("Store_Frontdoor_20261216192235_000.jpg"), true},
        {QStringLiteral("channel_%1.mp4").arg(QString(120, QLatin1Char('x'))), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        notice->ShowNotice(MsgBoxPop::kRecording, folder, c.name);
        const QStringList lines = NameLines();
        EXPECT_LE(lines.size(), 2);
        // Every line except the last must end at a "_", i.e. breaks fall only between parts.
        for (int i = 0; i + 1 < lines.size(); ++i)
            EXPECT_TRUE(lines[i].endsWith(QLatin1Char('_'))) << lines[i].toStdString();
        const QString tip = Child<QTextBrowser>("m_fileNameLab")->toolTip();
        if (c.whole) {
            // Removing the line breaks gives back the exact name, so no character was dropped.
            EXPECT_EQ(QString(Name()).remove(QLatin1Char('\n')), c.name);
            EXPECT_TRUE(tip.isEmpty());
        } else {
            EXPECT_TRUE(Name().startsWith(QStringLiteral("channel_")));
            // U+2026 is the ellipsis character the elision inserts.
            EXPECT_TRUE(lines.last().contains(QChar(0x2026)));
            EXPECT_TRUE(Name().endsWith(QStringLiteral(".mp4")));
            EXPECT_EQ(tip, c.name);
        }
        // Closing between cases makes the next ShowNotice start a fresh list, so each name is
        // shown alone at index 1.
        QTest::mouseClick(Child<QToolButton>("m_closeBtn"), Qt::LeftButton);
    }
}

TEST_F(MsgBoxTest, TheRowsOfOneFileFitTheNoticeWithoutOverlap)
{
    // The first round shows one file (95 high); the second adds a picture, so the rows are also
    // checked with the pager shown (122 high).
    for (const QString &second : {QString(), QStringLiteral("cam1.png")}) {
        notice->ShowNotice(MsgBoxPop::kRecording, folder, kLongName);
        if (!second.isEmpty())
            notice->ShowNotice(MsgBoxPop::kPicture, folder, second);
        SCOPED_TRACE(notice->height());
        // The grab and the row checks use the slid-in width of 300 px, whatever step the slide has
        // reached.
        notice->resize(notice::kWidth, notice->height());
        const QImage shot = notice->grab().toImage();
        if (second.isEmpty())
            shot.save(QDir::currentPath() + QStringLiteral("/screenshots/msgbox_one_file.png"));
        ExpectRowsFit();
        QTest::mouseClick(Child<QToolButton>("m_closeBtn"), Qt::LeftButton);
    }
}

// The file's name is as readable on the notice's ground as its other texts:
// each reaches contrast 4.5, as drawn.
TEST_F(MsgBoxTest, TheNameReadsLikeTheOtherTexts)
{
    // A picture with a short name and a recording with the long name, so both the plain and the
    // elided name are measured.
    for (const int kind : {MsgBoxPop::kPicture, MsgBoxPop::kRecording}) {
        SCOPED_TRACE(kind);
        notice->ShowNotice(kind, folder, kind == MsgBoxPop::kPicture ? QStringLiteral("cam1.png") : kLongName);
        notice->resize(notice::kWidth, notice->height());
        const QImage shot = notice->grab().toImage();
        for (const char *text : {"m_fileNameLab", "m_openFileBtn", "m_openFilePatnBtn"}) {
            QWidget *w = Child<QWidget>(text);
            // Each text's area is cut from one grab of the whole notice, so the notice's own
            // ground lies behind it.
            const QImage part = shot.copy(QRect(w->mapTo(notice, QPoint(0, 0)), w->size()));
            EXPECT_GE(Brantel::testing::TextContrast(part), 4.5) << text;
        }
        QTest::mouseClick(Child<QToolButton>("m_closeBtn"), Qt::LeftButton);
    }
}

TEST_F(MsgBoxTest, ASecondFileDuringTheSlideEndsItWithThePager)
{
    // A starting showing begins the slide from the waiting place, 0 wide and 10 px inside the
    // right edge.
    notice->ShowNotice(MsgBoxPop::kRecording, folder, kLongName);
    ASSERT_TRUE(notice->IsSliding());
    const int waiting = notice->x();
    // Waits until the slide has moved left of the waiting x, so the second file arrives mid-slide.
    ASSERT_TRUE(suite::SpinUntil([&] { return notice->x() < waiting; }));
    // During the slide SetPagingVisible rewrites the animation: the start keeps its bottom edge
    // with the top moved up for 122, and the end becomes SlideEnd(122).
    notice->ShowNotice(MsgBoxPop::kPicture, folder, QStringLiteral("cam1.png"));
    ASSERT_TRUE(notice->IsSliding());
    ASSERT_TRUE(suite::SpinUntil([&] { return !notice->IsSliding(); }));
    // The slide ends at the paged size, not at the 95 it started with.
    EXPECT_EQ(notice->size(), QSize(notice::kWidth, MsgBoxPop::kPagedHeight));
    EXPECT_TRUE(PagerShown());
    EXPECT_EQ(State(), QStringLiteral("1/2"));
    ExpectRowsFit();
    // The notice as the screen shows it after the slide.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(notice));
    // Repaints before grabbing the window, so the screen holds the finished slide.
    notice->repaint();
    notice->screen()
        ->grabWindow(notice->winId())
        .save(QDir::currentPath() + QStringLiteral("/screenshots/msgbox_two_files.png"));

    // Closed in the middle of a slide, it stays closed at its waiting place.
    notice->MsgShowTimeout();
    // After the close the notice is 0 wide and hidden, so this showing starts a new slide.
    notice->ShowNotice(MsgBoxPop::kPicture, folder, QStringLiteral("cam1.png"));
    ASSERT_TRUE(notice->IsSliding());
    // Stopping the animation leaves it in a state other than Running, so IsSliding is false and
    // the slide cannot pull the closed notice back out.
    notice->MsgShowTimeout();
    EXPECT_FALSE(notice->IsSliding());
    EXPECT_FALSE(notice->isVisible());
    // Zero width shows it returned to its waiting place.
    EXPECT_EQ(notice->width(), 0);
}

TEST_F(MsgBoxTest, HoveringKeepsItUp)
{
    notice->ShowNotice(MsgBoxPop::kPicture, folder, QStringLiteral("cam1.png"));
    // Enter and Leave are sent directly, so no real pointer is needed.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(notice, &enter);
    // enterEvent stops the hide timer; leaveEvent restarts it with the full kShowMs, not the time
    // that was left.
    EXPECT_FALSE(notice->HideTimer()->isActive());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(notice, &leave);
    EXPECT_TRUE(notice->HideTimer()->isActive());
    EXPECT_EQ(notice->HideTimer()->interval(), MsgBoxPop::kShowMs);
    notice->MsgShowTimeout();
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(MsgBoxTest, OpeningUsesTheViewerBesideTheProgramElseTheDesktop)
{
    // A space in the folder and quotes in the name check that the arguments arrive exactly as
    // given.
    notice->ShowNotice(MsgBoxPop::kRecording, folder, QStringLiteral("cam1 'a'.mp4"));
    auto *openFile = Child<QToolButton>("m_openFileBtn");
    auto *openFolder = Child<QToolButton>("m_openFilePatnBtn");
    const QString file = folder + QStringLiteral("/cam1 'a'.mp4");
    // No viewer file exists under the app folder yet, so both buttons fall back to OpenLocal: the
    // file, then its folder.
    QTest::mouseClick(openFile, Qt::LeftButton);
    QTest::mouseClick(openFolder, Qt::LeftButton);
    EXPECT_EQ(launcher.calls, QStringList({QStringLiteral("open ") + file, QStringLiteral("open ") + folder}));

    launcher.calls.clear();
    const QString players = appDir.Path() + QStringLiteral("/Players");
    // An empty file named Morvane under Players is enough, since the viewer lookup only asks
    // whether it is a file.
    QDir().mkpath(players);
    QFile player(players + QStringLiteral("/Morvane"));
    ASSERT_TRUE(player.open(QIODevice::WriteOnly));
    player.close();
    QTest::mouseClick(openFile, Qt::LeftButton);
    // With the viewer present, Start gets the viewer, the file as its only argument, and the
    // viewer's own folder as the working directory.
    EXPECT_EQ(launcher.calls, QStringList({QStringLiteral("start %1/Morvane [%2] in %1").arg(players, file)}));
}

} // namespace

// A QApplication must exist before the notice or any other widget is created.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    fontmap::InstallFontSubstitutions();
    // The tests save their screenshots here, and an image cannot be saved into a folder that does
    // not exist.
    QDir().mkpath(QDir::currentPath() + QStringLiteral("/screenshots"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
