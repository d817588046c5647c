/*
 * Tests CInfoDlg, the notice in the bottom-right screen corner. It is driven through the static
 * entry points ShowInformationAtScreenRightBottom_V3 and ShowInformationOnce, and inspected
 * through child widgets looked up by object name. Tips that differ in text, mark or kind stack as
 * pages with the newest first; an identical tip merges into the existing one. Type 0 is plain
 * text, while types 1 and 2 are files shown by name with a picture and an open button. Before each
 * test the fixture sets a long close interval, parks the cursor off screen and closes any leftover
 * notice. File opening is observed through a CFileLocator handler that records requests, and
 * TearDown removes it.
 */
#include "pellix/dialogs/CFileLocator.h"
#include "pellix/dialogs/CInfoDlg.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/TimersDue.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

namespace {

using Pellix::CFileLocator;
using Pellix::CInfoDlg;
using Pellix::struInfoTipsData;

// Builds a tip. Type 0 is plain text, and the mark and follow widget default to off and null.
struInfoTipsData Tip(const QString& text, int type = 0, bool mark = false, QWidget* follow = nullptr)
{
    struInfoTipsData tip;
    tip.strInfo = text;
    tip.iType = type;
    tip.bMark = mark;
    tip.pFollowWidget = follow;
    return tip;
}

template <class T> T* Child(QWidget* notice, const char* name)
{
    // A missing child records a non-fatal failure naming the object, and the test goes on with the
    // returned pointer.
    T* child = notice->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

class InfoDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CInfoDlg::SetAutoCloseInterval(60000);  // only the time-out tests shorten it
        // The cursor is parked off screen so the notice never counts as hovered, since hovering
        // holds it open.
        QCursor::setPos(-1000, -1000);
        // The notice outlives the tests; clicking its close button empties its pages, so each test
        // starts with none.
        if (CInfoDlg* notice = CInfoDlg::CurrentNotice()) {
            Child<QAbstractButton>(notice, "m_pCloseBtn")->click();
        }
    }
    void TearDown() override
    {
        // Restores the 3000 ms interval, and a null handler restores the default file opening.
        CInfoDlg::SetAutoCloseInterval(3000);
        CFileLocator::SetHandler(nullptr);
    }

    static CInfoDlg* Show(struInfoTipsData tip)
    {
        // Shows the tip, then returns the single shared notice that holds it.
        CInfoDlg::ShowInformationAtScreenRightBottom_V3(tip);
        return CInfoDlg::CurrentNotice();
    }
    static QString Shown(CInfoDlg* notice) { return Child<QTextBrowser>(notice, "m_pLabelPath")->toPlainText(); }
    static QString PageLabel(CInfoDlg* notice) { return Child<QLabel>(notice, "m_pLabelPage")->text(); }
    static bool Enabled(CInfoDlg* notice, const char* name)
    {
        return Child<QAbstractButton>(notice, name)->isEnabled();
    }
    // Places the notice's bottom-right at the available area's. For an area whose right() is 1919
    // and a 312 px notice, x is 1607.
    static QPoint Corner(const QWidget* w, QScreen* screen)
    {
        const QRect area = screen->availableGeometry();
        return QPoint(area.right() - w->width(), area.bottom() - w->height());
    }
};

TEST_F(InfoDlgTest, DistinctTipsBecomePagesNewestFirst)
{
    CInfoDlg* notice = Show(Tip(QStringLiteral("first")));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    // A single page gives 312x112. With more than one page the notice grows by 28 px to 312x140.
    EXPECT_EQ(notice->size(), QSize(312, 112));
    EXPECT_EQ(notice->GetPageCount(), 1);

    Show(Tip(QStringLiteral("second")));
    // Newest first: "second" is page 1 of 2. Home and previous are disabled on the first page,
    // while next and last are enabled.
    EXPECT_EQ(Shown(notice), QStringLiteral("second"));
    EXPECT_EQ(PageLabel(notice), QStringLiteral("1/2"));
    EXPECT_EQ(notice->size(), QSize(312, 140));
    EXPECT_FALSE(Enabled(notice, "pHomePageBtn"));
    EXPECT_FALSE(Enabled(notice, "pPreviousBtn"));
    EXPECT_TRUE(Enabled(notice, "pNextBtn"));
    EXPECT_TRUE(Enabled(notice, "pLastPageBtn"));

    Child<QAbstractButton>(notice, "pNextBtn")->click();
    EXPECT_EQ(Shown(notice), QStringLiteral("first"));
    EXPECT_EQ(PageLabel(notice), QStringLiteral("2/2"));
    EXPECT_TRUE(Enabled(notice, "pPreviousBtn"));
    EXPECT_FALSE(Enabled(notice, "pNextBtn"));
    // Home goes back to the newest page.
    Child<QAbstractButton>(notice, "pHomePageBtn")->click();
    EXPECT_EQ(Shown(notice), QStringLiteral("second"));
    EXPECT_EQ(PageLabel(notice), QStringLiteral("1/2"));
}

TEST_F(InfoDlgTest, RepeatTestComparesTextMarkAndKind)
{
    // After a first "same" tip, a second one merges into one page only if text, mark and kind all
    // match. The text comparison is case-sensitive, so "Same" makes a new page.
    const struct {
        struInfoTipsData second;
        int pages;
    } cases[] = {
        {Tip(QStringLiteral("same")), 1},
        {Tip(QStringLiteral("same"), 0, true), 2},
        {Tip(QStringLiteral("same"), 1), 2},
        {Tip(QStringLiteral("Same")), 2},
    };
    for (const auto& c : cases) {
        CInfoDlg* notice = Show(Tip(QStringLiteral("same")));
        Show(c.second);
        EXPECT_EQ(notice->GetPageCount(), c.pages) << c.second.strInfo.toStdString() << c.second.iType;
        EXPECT_EQ(notice->GetTipCount(), c.pages);
        // Closing clears every page, so the page count and the current page both read 0.
        Child<QAbstractButton>(notice, "m_pCloseBtn")->click();
        EXPECT_FALSE(notice->isVisible());
        EXPECT_EQ(notice->GetPageCount(), 0);
        EXPECT_EQ(notice->GetCurrentPage(), 0);
    }
}

TEST_F(InfoDlgTest, StaysInTheBottomRightCornerAsPagesStack)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    CInfoDlg* notice = Show(Tip(QStringLiteral("one")));
    EXPECT_EQ(notice->pos(), Corner(notice, screen));
    // Four more tips make five pages. The size stays 312x140, and the position is recomputed so
    // the notice stays in the corner.
    for (int i = 0; i < 4; ++i) {
        Show(Tip(QStringLiteral("tip %1").arg(i)));
        EXPECT_EQ(notice->size(), QSize(312, 140));
        EXPECT_EQ(notice->pos(), Corner(notice, screen)) << i;
    }
    EXPECT_EQ(PageLabel(notice), QStringLiteral("1/5"));
    // Closing and a new tip: a one-page notice again, still in the corner.
    Child<QAbstractButton>(notice, "m_pCloseBtn")->click();
    Show(Tip(QStringLiteral("after")));
    EXPECT_EQ(notice->size(), QSize(312, 112));
    // With one page again, the child named "widget" is hidden and the height is back to 112.
    EXPECT_FALSE(Child<QWidget>(notice, "widget")->isVisibleTo(notice));
    EXPECT_EQ(notice->pos(), Corner(notice, screen));
}

TEST_F(InfoDlgTest, ClosesAfterTheIntervalUnlessTheMouseRestsOnIt)
{
    // With a 40 ms interval the notice closes itself and drops its tips.
    CInfoDlg::SetAutoCloseInterval(40);
    CInfoDlg* notice = Show(Tip(QStringLiteral("closing")));
    EXPECT_TRUE(notice->isVisible());
    ASSERT_TRUE(suite::SpinUntil([&] { return !notice->isVisible(); })) << "never held: !notice->isVisible()";
    EXPECT_EQ(notice->GetTipCount(), 0);

    Show(Tip(QStringLiteral("held")));
    // With the cursor resting on the notice, the close timer keeps timing out without closing it.
    // Moving the cursor away lets a later timeout close it.
    QCursor::setPos(notice->geometry().center());
    // Spies on the notice's QTimer child, its close timer.
    QSignalSpy intervals(notice->findChild<QTimer*>(), &QTimer::timeout);
    // Several intervals run out while the mouse rests on it.
    ASSERT_TRUE(suite::SpinUntil([&] { return intervals.count() >= 3; }));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->GetTipCount(), 1);
    QCursor::setPos(-1000, -1000);
    ASSERT_TRUE(suite::SpinUntil([&] { return !notice->isVisible(); })) << "never held: !notice->isVisible()";
}

TEST_F(InfoDlgTest, OnlyANewPageRestartsTheCloseTimer)
{
    CInfoDlg* notice = Show(Tip(QStringLiteral("again")));
    auto* timer = notice->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());  // the restart waits for the next event-loop pass
    QCoreApplication::processEvents();
    ASSERT_TRUE(timer->isActive());
    // Waits until at least 100 ms of the interval have run. The repeated tip then merges, and the
    // remaining time must still be below interval - 100.
    const int interval = CInfoDlg::AutoCloseInterval();
    const int ran = 100;
    ASSERT_TRUE(suite::SpinUntil([&] { return timer->remainingTime() <= interval - ran; }));
    Show(Tip(QStringLiteral("again")));
    QCoreApplication::processEvents();
    EXPECT_LE(timer->remainingTime(), interval - ran);  // the repeat did not restart it
    // Restarted after the clock started, the timer has at least the interval
    // less the clock's reading left (a millisecond of rounding each), however
    // slow the machine; not restarted, it would have `ran` ms less.
    QElapsedTimer sinceNewPage;
    sinceNewPage.start();
    Show(Tip(QStringLiteral("new")));
    QCoreApplication::processEvents();
    // With the 60000 ms interval and 5 ms on the clock, at least 59993 ms must be left. An
    // unrestarted timer would show at most 59900.
    const int left = timer->remainingTime();
    EXPECT_GE(left, interval - sinceNewPage.elapsed() - 2);
}

TEST_F(InfoDlgTest, TextTipsArePlainTextAndOpenNothing)
{
    // The markup is shown as literal text. Links are opened neither inside the browser nor outside
    // it, and a text tip hides the open button and the picture frame.
    const QString markup =
        QStringLiteral("<b>bold</b> <a href=\"https://example.invalid/\">link</a> <img src=\"x.png\">");
    CInfoDlg* notice = Show(Tip(markup));
    auto* text = Child<QTextBrowser>(notice, "m_pLabelPath");
    EXPECT_EQ(text->toPlainText(), markup);
    EXPECT_FALSE(text->openLinks());
    EXPECT_FALSE(text->openExternalLinks());
    EXPECT_FALSE(Child<QWidget>(notice, "m_pOpenBtn")->isVisibleTo(notice));
    EXPECT_FALSE(Child<QWidget>(notice, "m_pPicFrame")->isVisibleTo(notice));
}

// The notice is dark: its close glyph must stand out before any hover.
TEST_F(InfoDlgTest, CloseGlyphRestsLightOnTheDarkNotice)
{
    CInfoDlg* notice = Show(Tip(QStringLiteral("saved")));
    auto* close = Child<QAbstractButton>(notice, "m_pCloseBtn");
    ASSERT_FALSE(close->underMouse());
    // Grabs the close button's area from the notice itself, so the button is drawn over the
    // notice's background. The translation turns the button's geometry, given in its parent's
    // coordinates, into the notice's coordinates.
    const QImage shot =
        notice->grab(close->geometry().translated(close->mapTo(notice, QPoint()) - close->pos())).toImage();
    int lightest = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // Keeps the lightest gray value among the pixels. The glyph must reach at least 0xB0
            // of 255 to count as light.
            lightest = qMax(lightest, qGray(shot.pixel(x, y)));
        }
    }
    EXPECT_GE(lightest, 0xB0) << "the glyph is drawn dark on the dark notice";
}

TEST_F(InfoDlgTest, FileKindsShowNamePictureAndOpenButton)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString video = dir.filePath(QStringLiteral("a.mp4"));
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("a.jpg"))));

    // A type 2 video tip shows only the file name. The picture comes from the same-named .jpg
    // beside the video when one exists, the open button shows and the edit button stays hidden.
    CInfoDlg* notice = Show(Tip(video, 2));
    EXPECT_EQ(Shown(notice), QStringLiteral("a.mp4"));
    EXPECT_EQ(notice->GetVideoPath(), video);
    EXPECT_EQ(notice->GetDisplayedPath(), dir.filePath(QStringLiteral("a.jpg")));
    auto* picture = Child<QLabel>(notice, "m_pLabelPic");
    EXPECT_FALSE(picture->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(Child<QWidget>(notice, "m_pOpenBtn")->isVisibleTo(notice));
    EXPECT_FALSE(Child<QWidget>(notice, "m_pEditBtn")->isVisibleTo(notice));

    // No thumbnail beside the video: no picture.
    Show(Tip(dir.filePath(QStringLiteral("b.MP4")), 2));
    // Without a thumbnail the displayed path falls back to the video itself; the upper-case
    // extension is still accepted.
    EXPECT_EQ(notice->GetDisplayedPath(), dir.filePath(QStringLiteral("b.MP4")));
    EXPECT_TRUE(picture->pixmap(Qt::ReturnByValue).isNull());

    // A type 1 picture tip shows its name even when the file is missing, and it clears the video
    // path.
    Show(Tip(dir.filePath(QStringLiteral("missing.png")), 1));
    EXPECT_EQ(Shown(notice), QStringLiteral("missing.png"));
    EXPECT_TRUE(notice->GetVideoPath().isEmpty());

    // A report without a name keeps the text; an unknown kind changes nothing.
    Show(Tip(QString(), 3));
    EXPECT_EQ(Shown(notice), QStringLiteral("missing.png"));
    Show(Tip(QStringLiteral("ignored"), 9));
    EXPECT_EQ(Shown(notice), QStringLiteral("missing.png"));
}

TEST_F(InfoDlgTest, OpenFolderAsksTheFileManagerWithoutACommandLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder name holds spaces and quotes, and the video path has a doubled slash and shell
    // metacharacters. The request must carry the path with a single slash and otherwise unchanged,
    // and its file URLs must percent-encode the spaces and quotes.
    const QString folder = dir.filePath(QStringLiteral("my rec \"2024\""));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString video = folder + QStringLiteral("//clip \"a\" & 'b'; $(x).mp4");

    QList<CFileLocator::struRequest> requests;
    // The handler records each request in place of opening the file manager.
    CFileLocator::SetHandler([&requests](const CFileLocator::struRequest& r) { requests.append(r); });
    CInfoDlg* notice = Show(Tip(video, 2));
    Child<QAbstractButton>(notice, "m_pOpenBtn")->click();
    ASSERT_EQ(requests.size(), 1);
    const QString clean = folder + QStringLiteral("/clip \"a\" & 'b'; $(x).mp4");
    EXPECT_EQ(requests[0].strFilePath, clean);
    EXPECT_EQ(requests[0].itemUrl.toLocalFile(), clean);
    EXPECT_EQ(requests[0].folderUrl.toLocalFile(), folder);
    const QString encoded = requests[0].itemUrl.toString(QUrl::FullyEncoded);
    EXPECT_TRUE(encoded.startsWith(QLatin1String("file:///"))) << encoded.toStdString();
    EXPECT_FALSE(encoded.contains(QLatin1Char(' ')));
    EXPECT_FALSE(encoded.contains(QLatin1Char('"')));

    // A picture tip opens its own file.
    Show(Tip(folder + QStringLiteral("/p q.png"), 1));
    Child<QAbstractButton>(notice, "m_pOpenBtn")->click();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].strFilePath, folder + QStringLiteral("/p q.png"));

    // An empty path makes no request.
    CFileLocator::ShowInFolder(QString());
    EXPECT_EQ(requests.size(), 2);
}

TEST_F(InfoDlgTest, FollowsTheWindowOfItsWidget)
{
    auto* window = new QWidget;
    window->setGeometry(100, 100, 400, 300);
    auto* child = new QWidget(window);
    window->show();
    // The follow window is the top-level window of the given child widget.
    CInfoDlg* notice = Show(Tip(QStringLiteral("follow"), 0, false, child));
    EXPECT_EQ(notice->GetFollowWindow(), window);
    QScreen* screen = window->screen();
    EXPECT_EQ(notice->pos(), Corner(notice, screen));

    // After the window moves or resizes, processing events puts the notice back in the corner of
    // the window's screen, even after it was moved away.
    notice->move(5, 5);
    window->move(150, 120);
    QCoreApplication::processEvents();
    EXPECT_EQ(notice->pos(), Corner(notice, screen));

    notice->move(5, 5);
    window->resize(500, 350);
    QCoreApplication::processEvents();
    EXPECT_EQ(notice->pos(), Corner(notice, screen));

    // Deleting the window clears the follow window, and later tips still show.
    delete window;
    EXPECT_EQ(notice->GetFollowWindow(), nullptr);
    Show(Tip(QStringLiteral("after the window went")));
    EXPECT_TRUE(notice->isVisible());
}

TEST_F(InfoDlgTest, OnceNoticeIsSeparateAndStays)
{
    // The once-notice is a separate object from the regular notice. A hide call is the only thing
    // that takes it down, whatever the short interval.
    CInfoDlg::SetAutoCloseInterval(20);
    struInfoTipsData tip = Tip(QStringLiteral("once"));
    CInfoDlg::ShowInformationOnce(tip, true);
    CInfoDlg* once = CInfoDlg::CurrentOnceNotice();
    ASSERT_NE(once, nullptr);
    EXPECT_NE(once, CInfoDlg::CurrentNotice());
    EXPECT_TRUE(once->isVisible());
    EXPECT_EQ(once->size(), QSize(312, 112));
    EXPECT_EQ(once->pos(), Corner(once, QGuiApplication::primaryScreen()));
    suite::RunTimersDueWithin(80);  // four intervals: a close timer would have run out
    EXPECT_TRUE(once->isVisible());
    CInfoDlg::ShowInformationOnce(tip, false);
    EXPECT_FALSE(once->isVisible());
}

}  // namespace

// A file's name shows whole, on the lines the text area holds, broken only
// after its "_" separators (never inside the channel's name); one that does
// not fit is elided in the middle with the whole name in the area's tip.
// Either way no scroll bar shows and no line is cut at the bottom.
TEST_F(InfoDlgTest, FileNamesShowWholeOrElidedWithTheirTip)
{
    // Either marks a name whose fit depends on the font, so only the general checks apply to it.
    enum Fit { Whole, Elided, Either };
    struct Case {
        QString name;
        Fit fit;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("a.mp4"), Whole},
        {QStringLiteral("旗舰店_大门1_2026-12-14120000_2026-12-14120040.mp4"), Either},
        {QStringLiteral("店_门_1200_1240.mp4"), Whole},
        {QStringLiteral("x").repeated(120) + QStringLiteral(".mp4"), Elided},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both picture and video tips lay out their file names.
    for (const int type : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name.toStdString() + " type " + std::to_string(type));
            CInfoDlg* notice = Show(Tip(dir.filePath(c.name), type));
            ASSERT_NE(notice, nullptr);
            auto* text = Child<QTextBrowser>(notice, "m_pLabelPath");
            // Waits until the window is exposed so the text area has its real size before anything
            // is measured.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(notice));
            QCoreApplication::processEvents();
            EXPECT_EQ(notice->GetFileName(), c.name);
            const QString shown = Shown(notice);
            const QStringList lines = shown.split(QLatin1Char('\n'));
            // An empty tool tip means the whole name is shown; when the name is elided, the tip
            // holds the full name.
            const bool whole = text->toolTip().isEmpty();
            if (c.fit != Either) {
                EXPECT_EQ(whole, c.fit == Whole);
            }
            if (whole) {
                // Removing the line breaks gives back the exact name, so breaking only adds '\n'
                // and drops no character.
                EXPECT_EQ(QString(shown).remove(QLatin1Char('\n')), c.name);
            } else {
                // Elision shows as the horizontal ellipsis U+2026 on the last line.
                EXPECT_TRUE(lines.last().contains(QChar(0x2026))) << shown.toStdString();
                EXPECT_EQ(text->toolTip(), c.name);
            }
            // Every line but the last ends in '_', so breaks fall only after the separators.
            for (int i = 0; i + 1 < lines.size(); ++i) {
                EXPECT_TRUE(lines[i].endsWith(QLatin1Char('_'))) << lines[i].toStdString();
            }
            // No scroll bar shows, and the document fits the viewport in both height and width.
            EXPECT_FALSE(text->verticalScrollBar()->isVisible());
            EXPECT_FALSE(text->horizontalScrollBar()->isVisible());
            EXPECT_LE(text->document()->size().height(), text->viewport()->height());
            EXPECT_LE(text->document()->idealWidth(), text->viewport()->width());
            Child<QAbstractButton>(notice, "m_pCloseBtn")->click();
        }
    }
    // A text tip after a name wraps and scrolls as before.
    CInfoDlg* notice = Show(Tip(QStringLiteral("line ").repeated(60)));
    // A text tip after a file tip clears the file name and the tool tip and shows the text
    // unchanged.
    EXPECT_TRUE(notice->GetFileName().isEmpty());
    EXPECT_TRUE(Child<QTextBrowser>(notice, "m_pLabelPath")->toolTip().isEmpty());
    EXPECT_EQ(Shown(notice), QStringLiteral("line ").repeated(60));
}
