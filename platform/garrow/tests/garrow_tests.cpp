// Message tips, offscreen. Tip times are ended by the test, never waited out.
#include "garrow/GarrowInterface.h"
#include "garrow/GarrowTestHooks.h"

#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Deleter that returns an interface through DestroyGarrowInterface, so a TipPtr ends its
// interface, and with it that interface's host, when it leaves scope.
struct Destroy {
    void operator()(GarrowInterface *tip) const { GarrowInterface::DestroyGarrowInterface(tip); }
};
using TipPtr = std::unique_ptr<GarrowInterface, Destroy>;

TipPtr NewTip()
{
    return TipPtr(GarrowInterface::GetGarrowInterface());
}

// Returns the first visible top-level widget named "GarrowTip", or null when none is shown;
// callers check it with QVERIFY before use.
QWidget *TipWidget()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("GarrowTip") && w->isVisible())
            return w;
    }
    return nullptr;
}

// Creates a "screenshots" folder under the working directory first. A failed save fails the test,
// but QVERIFY returns only from this helper, so the caller goes on.
void SaveShot(const QImage &image, const QString &name)
{
    QDir().mkpath(QStringLiteral("screenshots"));
    QVERIFY(image.save(QStringLiteral("screenshots/") + name));
}

} // namespace

class GarrowTests : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function. Expire ends each live tip as its timer would, and clearing
    // the history makes TipHistory counts per test. Sending DeferredDelete events then carries out
    // deletions posted with deleteLater, so the next test starts without leftover tip widgets.
    void cleanup()
    {
        garrow_test::ExpireVisibleTips();
        garrow_test::ClearTipHistory();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void TipStandsAtTheScreenCentreBeforeAnyTipPos()
    {
        // With no SetTipPos and no tip window, the tip's centre must equal the centre of the
        // primary screen's full geometry, not its available area.
        TipPtr tip = NewTip();
        tip->ShowTip(6, "", "", "hello", 2000);
        const auto shown = garrow_test::VisibleTips();
        QCOMPARE(int(shown.size()), 1);
        QCOMPARE(shown[0].geometry.center(), QGuiApplication::primaryScreen()->geometry().center());
    }

    void TipStandsAtTheTipPointForItsTime_data()
    {
        // Each row pairs a kind with its time and a tip point; the test checks that all three come
        // back unchanged on the shown tip.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("ms");
        QTest::addColumn<QPoint>("point");
        QTest::newRow("play notice") << 6 << 2000 << QPoint(300, 200);
        QTest::newRow("capture failure") << 2 << 3000 << QPoint(500, 320);
        QTest::newRow("recording failure") << 3 << 5000 << QPoint(420, 260);
    }
    void TipStandsAtTheTipPointForItsTime()
    {
        QFETCH(int, kind);
        QFETCH(int, ms);
        QFETCH(QPoint, point);
        TipPtr tip = NewTip();
        tip->SetTipPos(point.x(), point.y());
        // The narrow literal relies on the source file being UTF-8, which matches the fromUtf8
        // decoding in JoinTexts; otherwise the text comparison below fails.
        tip->ShowTip(kind, "", "", "录像失败", ms);
        auto shown = garrow_test::VisibleTips();
        QCOMPARE(int(shown.size()), 1);
        QCOMPARE(shown[0].geometry.center(), point);
        QCOMPARE(shown[0].kind, kind);
        QCOMPARE(shown[0].milliseconds, ms);
        QCOMPARE(shown[0].text, QStringLiteral("录像失败"));
        QWidget *w = TipWidget();
        QVERIFY(w);
        // The tip must neither activate on show nor accept focus, so it never takes keyboard input
        // from the program underneath.
        QVERIFY(w->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(w->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        QVERIFY(!w->hasFocus());

        // Ends the tip without waiting out its time. VisibleTips is empty right after, so the tip
        // is hidden at once, before any deferred deletion.
        garrow_test::ExpireVisibleTips();
        QVERIFY(garrow_test::VisibleTips().empty());
    }

    // Without a tip point, tips stand over the program's window, raised as
    // asked, wherever it is when each one shows; hidden or forgotten, the
    // screen's centre again. A tip point of the interface still wins.
    void TipStandsOverTheProgramWindow()
    {
        QWidget program;
        program.setGeometry(300, 250, 400, 300);
        program.show();
        QVERIFY(QTest::qWaitForWindowExposed(&program));
        // Its destructor clears the tip window on every exit from the test, including the early
        // return of a failed QCOMPARE.
        struct Forget {
            ~Forget() { GarrowInterface::SetTipWindow(nullptr); }
        } forget;
        // 80 is the raise: the expected centre below is the window's centre moved up by 80 pixels.
        GarrowInterface::SetTipWindow(&program, 80);
        TipPtr tip = NewTip();
        const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
        // Shows one tip and returns its centre, or (-1, -1) when not exactly one tip is visible.
        // Each show on this interface replaces its previous tip, so a passing call sees one.
        auto shownAt = [&tip](const char *text) {
            tip->ShowTip(6, "", "", text, 2000);
            const auto shown = garrow_test::VisibleTips();
            return shown.size() == 1 ? shown[0].geometry.center() : QPoint(-1, -1);
        };
        const QPoint over = program.mapToGlobal(program.rect().center()) - QPoint(0, 80);
        // Guards against a false pass: the expected point lies more than 40 pixels from the screen
        // centre, so a tip that fell back there would fail.
        QVERIFY((over - screenCentre).manhattanLength() > 40);
        QCOMPARE(shownAt("over the window"), over);

        program.move(120, 90);
        // Waits until the move is reported before the next tip reads the window's place.
        QTRY_COMPARE(program.pos(), QPoint(120, 90));
        QCOMPARE(shownAt("moved with it"), program.mapToGlobal(program.rect().center()) - QPoint(0, 80));

        program.hide();
        // A hidden tip window counts as none, so the tip falls back to the screen centre.
        QCOMPARE(shownAt("hidden window"), screenCentre);
        program.show();
        GarrowInterface::SetTipWindow(nullptr);
        QCOMPARE(shownAt("forgotten window"), screenCentre);

        GarrowInterface::SetTipWindow(&program, 80);
        // With a tip window set again, the interface's own SetTipPos point still decides the
        // place.
        tip->SetTipPos(500, 400);
        QCOMPARE(shownAt("own tip point"), QPoint(500, 400));
    }

    void TipEndsByItsOwnTimer()
    {
        TipPtr tip = NewTip();
        // 20 ms ends well within QTRY_VERIFY's default five-second wait, so the tip's own timer is
        // what hides it.
        tip->ShowTip(6, "", "", "short", 20);
        QCOMPARE(int(garrow_test::VisibleTips().size()), 1);
        QTRY_VERIFY(garrow_test::VisibleTips().empty());
    }

    // At any corner of the screen, and past it, a tip keeps its margin
    // from each edge.
    void TipNearTheEdgeKeepsAMarginOnScreen_data()
    {
        QTest::addColumn<QPoint>("at");
        // Rows use the corners of the available geometry, plus one point 50 pixels beyond the
        // bottom-left corner, so each tip must be pulled back inside.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::newRow("top left") << screen.topLeft();
        QTest::newRow("top right") << screen.topRight();
        QTest::newRow("bottom right") << screen.bottomRight();
        QTest::newRow("bottom left, past it") << screen.bottomLeft() + QPoint(-50, 50);
    }
    void TipNearTheEdgeKeepsAMarginOnScreen()
    {
        QFETCH(QPoint, at);
        TipPtr tip = NewTip();
        tip->SetTipPos(at.x(), at.y());
        // The long text makes a large tip, so the clamp is tested against a wide rectangle.
        tip->ShowTip(6, "", "", "下载器已在运行，但没有响应，请稍后再试", 2000);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect shown = garrow_test::VisibleTips().at(0).geometry;
        const int m = 16; // a tip's margin from its screen's edges
        QVERIFY2(screen.adjusted(m, m, -m, -m).contains(shown), "closer to an edge than the margin");
        // Pushed in no further than the margin.
        QCOMPARE(std::min({shown.left() - screen.left(), screen.right() - shown.right(), shown.top() - screen.top(),
                           screen.bottom() - shown.bottom()}),
                 m);
    }

    // A text too wide for one line is broken after a clause, never inside
    // a word; a clause wider than a line is cut where it must be.
    void LongTextBreaksAfterAClause_data()
    {
        // Each row gives a text and its exact expected lines. The breaks depend on the tip's line
        // width and the CJK font's advances, which is why the test skips without such a font.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // Short enough for one line: a full-width comma does not force a break when everything
        // fits.
        QTest::newRow("fits") << QStringLiteral("抓图成功，已保存到本地")
                              << QStringList{QStringLiteral("抓图成功，已保存到本地")};
        // Clauses here are the text up to ）, then the lone ，, then 已退出. The first two fit
        // together, so the break falls after the comma, not after the bracket.
        QTest::newRow("two clauses") << QStringLiteral("下载器无法确认只运行一个（状态文件夹不可用），已退出")
                                     << QStringList{QStringLiteral("下载器无法确认只运行一个（状态文件夹不可用），"),
                                                    QStringLiteral("已退出")};
        // Filling is greedy. The first clause alone fills the first line because the second would
        // overflow it, and the last two clauses then share the second line.
        QTest::newRow("three clauses")
            << QStringLiteral("录像下载任务已经全部交给下载器处理，部分时间段没有录像，请在下载中心查看结果")
            << QStringList{QStringLiteral("录像下载任务已经全部交给下载器处理，"),
                           QStringLiteral("部分时间段没有录像，请在下载中心查看结果")};
        // A file's name stays whole: an ASCII mark ends a clause only
        // before a blank or the end.
        QTest::newRow("a file's name") << QStringLiteral(
                                              "保存失败，无法写入门店一号收银台通道的第二段录像.mp4，请检查磁盘空间")
                                       << QStringList{QStringLiteral("保存失败，"),
                                                      QStringLiteral("无法写入门店一号收银台通道的第二段录像.mp4，"),
                                                      QStringLiteral("请检查磁盘空间")};
        // A newline always breaks: each paragraph is laid out on its own, even though both would
        // fit on one line.
        QTest::newRow("title line") << QStringLiteral("标题\n内容")
                                    << QStringList{QStringLiteral("标题"), QStringLiteral("内容")};
    }
    void LongTextBreaksAfterAClause()
    {
        if (QFontDatabase().families(QFontDatabase::SimplifiedChinese).isEmpty())
            QSKIP("no CJK font installed: the widths of Chinese lines cannot be judged");
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        TipPtr tip = NewTip();
        // The temporary QByteArray lives to the end of the full expression, so constData stays
        // valid for the whole call.
        tip->ShowTip(2, "", "", text.toUtf8().constData(), 2000);
        QCOMPARE(garrow_test::VisibleTips().at(0).lines, lines);
    }

    void LatinWordsStayWhole()
    {
        // Each space ends a clause and trailing spaces are chopped from lines, so joining the
        // lines with one space must give back the text exactly.
        const QString text = QStringLiteral("The download program is running but does not answer, try again later");
        TipPtr tip = NewTip();
        tip->ShowTip(2, "", "", text.toUtf8().constData(), 2000);
        const QStringList lines = garrow_test::VisibleTips().at(0).lines;
        QVERIFY(lines.size() > 1);
        QCOMPARE(lines.join(QLatin1Char(' ')), text);
    }

    void AClauseWiderThanALineIsCut()
    {
        // The run holds no clause end, so only Cut's split into character pieces can fit it;
        // joining the lines with nothing must restore it.
        const QString clause = QString(60, QChar(0x5F55)); // one word-less run of 60 characters
        TipPtr tip = NewTip();
        tip->ShowTip(2, "", "", clause.toUtf8().constData(), 2000);
        const garrow_test::ShownTip shown = garrow_test::VisibleTips().at(0);
        QVERIFY(shown.lines.size() > 1);
        QCOMPARE(shown.lines.join(QString()), clause);
        QWidget *w = TipWidget();
        QVERIFY(w);
        // Each cut line must be narrower than the whole tip, measured with the tip widget's own
        // font.
        for (const QString &line : shown.lines)
            QVERIFY(w->fontMetrics().horizontalAdvance(line) < shown.geometry.width());
    }

    void NewTipReplacesTheShownOne()
    {
        // Two shows on one interface: the first tip is replaced, not stacked, yet the history
        // records both.
        TipPtr tip = NewTip();
        tip->ShowTip(6, "", "", "first", 2000);
        tip->ShowTip(2, "", "", "second", 2000);
        const auto shown = garrow_test::VisibleTips();
        QCOMPARE(int(shown.size()), 1);
        QCOMPARE(shown[0].text, QStringLiteral("second"));
        QCOMPARE(int(garrow_test::TipHistory().size()), 2);
    }

    void TwoInterfacesAreIndependent()
    {
        // Each interface has its own host and tip point, so the two tips stand apart at once.
        TipPtr a = NewTip();
        TipPtr b = NewTip();
        a->SetTipPos(200, 150);
        b->SetTipPos(600, 450);
        a->ShowTip(6, "", "", "a", 2000);
        b->ShowTip(6, "", "", "b", 2000);
        QCOMPARE(int(garrow_test::VisibleTips().size()), 2);

        // reset runs the Destroy deleter on this thread, deleting a's host directly. Only b's tip
        // must remain, still at b's point.
        a.reset();
        auto shown = garrow_test::VisibleTips();
        QCOMPARE(int(shown.size()), 1);
        QCOMPARE(shown[0].text, QStringLiteral("b"));
        QCOMPARE(shown[0].geometry.center(), QPoint(600, 450));

        // A new tip on b replaces b's own and keeps b's point.
        b->ShowTip(3, "", "", "b again", 2000);
        shown = garrow_test::VisibleTips();
        QCOMPARE(int(shown.size()), 1);
        QCOMPARE(shown[0].text, QStringLiteral("b again"));
        QCOMPARE(shown[0].geometry.center(), QPoint(600, 450));
    }

    // Tips of different interfaces shown together at one place: each stays
    // whole on screen, the later below the earlier, above it where the
    // screen ends; a tip that replaces its interface's own is seen as well.
    void TipsThatComeTogetherAreNotLostBehindEachOther_data()
    {
        QTest::addColumn<int>("fromBottom"); // the place's distance from the work area's bottom; -1 centre
        QTest::newRow("at the centre") << -1;
        QTest::newRow("at the screen's foot") << 0;
    }
    void TipsThatComeTogetherAreNotLostBehindEachOther()
    {
        QFETCH(int, fromBottom);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // -1 puts the place at the work area's centre. 0 puts it on the area's bottom row, where
        // later tips cannot go below and must stand above instead.
        const QPoint place = fromBottom < 0 ? area.center() : QPoint(area.center().x(), area.bottom() - fromBottom);
        TipPtr first = NewTip();
        TipPtr second = NewTip();
        TipPtr third = NewTip();
        // All three interfaces share one point, so without stacking their tips would cover each
        // other.
        for (GarrowInterface *tip : {first.get(), second.get(), third.get()})
            tip->SetTipPos(place.x(), place.y());
        first->ShowTip(6, "", "", "开始下载录像", 3000);
        second->ShowTip(2, "", "", "下载器未响应\n9段录像未交给下载器", 5000);
        third->ShowTip(2, "", "", "下载器启动失败", 3000);
        auto shown = garrow_test::VisibleTips();
        QCOMPARE(int(shown.size()), 3);
        // Pairwise checks: every tip lies inside the work area and no two rectangles overlap.
        for (size_t i = 0; i < shown.size(); ++i) {
            QVERIFY2(area.contains(shown[i].geometry), qPrintable(shown[i].text));
            for (size_t j = i + 1; j < shown.size(); ++j)
                QVERIFY2(!shown[i].geometry.intersects(shown[j].geometry),
                         qPrintable(shown[i].text + " / " + shown[j].text));
        }
        // shown[0] and shown[1] are taken as the first and second interfaces' tips, in the order
        // LiveTips yields them.
        const QRect firstPlace = shown[0].geometry;
        // The first tip keeps the wanted horizontal centre; only later tips are moved.
        QCOMPARE(firstPlace.center().x(), place.x());
        // At the centre the second tip stands wholly below the first; at the foot it stands wholly
        // above.
        if (fromBottom < 0)
            QVERIFY(shown[1].geometry.top() > firstPlace.bottom());
        else
            QVERIFY(shown[1].geometry.bottom() < firstPlace.top());

        // The second interface's next tip replaces its own and is seen too.
        second->ShowTip(2, "", "", "下载器未响应\n10段录像未交给下载器", 5000);
        // The replacing tip still leaves three visible, again clear of the other two and inside
        // the area.
        shown = garrow_test::VisibleTips();
        QCOMPARE(int(shown.size()), 3);
        bool found = false;
        for (size_t i = 0; i < shown.size(); ++i) {
            found |= shown[i].text == QStringLiteral("下载器未响应\n10段录像未交给下载器");
            QVERIFY(area.contains(shown[i].geometry));
            for (size_t j = i + 1; j < shown.size(); ++j)
                QVERIFY(!shown[i].geometry.intersects(shown[j].geometry));
        }
        QVERIFY(found);
        // Builds a picture of the tips: each one's grab is painted onto a dark canvas the size of
        // the work area, at its place relative to the area's top left.
        if (fromBottom < 0) {
            QImage screen(area.size(), QImage::Format_ARGB32);
            screen.fill(QColor(0x20, 0x20, 0x20));
            QPainter painter(&screen);
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("GarrowTip") && w->isVisible())
                    painter.drawImage(w->geometry().topLeft() - area.topLeft(), w->grab().toImage());
            painter.end();
            // A 480 by 300 crop starting 120 pixels left of and 40 above the first tip, clipped to
            // the canvas so copy stays inside it.
            const QRect around(firstPlace.topLeft() - area.topLeft() - QPoint(120, 40), QSize(480, 300));
            SaveShot(screen.copy(around.intersected(screen.rect())), QStringLiteral("garrow_tips_together.png"));
        }
    }

    void TextsStandAboveTheMessage()
    {
        TipPtr tip = NewTip();
        // A null second text is skipped like an empty one, and the title stands on its own line
        // above the message.
        tip->ShowTip(6, "Title", nullptr, "message", 2000);
        QCOMPARE(garrow_test::VisibleTips().at(0).text, QStringLiteral("Title\nmessage"));
    }

    void KindsLookDifferent()
    {
        TipPtr tip = NewTip();
        QList<QRgb> iconColours;
        // Each show replaces the previous tip, so TipWidget finds the one just shown.
        for (int kind : {6, 2, 3}) {
            tip->ShowTip(kind, "", "", "播放失败，请稍后重试", 3000);
            QWidget *w = TipWidget();
            QVERIFY(w);
            const QImage image = w->grab().toImage();
            // The icon's disc stands at the left, vertically centred; probe its rim.
            iconColours << image.pixel(16 + 3, image.height() / 2);
            SaveShot(image, QStringLiteral("garrow_tip_kind%1.png").arg(kind));
        }
        // The probe pixel must differ for every pair of kinds, so no two kinds share an icon
        // colour there.
        QVERIFY(iconColours[0] != iconColours[1]);
        QVERIFY(iconColours[1] != iconColours[2]);
        QVERIFY(iconColours[0] != iconColours[2]);
    }

    void ChineseTextRenders()
    {
        if (QFontDatabase().families(QFontDatabase::SimplifiedChinese).isEmpty())
            QSKIP("no CJK font installed");
        TipPtr tip = NewTip();
        tip->ShowTip(6, "", "", "抓图成功，已保存到本地", 3000);
        QWidget *w = TipWidget();
        QVERIFY(w);
        const QImage image = w->grab().toImage();
        SaveShot(image, QStringLiteral("garrow_tip_chinese.png"));
        // Glyph strokes: light pixels in the text area.
        int light = 0;
        // Counts pixels with a gray level above 160 in columns from 46 to 16 short of the right
        // edge; more than 100 is taken as drawn glyphs.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 46; x < image.width() - 16; ++x)
                light += qGray(image.pixel(x, y)) > 160;
        }
        QVERIFY(light > 100);
    }

    void CallFromAWorkerThreadShowsOnTheGuiThread()
    {
        TipPtr tip = NewTip();
        tip->SetTipPos(400, 300);
        // The worker's ShowTip finds the host on another thread and queues the show. QTRY_COMPARE
        // processes events, so the queued call runs on this thread.
        QThread *worker = QThread::create([&tip] { tip->ShowTip(2, "", "", "from a worker", 4000); });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;
        QTRY_COMPARE(int(garrow_test::VisibleTips().size()), 1);
        QWidget *w = TipWidget();
        QVERIFY(w);
        // The tip widget must belong to the application's thread, not the worker's.
        QCOMPARE(w->thread(), qApp->thread());
        QCOMPARE(garrow_test::VisibleTips().at(0).text, QStringLiteral("from a worker"));
    }

    void InterfaceDestroyedOnAWorkerLeavesNoTip()
    {
        // A raw pointer, not TipPtr, because the worker takes over and destroys the interface.
        GarrowInterface *tip = GarrowInterface::GetGarrowInterface();
        tip->ShowTip(6, "", "", "going", 4000);
        // On the worker, the destructor finds the host on another thread and calls deleteLater.
        // The test then expects that deferred deletion, run while QTRY_VERIFY processes events, to
        // leave no tip visible.
        QThread *worker = QThread::create([tip] { GarrowInterface::DestroyGarrowInterface(tip); });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;
        QTRY_VERIFY(garrow_test::VisibleTips().empty());
    }

    void EveryTipIsLoggedMasked()
    {
        // LogCapture collects lines from construction until Stop; the one ShowTip must produce
        // exactly one line.
        suite::LogCapture log;
        TipPtr tip = NewTip();
        tip->ShowTip(2, "", "", "上传失败\n{\"accessToken\":\"s3cr3t-value\"}", 4000);
        log.Stop();
        const std::vector<suite::LogLine> lines = log.Lines();

        QCOMPARE(int(lines.size()), 1);
        // The newline must appear as the two characters backslash and n, which keeps the tip on
        // one log line.
        QVERIFY2(QString::fromStdString(lines[0].text).contains(QStringLiteral("上传失败\\n{")), lines[0].text.c_str());
        QCOMPARE(lines[0].level, 3);
        const QString text = QString::fromStdString(lines[0].text);
        QVERIFY2(text.contains(QStringLiteral("kind=2")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("time=4000ms")));
        QVERIFY(text.contains(QStringLiteral("上传失败")));
        // MaskSecrets must hide the accessToken value while the rest of the text, checked above,
        // stays readable.
        QVERIFY(!text.contains(QStringLiteral("s3cr3t-value")));
    }
};

// QTEST_MAIN creates a QApplication, so hosts can be made, and runs each private slot as a test
// with cleanup after each one.
QTEST_MAIN(GarrowTests)
#include "garrow_tests.moc"
